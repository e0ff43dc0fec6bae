/*
 * Changes a record store and keeps each change as a step on one of two stacks, done_ and undone_.
 * A new change goes to the store first and then through push(), while undo() and redo() apply the
 * newest step of one stack to the store and move it to the other. Steps name rows by position, so
 * they fit only if taken in strict stack order and if the store's rows are not changed around this
 * history.
 */
#include "core/undo.h"

#include <cassert>
#include <utility>

namespace catalog {

namespace {

// Overloaded lambdas, one for each kind of change a step holds.
template <class... Ts> struct Visitor : Ts... { using Ts::operator()...; };
// Spelt out for the compilers that do not deduce an aggregate's arguments yet (clang 14).
template <class... Ts> Visitor(Ts...) -> Visitor<Ts...>;

// Appended rows are the last ones until a later step, and every later one has been taken
// back by the time this one is.
void takeBack(RecordStore& store, const UndoHistory::Appended& a) {
    assert(store.entryRow() == a.row + static_cast<int>(a.records.size()));
    store.removeLast(static_cast<int>(a.records.size()));
}

void makeAgain(RecordStore& store, const UndoHistory::Appended& a) {
    store.append(a.records);
}

} // namespace

void UndoHistory::addListener(std::function<void()> listener) {
    listeners_.push_back(std::move(listener));
}

void UndoHistory::notify() {
    for (const auto& listener : listeners_)
        listener();
}

// The undone steps hold rows of a state the new change has left behind, so they are dropped.
// Listeners run last and see both stacks settled.
void UndoHistory::push(Step step) {
    done_.push_back(std::move(step));
    undone_.clear();
    notify();
}

void UndoHistory::append(RecordStore& store, std::vector<Record> records, StepKind kind) {
    // An empty step would also break the name functions, which take the front record.
    if (records.empty())
        return;
    // Read before the append moves it: with 10 as the entry row, three records give a step at row
    // 10, and takeBack() expects 13.
    const int first = store.entryRow();
    store.append(records);
    push({kind, Appended{first, std::move(records)}});
}

void UndoHistory::replace(RecordStore& store, int r, Record record, StepKind kind) {
    // Both copies are made before the store overwrites the row and record is moved from.
    Step step{kind, Replaced{r, Record(store.row(r)), record}};
    store.replace(r, std::move(record));
    push(std::move(step));
}

void UndoHistory::remove(RecordStore& store, int r) {
    // The odd numbers below must be collected before the removal renumbers those rows.
    Step step{StepKind::Delete, Removed{r, Record(store.row(r)), store.unusualNumbers(r + 1)}};
    store.remove(r);
    push(std::move(step));
}

const UndoHistory::Step* UndoHistory::undo(RecordStore& store) {
    if (done_.empty())
        return nullptr;
    Step& step = done_.back();
    // The store changes before the stacks do, so an exception from it leaves the step where it
    // was.
    std::visit(Visitor{[&](const Appended& a) { takeBack(store, a); },
                       [&](const Replaced& r) { store.replace(r.row, r.before); },
                       [&](const Removed& r) { store.insert(r.row, r.record, r.numbers); }},
               step.change);
    undone_.push_back(std::move(step));
    done_.pop_back();
    notify();
    // The pointer lasts only until the stacks next change, so listeners must not change them
    // either.
    return &undone_.back();
}

const UndoHistory::Step* UndoHistory::redo(RecordStore& store) {
    if (undone_.empty())
        return nullptr;
    Step& step = undone_.back();
    std::visit(Visitor{[&](const Appended& a) { makeAgain(store, a); },
                       [&](const Replaced& r) { store.replace(r.row, r.after); },
                       [&](const Removed& r) { store.remove(r.row); }},
               step.change);
    done_.push_back(std::move(step));
    undone_.pop_back();
    notify();
    return &done_.back();
}

int UndoHistory::rowAfterUndo(const Step& step) {
    return std::visit(Visitor{[](const Appended&) { return 0; },
                              [](const Replaced& r) { return r.row; },
                              [](const Removed& r) { return r.row; }},
                      step.change);
}

int UndoHistory::rowAfterRedo(const Step& step) {
    return std::visit(Visitor{[](const Appended& a) { return a.row; },
                              [](const Replaced& r) { return r.row; },
                              [](const Removed&) { return 0; }},
                      step.change);
}

const std::string& UndoHistory::nameBeforeUndo(const Step& step) {
    // The spelt-out reference return types keep the lambdas from returning copies, which would
    // leave the result dangling. For a film renamed from A to B this gives B, and nameBeforeRedo()
    // gives A.
    return std::visit(
        Visitor{[](const Appended& a) -> const std::string& { return a.records.front().Name; },
                [](const Replaced& r) -> const std::string& { return r.after.Name; },
                [](const Removed& r) -> const std::string& { return r.record.Name; }},
        step.change);
}

const std::string& UndoHistory::nameBeforeRedo(const Step& step) {
    return std::visit(
        Visitor{[](const Appended& a) -> const std::string& { return a.records.front().Name; },
                [](const Replaced& r) -> const std::string& { return r.before.Name; },
                [](const Removed& r) -> const std::string& { return r.record.Name; }},
        step.change);
}

} // namespace catalog
