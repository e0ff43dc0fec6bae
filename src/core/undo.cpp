#include "core/undo.h"

#include <cassert>
#include <utility>

namespace catalog {

void UndoHistory::notify() {
    if (changed)
        changed();
}

void UndoHistory::push(Step step) {
    done_.push_back(std::move(step));
    undone_.clear();
    notify();
}

void UndoHistory::append(RecordStore& store, std::vector<Record> records, StepKind kind) {
    if (records.empty())
        return;
    const int first = store.entryRow();
    for (const Record& record : records)
        store.append(record);
    push({kind, first, {}, std::move(records), {}});
}

void UndoHistory::appended(const RecordStore& store, int firstRow, StepKind kind) {
    if (firstRow >= store.entryRow())
        return;
    Step step{kind, firstRow, {}, {}, {}};
    step.after.reserve(static_cast<std::size_t>(store.entryRow() - firstRow));
    for (int r = firstRow; r < store.entryRow(); ++r)
        step.after.emplace_back(store.row(r));
    push(std::move(step));
}

void UndoHistory::replace(RecordStore& store, int r, Record record, StepKind kind) {
    Step step{kind, r, {Record(store.row(r))}, {record}, {}};
    store.replace(r, std::move(record));
    push(std::move(step));
}

void UndoHistory::remove(RecordStore& store, int r) {
    Step step{StepKind::Delete, r, {Record(store.row(r))}, {}, store.unusualNumbers(r + 1)};
    store.remove(r);
    push(std::move(step));
}

const UndoHistory::Step* UndoHistory::undo(RecordStore& store) {
    if (done_.empty())
        return nullptr;
    Step& step = done_.back();
    if (!step.before.empty() && !step.after.empty()) {
        store.replace(step.row, step.before.front());
    } else if (!step.after.empty()) {
        // Appended rows are the last ones until a later step, and every later one has been
        // taken back by now.
        assert(store.entryRow() == step.row + static_cast<int>(step.after.size()));
        for (auto n = step.after.size(); n > 0; --n)
            store.remove(store.entryRow() - 1);
    } else {
        store.insert(step.row, step.before.front(), step.numbers);
    }
    undone_.push_back(std::move(step));
    done_.pop_back();
    notify();
    return &undone_.back();
}

const UndoHistory::Step* UndoHistory::redo(RecordStore& store) {
    if (undone_.empty())
        return nullptr;
    Step& step = undone_.back();
    if (!step.before.empty() && !step.after.empty()) {
        store.replace(step.row, step.after.front());
    } else if (!step.after.empty()) {
        for (const Record& record : step.after)
            store.append(record);
    } else {
        store.remove(step.row);
    }
    done_.push_back(std::move(step));
    undone_.pop_back();
    notify();
    return &done_.back();
}

int UndoHistory::rowAfterUndo(const Step& step) {
    return step.after.empty() || !step.before.empty() ? step.row : 0;
}

int UndoHistory::rowAfterRedo(const Step& step) {
    return step.after.empty() ? 0 : step.row;
}

const std::string& UndoHistory::nameBeforeUndo(const Step& step) {
    return (step.after.empty() ? step.before : step.after).front().Name;
}

const std::string& UndoHistory::nameBeforeRedo(const Step& step) {
    return (step.before.empty() ? step.after : step.before).front().Name;
}

} // namespace catalog
