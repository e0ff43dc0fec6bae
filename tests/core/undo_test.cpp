// Undo and redo of the catalog's changes over real files: each kind of step taken back and
// made again, the catalog file compared byte for byte with the one written before (after)
// the step, and the records in memory with those held then.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "samples.h"
#include "tempdir.h"

namespace {

using catalog::Record;
using catalog::StepKind;
using catalog::UndoHistory;
using testsupport::readFile;
using testsupport::recordOf;
using testsupport::TempDir;
using testsupport::writeFile;

std::vector<Record> recordsIn(const catalog::RecordStore& store) {
    std::vector<Record> records;
    for (int r = 1; r <= store.recordCount(); ++r)
        records.emplace_back(store.row(r));
    return records;
}

// The catalog file and the records at one moment.
struct Snapshot {
    std::string file;
    std::vector<Record> records;
};

// A catalog file loaded as the program loads it, and rewritten after every change as the
// main window rewrites it.
struct Session {
    TempDir dir;
    catalog::Catalog c;
    std::vector<Snapshot> snapshots; // before the first step, then after each

    explicit Session(const std::string& bytes) {
        writeFile(dir.file("base.txt"), bytes);
        testsupport::loadCatalogFile(c, dir.file("base.txt"));
        take();
    }
    void take() {
        testsupport::rewrite(c, c.records.recordCount());
        snapshots.push_back({readFile(dir.file("base.txt")), recordsIn(c.records)});
    }
    void expectAt(std::size_t moment) {
        SCOPED_TRACE("as at moment " + std::to_string(moment));
        testsupport::rewrite(c, c.records.recordCount());
        EXPECT_EQ(recordsIn(c.records), snapshots[moment].records);
        // Compared as a whole: gtest prints megabytes for each differing string otherwise.
        EXPECT_TRUE(readFile(dir.file("base.txt")) == snapshots[moment].file);
    }
};

// Records numbered as given, each a film of that name.
std::string numbered(const std::vector<std::string>& numbers) {
    std::vector<Record> records;
    for (const std::string& n : numbers)
        records.push_back(recordOf({n, "Film " + n, "1", "Actor " + n, "01.01.24", "note",
                                    n == "2" ? "" : "Friend " + n, "05.01.24"}));
    return testsupport::catalogBytes(records);
}

using Operation = std::function<void(catalog::Catalog&)>;

Operation add(std::string name) {
    return [name](catalog::Catalog& c) {
        const int r = c.records.entryRow();
        c.history.append(c.records, {recordOf({std::to_string(r), name, "2", "New actor",
                                               "09.09.25", "added", "", "  .  .  "})});
    };
}
Operation change(int r, std::string name) {
    return [r, name](catalog::Catalog& c) {
        Record record(c.records.row(r));
        record.Num = std::to_string(r);
        record.Name = name;
        record.Kol = "1";
        record.Date = "31.12.25"; // a change stores the day it was made
        c.history.replace(c.records, r, record);
    };
}
Operation giveBack(int r) {
    return [r](catalog::Catalog& c) {
        Record record(c.records.row(r));
        record.Out.clear();
        record.DatOut.clear();
        c.history.replace(c.records, r, record, StepKind::Return);
    };
}
Operation remove(int r) {
    return [r](catalog::Catalog& c) { c.history.remove(c.records, r); };
}
Operation import(int count) {
    return [count](catalog::Catalog& c) {
        const int first = c.records.entryRow();
        std::vector<Record> records;
        for (int i = 0; i < count; ++i)
            records.push_back(testsupport::fullWidthRecord(first + i, 1));
        c.history.append(c.records, std::move(records), StepKind::Import);
    };
}

struct StepCase {
    const char* name;
    std::function<std::string()> file;
    std::vector<Operation> steps;
    bool fileInWrittenForm = true; // the file before the first step is the one loaded
};

std::string manyRecords() {
    return testsupport::catalogBytes(testsupport::fullWidthRecords(catalog::kMaxRecords));
}

// Lines as another editor leaves them: short, tabs between fields, no CR.
std::string untidyFile() {
    return "   1\tFilm one\n   3       Film three      \n  10 Film ten\n";
}

const StepCase kStepCases[] = {
    {"an add",
     [] {
         return numbered({"1", "2", "3"});
     },
     {add("Garage")}},
    {"an add to an empty catalog", [] { return std::string(); }, {add("Garage")}},
    {"a change, its date of change included",
     [] {
         return numbered({"1", "2", "3"});
     },
     {change(2, "Garage")}},
    {"a return",
     [] {
         return numbered({"1", "2", "3"});
     },
     {giveBack(3)}},
    {"a delete of the first record",
     [] {
         return numbered({"1", "2", "3"});
     },
     {remove(1)}},
    {"a delete in the middle",
     [] {
         return numbered({"1", "2", "3", "4", "5"});
     },
     {remove(3)}},
    {"a delete of the last record",
     [] {
         return numbered({"1", "2", "3"});
     },
     {remove(3)}},
    {"a delete of the only record", [] { return numbered({"1"}); }, {remove(1)}},
    // The renumbering gives the records below the numbers of their rows; the undo gives
    // them theirs back, however far from their rows' they were.
    {"a delete among numbers that are not their rows'",
     [] {
         return numbered({"1", "2", "7", "9", "10", "6"});
     },
     {remove(2)}},
    {"a delete in the middle of 9,999 records", manyRecords, {remove(5000)}},
    {"an import of several records",
     [] {
         return numbered({"1", "2"});
     },
     {import(3)}},
    // A record changed (stored apart from the loaded text) is renumbered by a delete above
    // it, and gets its number back with the undo.
    {"a change, a delete above it, an add, a return",
     [] {
         return numbered({"1", "2", "3", "4", "5"});
     },
     {change(4, "Garage"), remove(2), add("Station for two"), giveBack(3), remove(4)}},
    {"deletes one after another from the top",
     [] {
         return numbered({"1", "2", "3", "4"});
     },
     {remove(1), remove(1), remove(1)}},
    {"a file in another editor's form",
     untidyFile,
     {remove(1), change(1, "Three"), add("New")},
     false},
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, UndoneGiveBackTheFileBeforeAndRedoneTheFileAfter) {
    const StepCase& sc = GetParam();
    const std::string original = sc.file();
    Session s(original);
    if (sc.fileInWrittenForm) {
        EXPECT_TRUE(s.snapshots[0].file == original);
    }
    for (const Operation& step : sc.steps) {
        step(s.c);
        s.take();
    }
    const std::size_t n = sc.steps.size();
    // Every step back, newest first, then forward again: twice over, since a redone step
    // must be as undoable as a new one.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t k = n; k > 0; --k) {
            ASSERT_NE(s.c.history.toUndo(), nullptr);
            ASSERT_NE(s.c.history.undo(s.c.records), nullptr);
            s.expectAt(k - 1);
        }
        EXPECT_EQ(s.c.history.toUndo(), nullptr);
        EXPECT_EQ(s.c.history.undo(s.c.records), nullptr);
        for (std::size_t k = 1; k <= n; ++k) {
            ASSERT_NE(s.c.history.redo(s.c.records), nullptr);
            s.expectAt(k);
        }
        EXPECT_EQ(s.c.history.toRedo(), nullptr);
        EXPECT_EQ(s.c.history.redo(s.c.records), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Steps, ::testing::ValuesIn(kStepCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
});

TEST(Steps, ANewStepClearsWhatCouldBeRedone) {
    Session s(numbered({"1", "2", "3"}));
    remove(2)(s.c);
    s.take();
    s.c.history.undo(s.c.records);
    ASSERT_NE(s.c.history.toRedo(), nullptr);
    add("Garage")(s.c);
    EXPECT_EQ(s.c.history.toRedo(), nullptr);
    EXPECT_EQ(s.c.history.toUndo()->kind, StepKind::Add);
    // The delete is gone for good; the add goes back to the file before it.
    s.c.history.undo(s.c.records);
    s.expectAt(0);
    EXPECT_EQ(s.c.history.toUndo(), nullptr);
}

TEST(Steps, SayWhereTheyLeaveTheCurrentRowAndWhichFilmTheyTouched) {
    Session s(numbered({"1", "2", "3"}));
    const struct {
        Operation op;
        StepKind kind;
        int afterUndo, afterRedo;
        const char* undoName; // the film as it reads before the undo
        const char* redoName; // and before the redo
    } cases[] = {
        {add("Garage"), StepKind::Add, 0, 4, "Garage", "Garage"},
        {change(2, "Garage"), StepKind::Change, 2, 2, "Garage", "Film 2"},
        {giveBack(1), StepKind::Return, 1, 1, "Film 1", "Film 1"},
        {remove(2), StepKind::Delete, 2, 0, "Film 2", "Film 2"},
        {import(2), StepKind::Import, 0, 4, nullptr, nullptr},
    };
    for (const auto& k : cases) {
        k.op(s.c);
        const UndoHistory::Step* step = s.c.history.toUndo();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->kind, k.kind);
        if (k.undoName) {
            EXPECT_EQ(UndoHistory::nameBeforeUndo(*step), k.undoName);
        }
        step = s.c.history.undo(s.c.records);
        EXPECT_EQ(UndoHistory::rowAfterUndo(*step), k.afterUndo);
        if (k.redoName) {
            EXPECT_EQ(UndoHistory::nameBeforeRedo(*step), k.redoName);
        }
        EXPECT_EQ(UndoHistory::rowAfterRedo(*step), k.afterRedo);
        s.expectAt(0);
    }
}

TEST(Steps, TellWhoeverListensOfEveryChange) {
    Session s(numbered({"1", "2"}));
    int told = 0, alsoTold = 0;
    s.c.history.addListener([&] { ++told; });
    s.c.history.addListener([&] { ++alsoTold; });
    add("Garage")(s.c);
    s.c.history.undo(s.c.records);
    s.c.history.redo(s.c.records);
    s.c.history.undo(s.c.records);
    s.c.history.undo(s.c.records); // nothing left: nothing to tell
    // An import that appended nothing is no step.
    s.c.history.append(s.c.records, {}, StepKind::Import);
    EXPECT_EQ(told, 4);
    EXPECT_EQ(alsoTold, 4);
    EXPECT_EQ(s.c.history.toUndo(), nullptr);
}

} // namespace
