// The catalog in memory: what loading puts into the store, the actor list rule, the
// store's own changes, and the width limits that guard the catalog line.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "samples.h"
#include "tempdir.h"

namespace {

using catalog::Record;
using testsupport::listFolder;
using testsupport::readFile;
using testsupport::recordOf;
using testsupport::TempDir;
using testsupport::writeFile;

const char kNumberHeader[] = "   \xB9"; // "   №" in Windows-1251
const char kNameHeader[] = "         \xCD\xE0\xE7\xE2\xE0\xED\xE8\xE5 \xF4\xE8\xEB\xFC\xEC\xE0";

std::string linesOf(const std::vector<Record>& records) {
    return testsupport::catalogBytes(records);
}

// A catalog loaded from the records' file as the main window loads it: header first.
struct Loaded {
    TempDir dir;
    catalog::Catalog c;
    std::vector<std::string> actorsAdded;

    explicit Loaded(const std::string& bytes, const std::vector<std::string>& presets = {}) {
        writeFile(dir.file("base.txt"), bytes);
        for (const auto& p : presets)
            c.actors.offer(p);
        c.records.setHeader(kNumberHeader, kNameHeader);
        testsupport::loadCatalogFile(c, dir.file("base.txt"));
        for (std::size_t i = presets.size(); i < c.actors.size(); ++i)
            actorsAdded.emplace_back(c.actors.item(i));
    }
};

TEST(Loading, FillsRowsInFileOrderWhateverTheNumbersSay) {
    Loaded l(
        linesOf({recordOf({"5", "Five"}), recordOf({"9", "Nine"}), recordOf({"12", "Twelve"})}));
    const auto& s = l.c.records;
    EXPECT_EQ(s.rowCount(), 5);
    EXPECT_EQ(s.recordCount(), 3);
    EXPECT_EQ(l.c.CurRow, 4);
    EXPECT_EQ(s.entryRow(), 4);

    const struct {
        int row;
        const char* number;
        const char* name;
    } rows[] = {{0, kNumberHeader, kNameHeader},
                {1, " 5", " Five"},
                {2, " 9", " Nine"},
                {3, " 12", " Twelve"},
                {4, "", ""}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(s.filmCell(r.row, catalog::colNum), r.number);
        EXPECT_EQ(s.filmCell(r.row, catalog::colName), r.name);
    }
    EXPECT_EQ(s.row(2), (recordOf({"9", "Nine"})));
    // Row 0 and the entry row hold no record.
    EXPECT_EQ(s.row(0), Record{});
    EXPECT_EQ(s.row(4), Record{});
}

TEST(Loading, EmptyFileLeavesTheTwoInitialRows) {
    Loaded l("");
    EXPECT_EQ(l.c.records.rowCount(), 2);
    EXPECT_EQ(l.c.CurRow, 1);
    EXPECT_EQ(l.c.records.filmCell(0, catalog::colNum), kNumberHeader);
    EXPECT_EQ(l.c.records.filmCell(1, catalog::colName), "");
}

// --- The actor list rule -------------------------------------------------------------------

Record withActor(int n, const std::string& actor) {
    return recordOf({std::to_string(n), "Film", "1", actor});
}

TEST(ActorRule, LoadingOffersEachRecordsActorOnce) {
    const std::string ivan = "\xC8\xE2\xE0\xED";   // "Иван"
    const std::string preset = "\xCF\xE5\xF2\xF0"; // "Петр"
    Loaded l(linesOf({withActor(1, ivan), withActor(2, ""), withActor(3, ivan),
                      withActor(4, preset), withActor(5, "\xE8\xE2\xE0\xED")}),
             {preset});
    // The second Ivan, the empty actor and the preset add nothing; the lower-case name
    // is another name.
    EXPECT_EQ(l.actorsAdded, (std::vector<std::string>{ivan, "\xE8\xE2\xE0\xED"}));
    EXPECT_EQ(l.c.actors.size(), 3u);
    EXPECT_FALSE(l.c.actors.contains(""));
}

TEST(ActorRule, OnlyExactlyEqualBytesAreTheSameActor) {
    catalog::ActorList actors;
    const struct {
        const char* offered;
        bool added;
    } steps[] = {
        {"", false}, // never an empty item, also while no item is empty
        {"\xC8\xE2\xE0\xED", true},
        {"\xC8\xE2\xE0\xED", false},
        {"\xE8\xE2\xE0\xED", true},  // other letter case
        {"\xC8\xE2\xE0\xED ", true}, // trailing space (Add passes its text untrimmed)
        {" \xC8\xE2\xE0\xED", true},
        {"\xC8\xE2\xE0\xED ", false},
        {"", false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string("\"") + s.offered + "\"");
        EXPECT_EQ(actors.offer(s.offered), s.added);
        EXPECT_EQ(actors.contains(s.offered), *s.offered != '\0');
    }
    EXPECT_EQ(actors.size(), 4u);
}

TEST(ActorRule, ItemsThatDifferOnlyHereOrThereStayApartAsTheListGrows) {
    catalog::ActorList actors;
    // Names alike but for one byte at the start, in the middle or at the end, for a length
    // on either side of each multiple of eight; names that are prefixes of one another; a
    // NUL byte inside; one long enough to need room of its own; and thousands more, so
    // that the list grows many times while earlier items must stay where they were.
    std::vector<std::string> names;
    for (const std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 35u, 64u, 65u}) {
        const std::string base(length, '\xC0');
        names.push_back(base);
        for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
            std::string other = base;
            other[at] = '\xC1';
            names.push_back(other);
        }
    }
    names.push_back(std::string("\xC0\0\xC1", 3));
    names.push_back(std::string("\xC0\0\xC2", 3));
    names.push_back(std::string(100000, '\xE0'));
    for (int n = 0; n < 20000; ++n)
        names.push_back("\xC0\xEA\xF2\xB8\xF0 " + std::to_string(n));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    std::vector<std::string_view> items;
    for (const std::string& name : names) {
        items.push_back(actors.add(name));
        ASSERT_EQ(items.back(), name);
        ASSERT_NE(static_cast<const void*>(items.back().data()), name.data()); // its own copy
    }
    EXPECT_EQ(actors.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(actors.contains(names[i])) << i;
        ASSERT_FALSE(actors.offer(names[i])) << i;
        ASSERT_EQ(items[i], names[i]) << i;
        ASSERT_EQ(actors.item(i), names[i]) << i; // in the order they came
    }
    EXPECT_FALSE(actors.contains("\xC0\xEA\xF2\xB8\xF0 20000"));
    EXPECT_FALSE(actors.contains(std::string(2, '\xC0')));
    EXPECT_EQ(actors.size(), names.size());
}

// --- The store's own changes ---------------------------------------------------------------

// Notes the row count at each notice, since views over the store rely on being told before
// a row goes or comes and after it has.
struct CountingObserver : catalog::StoreObserver {
    const catalog::RecordStore* store = nullptr;
    std::vector<std::string> events;
    void note(const std::string& what) {
        events.push_back(what + "@" + std::to_string(store->rowCount()));
    }
    void beginInsertRow(int r) override { note("beginInsert " + std::to_string(r)); }
    void endInsertRow() override { note("endInsert"); }
    void beginRemoveRow(int r) override { note("beginRemove " + std::to_string(r)); }
    void endRemoveRow() override { note("endRemove"); }
    void rowsChanged(int first, int last) override {
        note("changed " + std::to_string(first) + "-" + std::to_string(last));
    }
};

std::vector<std::string> numbers(const catalog::RecordStore& s) {
    std::vector<std::string> out;
    for (int r = 1; r <= s.recordCount(); ++r)
        out.push_back(std::string(s.row(r).Num) + ":" + std::string(s.row(r).Name));
    return out;
}

catalog::RecordStore handEditedStore() {
    catalog::RecordStore s;
    for (const char* n : {"10", "20", "30", "40"})
        s.append(recordOf({n, std::string("F") + n}));
    return s;
}

TEST(RecordStore, RemoveRenumbersOnlyTheRowsThatMoveUp) {
    const struct {
        int removed;
        std::vector<std::string> after;
    } cases[] = {
        {1, {"1:F20", "2:F30", "3:F40"}},
        {2, {"10:F10", "2:F30", "3:F40"}},
        {3, {"10:F10", "20:F20", "3:F40"}},
        {4, {"10:F10", "20:F20", "30:F30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        auto s = handEditedStore();
        s.remove(c.removed);
        EXPECT_EQ(numbers(s), c.after);
        EXPECT_EQ(s.rowCount(), 5);
        EXPECT_EQ(s.row(s.entryRow()), Record{});
        EXPECT_EQ(s.filmCell(s.entryRow(), catalog::colNum), "");
    }
}

TEST(RecordStore, AppendReplaceAndRemoveTellObserversInOrder) {
    catalog::RecordStore s;
    CountingObserver o;
    o.store = &s;
    s.setObserver(&o);

    s.append(recordOf({"1", "A"}));
    s.append(recordOf({"2", "B"}));
    s.append(recordOf({"3", "C"}));
    EXPECT_EQ(s.rowCount(), 5);
    s.replace(2, recordOf({"2", "B2", "7"}));
    EXPECT_EQ(numbers(s), (std::vector<std::string>{"1:A", "2:B2", "3:C"}));
    EXPECT_EQ(s.row(2).Kol, "7");
    s.remove(1);
    EXPECT_EQ(numbers(s), (std::vector<std::string>{"1:B2", "2:C"}));
    s.remove(2);
    s.remove(1);
    EXPECT_EQ(s.rowCount(), 2);

    EXPECT_EQ(o.events, (std::vector<std::string>{
                            "changed 1-1@2", "beginInsert 2@2", "endInsert@3", // first append
                            "changed 2-2@3", "beginInsert 3@3", "endInsert@4", //
                            "changed 3-3@4", "beginInsert 4@4", "endInsert@5", //
                            "changed 2-2@5",                                   // replace
                            "beginRemove 1@5", "endRemove@4", "changed 1-2@4", // renumbered
                            "beginRemove 2@4", "endRemove@3",                  // the last
                            "beginRemove 1@3", "endRemove@2",                  // the only
                        }));
}

TEST(RecordStore, LoadingTellsObserversOnceAsAWhole) {
    TempDir dir;
    writeFile(dir.file("base.txt"), linesOf(testsupport::fullWidthRecords(3)));
    catalog::Catalog c;
    struct ResetCounter : CountingObserver {
        void beginReset() override { note("beginReset"); }
        void endReset() override { note("endReset"); }
    } o;
    o.store = &c.records;
    c.records.setObserver(&o);
    testsupport::loadCatalogFile(c, dir.file("base.txt"));
    // A view told of a reset must hear nothing else until it ends.
    EXPECT_EQ(o.events, (std::vector<std::string>{"beginReset@2", "endReset@5"}));
    EXPECT_EQ(c.records.observer(), &o);
}

// --- Width limits --------------------------------------------------------------------------

using catalog::FieldFault;
using catalog::FieldProblem;

TEST(FieldWidths, EachColumnFitsUpToItsWidth) {
    for (int col = 0; col < catalog::kColumnCount; ++col) {
        SCOPED_TRACE(col);
        const auto width = static_cast<std::size_t>(catalog::kFieldWidths[col]);
        Record r;
        r[col] = std::string(width, '\xC4');
        EXPECT_TRUE(catalog::unwritableFields(r).empty());
        EXPECT_EQ(catalog::catalogLine(r).size(), 165u);
        r[col] += "\xC4";
        EXPECT_EQ(catalog::unwritableFields(r),
                  (std::vector<FieldProblem>{{col, FieldFault::TooWide}}));
        EXPECT_THROW(catalog::catalogLine(r), catalog::RecordNotWritable);
    }
}

TEST(FieldWidths, ABreakOfTheLineIsRefusedInEveryColumn) {
    // Whatever a caller puts into a record, a written line reads back as the same one line.
    const struct {
        const char* name;
        std::string text;
        bool refused;
    } cases[] = {
        {"LF", "a\nb", true},
        {"CR", "a\rb", true},
        {"CR LF at the end", "ab\r\n", true},
        {"a lone LF", "\n", true},
        {"tab and other control bytes stay", "a\tb\x01\x1f", false},
        {"byte 26 inside a field", "a\x1a", false},
        {"byte 127 and 152", "\x7f\x98", false},
    };
    for (const auto& c : cases) {
        for (int col = 0; col < catalog::kColumnCount; ++col) {
            SCOPED_TRACE(std::string(c.name) + " in column " + std::to_string(col));
            Record r;
            r[col] = c.text.substr(0, static_cast<std::size_t>(catalog::kFieldWidths[col]));
            if (c.refused && r[col].find_first_of("\r\n") == std::string::npos)
                continue; // the column is too narrow to hold the break
            EXPECT_EQ(catalog::unwritableFields(r).size(), c.refused ? 1u : 0u);
            if (c.refused) {
                EXPECT_EQ(catalog::unwritableFields(r).front(),
                          (FieldProblem{col, FieldFault::LineBreak}));
                EXPECT_THROW(catalog::catalogLine(r), catalog::RecordNotWritable);
            } else {
                EXPECT_EQ(catalog::catalogLine(r).size(), 165u);
            }
        }
    }
}

TEST(FieldWidths, AByteThatWouldEndTheCatalogCannotStartTheLine) {
    Record r;
    r.Num = "\x1a"
            "123"; // fills the number's width, so its first byte starts the line
    EXPECT_EQ(catalog::unwritableFields(r),
              (std::vector<FieldProblem>{{catalog::colNum, FieldFault::LineBreak}}));
    r.Num = "\x1a"
            "12"; // right-aligned behind a space
    EXPECT_TRUE(catalog::unwritableFields(r).empty());
    EXPECT_EQ(catalog::catalogLine(r).front(), ' ');
}

Record tooWide() {
    Record r = testsupport::fullWidthRecord(1);
    r.Num = "10000"; // a fifth digit: the 10000th record
    r.Name += "x";
    r.Text = "two\nlines";
    r.DatOut = " 1. 2.2025";
    return r;
}

const std::vector<FieldProblem> kTooWideProblems{{catalog::colNum, FieldFault::TooWide},
                                                 {catalog::colName, FieldFault::TooWide},
                                                 {catalog::colText, FieldFault::LineBreak},
                                                 {catalog::colDatOut, FieldFault::TooWide}};

TEST(FieldWidths, NamesEveryColumnThatDoesNotFit) {
    EXPECT_EQ(catalog::unwritableFields(tooWide()), kTooWideProblems);
    try {
        catalog::catalogLine(tooWide());
        FAIL() << "a record too wide for its line was written";
    } catch (const catalog::RecordNotWritable& e) {
        EXPECT_EQ(e.problems, kTooWideProblems);
    }
}

TEST(FieldWidths, RewriteRefusesATooWideRecordBeforeTouchingTheFile) {
    TempDir dir;
    const std::string path = dir.file("base.txt");
    const std::string old = linesOf(testsupport::fullWidthRecords(3));
    writeFile(path, old);
    catalog::Catalog c;
    testsupport::loadCatalogFile(c, path);
    c.records.replace(2, tooWide());

    try {
        testsupport::rewrite(c, c.records.recordCount());
        FAIL() << "the rewrite went on";
    } catch (const catalog::RecordNotWritable& e) {
        EXPECT_EQ(e.row, 2);
        EXPECT_EQ(e.problems, kTooWideProblems);
    }
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(listFolder(dir.path()), "base.txt");
    EXPECT_FALSE(c.BaseFile.isOpen());
}

} // namespace
