/*
 * Checks two helpers that take a raw program line: one reads the block-delete level, the other
 * cuts the comment.
 */
#include "core/program/LineText.h"

#include <gtest/gtest.h>

namespace {

TEST(LineText, BlockDeleteLevel)
{
    // A slash without a digit gives level 0, no slash gives -1, and a comment before the slash
    // hides it.
    struct Case {
        const char* line;
        int level;
    } cases[] = {{"/3 G0 X1", 3}, {"/ G0 X1", 0}, {"/", 0}, {"G0 /9", 9}, {"(note) /2 G0", -1},
                 {"G0 X1", -1},   {"", -1},       {"/x", 0}, {"/2 (a) /5", 2}};
    for (const Case& c : cases) EXPECT_EQ(ParseBlockDeleteLevel(c.line), c.level) << c.line;
}

TEST(LineText, StripLineCommentCutsAtParenthesisThenSemicolonAndLowercases)
{
    struct Case {
        const char* line;
        // The blank before the comment stays.
        const char* stripped;
    } cases[] = {{"G0 X1 (Move; fast)", "g0 x1 "}, {"G1 Y2 ; Cut (deep)", "g1 y2 "}, {"M30", "m30"}, {"(all)", ""}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(StripLineComment(c.line), c.stripped) << c.line;
}

}  // namespace
