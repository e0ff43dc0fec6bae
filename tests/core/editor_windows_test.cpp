// The edits that take steps back and forth, return disks and bring in a table, while another
// Windows program holds base.txt open in each way of sharing it, and then the end of the run:
// the file ends as memory holds it (and the window shows it), or the outcome says it does
// not; an edit whose file cannot even be looked at changes nothing.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/editor.h"
#include "edit_session.h"
#include "heldfile_windows.h"
#include "samples.h"
#include "tempdir.h"

namespace {

using catalog::EditOutcome;
using catalog::Record;
using Kind = catalog::EditOutcome::Kind;
using testsupport::catalogBytes;
using testsupport::fullWidthRecord;
using testsupport::fullWidthRecords;
using testsupport::HeldOpen;
using testsupport::Holding;
using testsupport::kHoldings;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Four records, as the program writes them.
struct Session : testsupport::EditSession {
    Session() : EditSession(catalogBytes(fullWidthRecords(4, 1))) {}
};

struct EditCase {
    const char* name;
    std::function<void(Session&)> before; // saved while nothing holds the file
    std::function<EditOutcome(Session&)> edit;
};

const EditCase kEdits[] = {
    {"Undo", [](Session& s) { ASSERT_TRUE(s.editor.remove(2).saved()); },
     [](Session& s) { return s.editor.undo(); }},
    {"Redo",
     [](Session& s) {
         ASSERT_TRUE(s.editor.remove(2).saved());
         ASSERT_TRUE(s.editor.undo().saved());
     },
     [](Session& s) { return s.editor.redo(); }},
    {"Return", [](Session&) {}, [](Session& s) { return s.editor.returnFilm(1, "  .  .  "); }},
    {"Import", [](Session&) {},
     [](Session& s) {
         return s.editor.import({fullWidthRecord(5, 0), fullWidthRecord(6, 0)});
     }},
};

struct HeldEdit {
    Holding holding;
    EditCase edit;
};

void PrintTo(const HeldEdit& c, std::ostream* os) {
    *os << c.edit.name << " while " << c.holding.name;
}

std::vector<HeldEdit> heldEdits() {
    std::vector<HeldEdit> cases;
    for (const Holding& h : kHoldings)
        for (const EditCase& e : kEdits)
            cases.push_back({h, e});
    return cases;
}

class WhileHeld : public ::testing::TestWithParam<HeldEdit> {};

TEST_P(WhileHeld, TheFileEndsAsTheWindowShowsItOrTheUserIsTold) {
    ASSERT_FALSE(testsupport::holdFilePath().empty()) << "BRELVO_HOLD_FILE is not set";
    const HeldEdit& c = GetParam();
    for (const bool letGoBeforeTheEnd : {true, false}) {
        SCOPED_TRACE(letGoBeforeTheEnd ? "let go before the end" : "held to the end");
        Session s;
        c.edit.before(s);
        const std::string before = readFile(s.path());
        const std::string memoryBefore = s.inMemory();
        std::optional<HeldOpen> holder(std::in_place, s.path(), c.holding.access, c.holding.share);
        ASSERT_TRUE(holder->held()) << holder->error();
        const EditOutcome outcome = c.edit.edit(s);
        if (!outcome.changed()) {
            // Not even readable: refused before anything changed, in the system's words.
            EXPECT_EQ(outcome.kind, Kind::Refused);
            EXPECT_FALSE(outcome.systemError.empty());
            EXPECT_TRUE(s.inMemory() == memoryBefore);
        } else if (outcome.kind == Kind::NotSaved) {
            EXPECT_NE(outcome.systemError.find("32"), std::string::npos) << outcome.systemError;
        }
        if (letGoBeforeTheEnd)
            holder.reset();
        const EditOutcome end = s.editor.finish();
        holder.reset();
        const std::string after = readFile(s.path());
        if (end.kind == Kind::NotSaved) {
            EXPECT_FALSE(letGoBeforeTheEnd) << "nothing held the file at the end";
            EXPECT_TRUE(after == before);
        } else {
            EXPECT_TRUE(after == s.inMemory()) << "the file is not what the window shows";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Holdings, WhileHeld, ::testing::ValuesIn(heldEdits()),
                         [](const auto& info) {
                             return std::string(info.param.edit.name) + "While" +
                                    info.param.holding.name;
                         });

} // namespace
