// Finding a record by a piece of its text, and the list of lent disks, over a catalog
// loaded from a real file (loaded records are read out of their lines, records added since
// are kept apart: both must be searched alike).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "core/catalogsearch.h"
#include "platform/cp1251.h"
#include "samples.h"
#include "tempdir.h"

namespace {

using catalog::Record;
using catalog::TextSearch;
using testsupport::recordOf;

std::string cp(const char* utf8) {
    return codepage::toCp1251(utf8);
}

// Five records: the first three loaded from the file, the last two added in memory.
struct Films {
    testsupport::TempDir dir;
    catalog::Catalog c;

    Films() {
        const std::vector<Record> onDisk = {
            recordOf({"1", cp("Ирония судьбы"), "2", cp("Андрей Мягков"), "", cp("новогодний"),
                      cp("Маша"), " 1.12.26"}),
            recordOf({"2", cp("Служебный роман"), "1", cp("Алиса Фрейндлих"), "", "",
                      cp("  ")}),
            recordOf({"3", "Solaris", "x", cp("Донатас Банионис"), "", cp("Тарковский, ЁЖИК"),
                      cp("маша"), "24.12.26"}),
        };
        testsupport::writeFile(dir.file("base.txt"), testsupport::catalogBytes(onDisk));
        testsupport::loadCatalogFile(c, dir.file("base.txt"));
        c.records.append(recordOf({"4", cp("Берёзка"), "3", "", "", "", cp("Пётр")}));
        c.records.append(recordOf({"5", cp("Кин-дза-дза!"), "1500", cp("Евгений Леонов"), "",
                                   cp("ещё раз"), cp("Петр Иванович")}));
    }
    const catalog::RecordStore& store() const { return c.records; }
};

TEST(Search, MatchesByFieldCaseAndYo) {
    Films f;
    const struct {
        const char* text;
        std::vector<int> matching; // the record rows it matches
    } cases[] = {
        {"судьбы", {1}},                 // the film name
        {"мягков", {1}},                 // the actor, another case
        {"АЛИСА", {2}},                  // Cyrillic upper case
        {"SOLARIS", {3}},                // Latin upper case
        {"sOlAr", {3}},
        {"тарковский", {3}},             // the note
        {"иванович", {5}},               // the given-to name
        {"МАША", {1, 3}},
        {"ежик", {3}},                   // "Ё" in the record, "е" typed
        {"берёз", {4}},                  // "ё" in both
        {"БЕРЕЗ", {4}},                  // "ё" in the record, "Е" typed
        {"ещё", {5}},
        {"пётр", {4, 5}},                // "Пётр" and "Петр"
        {"-дза-", {5}},
        {"Ирония  судьбы", {}},          // spaces count as typed
        {"ирония судьбы", {1}},
        {"1500", {}},                    // the disk count is not searched
        {"24.12", {}},                   // nor the dates
        {"роман ", {}},                  // the trimmed field has no space after it
        {"Бондарчук", {}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.text);
        const TextSearch search(cp(tc.text));
        std::vector<int> found;
        for (int r = 1; r <= f.store().recordCount(); ++r)
            if (search.matches(f.store(), r))
                found.push_back(r);
        EXPECT_EQ(found, tc.matching);
    }
}

TEST(Search, EveryCyrillicLetterMatchesItsOtherCase) {
    // Both cases of every letter in the code page, with "ё" standing for "е".
    const char* const pairs[][2] = {
        {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
        {"ЂЃЉЊЌЋЏЎЈҐЄЇІЅ", "ђѓљњќћџўјґєїіѕ"},
        {"Ё", "е"}, {"ё", "Е"}, {"Ё", "ё"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
    };
    for (const auto& [upper, lower] : pairs) {
        SCOPED_TRACE(upper);
        EXPECT_TRUE(catalog::sameForSearch(cp(upper), cp(lower)));
        EXPECT_TRUE(TextSearch(cp(lower)).occursIn(cp(upper)));
        EXPECT_TRUE(TextSearch(cp(upper)).occursIn(cp(lower)));
    }
    // Letters that only look alike stay apart: Latin "A" is not Cyrillic "А", "и" not "й".
    EXPECT_FALSE(TextSearch("A").occursIn(cp("А")));
    EXPECT_FALSE(TextSearch(cp("и")).occursIn(cp("й")));
    EXPECT_FALSE(TextSearch(cp("ь")).occursIn(cp("ъ")));
}

TEST(Search, StartsAfterTheCurrentRowAndWrapsAround) {
    Films f;
    const TextSearch masha(cp("маша")); // rows 1 and 3
    const struct {
        int current;
        int found;
    } cases[] = {
        {1, 3}, // the current row itself comes last
        {2, 3},
        {3, 1}, // after the last match, from row 1 again
        {5, 1}, // the last record
        {6, 1}, // the entry row
        {0, 1},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.current);
        EXPECT_EQ(masha.findAfter(f.store(), tc.current), tc.found);
    }
    // A text only the current record has finds that record again.
    EXPECT_EQ(TextSearch("Solaris").findAfter(f.store(), 3), 3);
}

TEST(Search, NoMatchAndEmptyTextFindNothing) {
    Films f;
    EXPECT_EQ(TextSearch(cp("Бондарчук")).findAfter(f.store(), 2), 0);
    EXPECT_TRUE(TextSearch("").empty());
    EXPECT_EQ(TextSearch("").findAfter(f.store(), 1), 0);
    EXPECT_FALSE(TextSearch("").occursIn("anything"));
    // A catalog without records.
    catalog::RecordStore none;
    EXPECT_EQ(TextSearch("a").findAfter(none, 1), 0);
}

TEST(Search, AllMatchesListsEveryMatchingRecordInRowOrder) {
    Films f;
    const struct {
        const char* text;
        std::vector<int> rows;
    } cases[] = {
        {"маша", {1, 3}},
        {"петр", {4, 5}},   // "Пётр" and "Петр": ё is е; loaded and added rows alike
        {"е", {1, 2, 3, 4, 5}},
        {"Бондарчук", {}},
        {"", {}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.text);
        EXPECT_EQ(TextSearch(cp(tc.text)).allMatches(f.store()), tc.rows);
    }
}

TEST(Lent, ListsRecordsWithAGivenToNameAndCountsThem) {
    Films f;
    // Row 2's given-to name is blanks only: not lent.
    const std::vector<int> rows = catalog::lentRows(f.store());
    EXPECT_EQ(rows, (std::vector<int>{1, 3, 4, 5}));
    // Disks: 2 + 3 + 1500; "x" is no whole number. People: "Маша" and "маша" are one,
    // "Пётр" and "Петр Иванович" two.
    const catalog::LentSummary summary = catalog::summarizeLent(f.store(), rows);
    EXPECT_EQ(summary, (catalog::LentSummary{4, 1505, 3}));
}

TEST(Lent, DiskCountsThatAreNoWholeNumbersAreLeftOut) {
    catalog::RecordStore store;
    const char* const counts[] = {"7", "-", "-2", "1,5", "", "010", " 4"};
    for (const char* kol : counts)
        store.append(recordOf({"1", "film", kol, "", "", "", "Kim"}));
    // Blanks around a number do not count, as the field reads them.
    const auto summary = catalog::summarizeLent(store, catalog::lentRows(store));
    EXPECT_EQ(summary.films, 7);
    EXPECT_EQ(summary.disks, 7 + 10 + 4);
    EXPECT_EQ(summary.people, 1);
}

TEST(Lent, NothingLent) {
    catalog::RecordStore store;
    store.append(recordOf({"1", "film"}));
    EXPECT_TRUE(catalog::lentRows(store).empty());
    EXPECT_EQ(catalog::summarizeLent(store, {}), catalog::LentSummary{});
}

} // namespace
