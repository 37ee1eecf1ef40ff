// The two readings of a line's text: its block-delete level and the line without comments.
#include "core/controller/LineText.h"

#include <gtest/gtest.h>

namespace {

TEST(LineText, TheBlockDeleteLevelIsTheDigitAfterTheFirstSlash)
{
    const struct {
        const char* line;
        int level;
    } cases[] = {
        {"/3 G0 X1", 3},
        {"/ G0 X1", 0},   // a blank after the slash
        {"/", 0},         // nothing after it
        {"/x", 0},
        {"N10 /7 G1", 7},
        {"/12 G1", 1},    // one character only
        {"(why) /3 G0", -1},  // a comment first
        {"/3 (a/4) G0", 3},
        {"G0 X1", -1},
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseBlockDeleteLevel(c.line), c.level) << c.line;
}

TEST(LineText, StrippingACommentCutsAtTheParenthesisThenTheSemicolonAndLowersTheRest)
{
    const struct {
        const char* line;
        const char* stripped;
    } cases[] = {
        {"G0 X1 (RAPID)", "g0 x1 "},
        {"G1 X2 ; FEED", "g1 x2 "},
        {"G1 (A;B) X2", "g1 "},
        {"G1 X2 ; C (D)", "g1 x2 "},
        {"M30", "m30"},
        {"(ALL COMMENT)", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StripLineComment(c.line), c.stripped) << c.line;
}

}  // namespace
