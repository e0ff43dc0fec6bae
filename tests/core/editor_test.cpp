// Every kind of edit through the editor, over real files: a save made leaves base.txt holding
// what memory holds; a save that fails keeps the change in memory, as the window shows it,
// and the next save or the end of the run writes it; a refusal changes nothing at all.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/editor.h"
#include "edit_session.h"
#include "samples.h"
#include "tempdir.h"

namespace {

using catalog::EditOutcome;
using catalog::Entry;
using catalog::Record;
using Kind = catalog::EditOutcome::Kind;
using testsupport::catalogBytes;
using testsupport::fullWidthRecord;
using testsupport::fullWidthRecords;
using testsupport::readFile;
using testsupport::recordOf;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kAtStart = catalogBytes(fullWidthRecords(4, 1));

// The catalog at the start, edited through one editor; its file can lose its write
// permission.
struct Session : testsupport::EditSession {
    Session() : EditSession(kAtStart) {}
    // No write permission bit at all, which stops the owner, and root too.
    void setWritable(bool writable) {
        namespace fs = std::filesystem;
        fs::permissions(testsupport::fsPath(path()),
                        writable ? fs::perms::owner_read | fs::perms::owner_write
                                 : fs::perms::owner_read);
    }
};

Entry entryNamed(const std::string& name) {
    Entry entry;
    entry.record = fullWidthRecord(90, 0);
    entry.record.Name = name;
    entry.record.Rol = "Actor of " + name;
    return entry;
}

struct EditCase {
    const char* name;
    // Steps saved before the edit tried (an undo needs a step to take back).
    std::function<void(Session&)> before;
    std::function<EditOutcome(Session&)> edit;
    int recordsAfter;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

void nothingBefore(Session&) {}

const EditCase kEdits[] = {
    {"Add", nothingBefore, [](Session& s) { return s.editor.add(entryNamed("Garage")); }, 5},
    {"Change", nothingBefore, [](Session& s) { return s.editor.change(2, entryNamed("Garage")); },
     4},
    {"Delete", nothingBefore, [](Session& s) { return s.editor.remove(2); }, 3},
    {"Return", nothingBefore, [](Session& s) { return s.editor.returnFilm(1, "  .  .  "); }, 4},
    {"Import", nothingBefore,
     [](Session& s) {
         return s.editor.import({fullWidthRecord(5, 0), fullWidthRecord(6, 0)});
     },
     6},
    {"Undo", [](Session& s) { ASSERT_TRUE(s.editor.add(entryNamed("Garage")).saved()); },
     [](Session& s) { return s.editor.undo(); }, 4},
    {"Redo",
     [](Session& s) {
         ASSERT_TRUE(s.editor.remove(1).saved());
         ASSERT_TRUE(s.editor.undo().saved());
     },
     [](Session& s) { return s.editor.redo(); }, 3},
};

class Edits : public ::testing::TestWithParam<EditCase> {};

TEST_P(Edits, ASaveMadeLeavesTheFileAsMemoryHoldsIt) {
    Session s;
    GetParam().before(s);
    const std::string before = readFile(s.path());
    const EditOutcome outcome = GetParam().edit(s);
    EXPECT_EQ(outcome.kind, Kind::Done);
    EXPECT_EQ(s.c.records.recordCount(), GetParam().recordsAfter);
    EXPECT_TRUE(readFile(s.path()) == s.inMemory());
    EXPECT_FALSE(readFile(s.path()) == before) << "the edit changed nothing";
    EXPECT_FALSE(s.editor.unsaved());
    // The first save of the run kept the catalog as it was read.
    EXPECT_TRUE(readFile(s.dir.file("base.bak")) == kAtStart);
}

TEST_P(Edits, AFailedSaveKeepsTheChangeAndTheNextSaveWritesIt) {
    Session s;
    GetParam().before(s);
    const std::string before = readFile(s.path());
    s.setWritable(false);
    const EditOutcome outcome = GetParam().edit(s);
    EXPECT_EQ(outcome.kind, Kind::NotSaved);
    EXPECT_TRUE(outcome.changed());
    EXPECT_FALSE(outcome.systemError.empty()) << "no word of what the system refused";
    EXPECT_EQ(s.c.records.recordCount(), GetParam().recordsAfter) << "memory lost the change";
    EXPECT_TRUE(readFile(s.path()) == before);
    EXPECT_TRUE(s.editor.unsaved());

    // The next edit's save writes both: the file is what memory holds, the failed change too.
    s.setWritable(true);
    const std::string failedChange = s.inMemory();
    EXPECT_TRUE(s.editor.add(entryNamed("Next")).saved());
    EXPECT_TRUE(readFile(s.path()) == s.inMemory());
    EXPECT_TRUE(s.inMemory().starts_with(failedChange)) << "the failed change is not in the file";
    EXPECT_FALSE(s.editor.unsaved());
    EXPECT_EQ(s.editor.finish().kind, Kind::NothingToDo);
}

TEST_P(Edits, AFailedSaveIsMadeAtTheEndOrTheUserIsTold) {
    for (const bool writableAtTheEnd : {true, false}) {
        SCOPED_TRACE(writableAtTheEnd ? "writable again at the end" : "still refused at the end");
        Session s;
        GetParam().before(s);
        const std::string before = readFile(s.path());
        s.setWritable(false);
        ASSERT_EQ(GetParam().edit(s).kind, Kind::NotSaved);
        s.setWritable(writableAtTheEnd);
        const EditOutcome end = s.editor.finish();
        if (writableAtTheEnd) {
            EXPECT_EQ(end.kind, Kind::Done);
            EXPECT_TRUE(readFile(s.path()) == s.inMemory());
        } else {
            EXPECT_EQ(end.kind, Kind::NotSaved);
            EXPECT_FALSE(end.systemError.empty());
            EXPECT_TRUE(readFile(s.path()) == before);
        }
        s.setWritable(true);
    }
}

// Another program wrote the file since this one read it: the edit is refused before it
// changes anything, in memory, in the undo steps or on disk.
TEST_P(Edits, AnotherProgramsChangeRefusesItBeforeAnythingChanges) {
    Session s;
    GetParam().before(s);
    const std::string memory = s.inMemory();
    const catalog::UndoHistory::Step* toUndo = s.c.history.toUndo();
    const catalog::UndoHistory::Step* toRedo = s.c.history.toRedo();
    const std::string theirs = catalogBytes(fullWidthRecords(7, 0));
    writeFile(s.path(), theirs);
    const EditOutcome outcome = GetParam().edit(s);
    EXPECT_EQ(outcome.kind, Kind::Refused);
    EXPECT_EQ(outcome.refusal.kind, catalog::Refusal::Kind::Changed);
    EXPECT_FALSE(outcome.changed());
    EXPECT_TRUE(s.inMemory() == memory);
    EXPECT_EQ(s.c.history.toUndo(), toUndo);
    EXPECT_EQ(s.c.history.toRedo(), toRedo);
    EXPECT_TRUE(readFile(s.path()) == theirs);
    EXPECT_EQ(s.editor.finish().kind, Kind::NothingToDo);
    EXPECT_TRUE(readFile(s.path()) == theirs);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Edits, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// A change that failed to be saved, and then another program wrote the file: the end of the
// run does not overwrite theirs, and says so.
TEST(Editor, TheEndWritesNothingOverAnotherProgramsChange) {
    Session s;
    s.setWritable(false);
    ASSERT_EQ(s.editor.add(entryNamed("Garage")).kind, Kind::NotSaved);
    s.setWritable(true);
    const std::string theirs = catalogBytes(fullWidthRecords(7, 0));
    writeFile(s.path(), theirs);
    const EditOutcome end = s.editor.finish();
    EXPECT_EQ(end.kind, Kind::NotSaved);
    EXPECT_EQ(end.refusal.kind, catalog::Refusal::Kind::Changed);
    EXPECT_TRUE(readFile(s.path()) == theirs);
}

// What the editor refuses of the record itself, before anything changes.
TEST(Editor, RefusesARecordThatCannotBeStoredAndSaysWhichFields) {
    Session s;
    Entry nameless = entryNamed("");
    EXPECT_EQ(s.editor.add(nameless).kind, Kind::NoName);

    Entry unfit = entryNamed(std::string(36, 'x'));
    unfit.foreign[catalog::colRol] = true;
    unfit.record.Text = "two\r\nlines";
    const EditOutcome added = s.editor.add(unfit);
    EXPECT_EQ(added.kind, Kind::NotWritable);
    EXPECT_TRUE(added.appending);
    EXPECT_EQ(added.row, 5);
    // The field whose characters the code page lacks first, then the others in their order.
    const std::vector<catalog::FieldProblem> expected{
        {catalog::colRol, catalog::FieldFault::ForeignCharacter},
        {catalog::colName, catalog::FieldFault::TooWide},
        {catalog::colText, catalog::FieldFault::LineBreak}};
    EXPECT_EQ(added.problems, expected);

    const EditOutcome changed = s.editor.change(2, unfit);
    EXPECT_EQ(changed.kind, Kind::NotWritable);
    EXPECT_FALSE(changed.appending);
    EXPECT_EQ(changed.row, 2);
    EXPECT_TRUE(readFile(s.path()) == kAtStart);
    EXPECT_TRUE(s.inMemory() == kAtStart);
    EXPECT_EQ(s.c.history.toUndo(), nullptr);
}

TEST(Editor, GivesNumbersOfItsOwnRowsAndOffersAddedActors) {
    Session s;
    Entry entry = entryNamed("Garage");
    entry.record.Num = "77";
    ASSERT_TRUE(s.editor.add(entry).saved());
    EXPECT_EQ(s.c.records.row(5).Num, "5");
    ASSERT_TRUE(s.editor.change(2, entry).saved());
    EXPECT_EQ(s.c.records.row(2).Num, "2");
    EXPECT_TRUE(s.c.actors.contains("Actor of Garage"));
    ASSERT_TRUE(s.editor.import({recordOf({"6", "Imported", "1", "Imported actor"})}).saved());
    EXPECT_TRUE(s.c.actors.contains("Imported actor"));
}

TEST(Editor, UndoAndRedoWithNothingToTakeDoNothing) {
    Session s;
    EXPECT_EQ(s.editor.undo().kind, Kind::NothingToDo);
    EXPECT_EQ(s.editor.redo().kind, Kind::NothingToDo);
    EXPECT_TRUE(readFile(s.path()) == kAtStart);
}

// An undo leaves current the record it gave back, and a redo the one it made again; neither
// has one to leave where the record is gone.
TEST(Editor, SaysWhichRecordAStepLeavesCurrent) {
    Session s;
    ASSERT_TRUE(s.editor.change(3, entryNamed("Garage")).saved());
    EXPECT_EQ(s.editor.undo().current, 3);
    EXPECT_EQ(s.editor.redo().current, 3);
    ASSERT_TRUE(s.editor.remove(2).saved());
    EXPECT_EQ(s.editor.undo().current, 2);
    EXPECT_EQ(s.editor.redo().current, 0);
}

} // namespace
