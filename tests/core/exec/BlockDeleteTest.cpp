// Block delete as the executors see it: which lines a block-delete switch skips, and what is
// left of the lines it does not skip.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/exec/GcodeExec.h"
#include "tests/core/ControllerFixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One parameter set: the text goes in, and both the verdict and the text left behind are checked,
// because the call under test may rewrite its argument.
struct BlockDeleteCase {
    const char* line;
    int switch_on;  // -1: every switch off
    bool deleted;
    const char* left;  // the line afterwards
};

std::ostream& operator<<(std::ostream& out, const BlockDeleteCase& c)
{
    return out << "{ \"" << c.line << "\", switch " << c.switch_on << " }";
}

class BlockDeleteTest : public ControllerFixture, public testing::WithParamInterface<BlockDeleteCase> {};

TEST_P(BlockDeleteTest, SwitchDecidesWhetherTheLineIsSkipped)
{
    const BlockDeleteCase& c = GetParam();
    Controller& controller = *ControllerTable::Find(kInstance);
    // All ten switches are written for every case, so exactly one is on, or none when switch_on is
    // -1, which equals no level.
    for (int level = 0; level < 10; ++level)
        ASSERT_EQ(tvCntlSetBlockDelete(kInstance, level, level == c.switch_on ? 1 : 0), 0);
    // The wxString is a scratch copy that IsBlockDeleted edits in place. A deleted line keeps its
    // text whole, while a kept line loses its mark: "/1G1 X7" with only switch 0 on comes back as
    // "G1 X7".
    wxString line = c.line;
    EXPECT_EQ(controller.GetFileExec()->IsBlockDeleted(line), c.deleted);
    EXPECT_EQ(line.utf8_string(), c.left);
}

// A slash without a digit answers to switch 0, so "/G1 X5" survives switch 1. Blanks around the
// slash and digit go with the mark, as does a sign right after the slash.
const BlockDeleteCase kCases[] = {
    {"/G1 X5", -1, false, "G1 X5"},
    {"/G1 X5", 0, true, "/G1 X5"},
    {"/G1 X5", 1, false, "G1 X5"},
    {"/1G1 X7", -1, false, "G1 X7"},
    {"/1G1 X7", 1, true, "/1G1 X7"},
    {"/1G1 X7", 0, false, "G1 X7"},
    {"  / 3  G1 X7", 3, true, "  / 3  G1 X7"},
    {"  / 3  G1 X7", -1, false, "G1 X7"},
    {"/9", 9, true, "/9"},
    {"/", 0, true, "/"},
    {"/", -1, false, ""},
    {"/-G1 X1", -1, false, "G1 X1"},
    {"/+G1 X1", 0, true, "/+G1 X1"},
    {"G1 X[4/2]", 0, false, "G1 X[4/2]"},
    {"(a comment) /G1", 0, false, "(a comment) /G1"},
    {"", 0, false, ""},
};
INSTANTIATE_TEST_SUITE_P(Lines, BlockDeleteTest, testing::ValuesIn(kCases));

TEST(BlockDeleteMark, OnlyALeadingSlashMarksALine)
{
    EXPECT_TRUE(GcodeExec::HasBlockDelete("/G0"));
    EXPECT_TRUE(GcodeExec::HasBlockDelete(" \t/1 G0"));
    // Here the slash is a division inside an expression, not the first non-blank character, so it
    // marks nothing.
    EXPECT_FALSE(GcodeExec::HasBlockDelete("G0 X[1/2]"));
    EXPECT_FALSE(GcodeExec::HasBlockDelete("   "));
    EXPECT_FALSE(GcodeExec::HasBlockDelete(""));
}

}  // namespace
