#include "common/Text.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextCommentSafe, NothingCanEndTheComment)
{
    EXPECT_EQ(Text::CommentSafe("Steel (4140)\r\nM30"), "Steel [4140]  M30");
    EXPECT_EQ(Text::CommentSafe("plain"), "plain");
    // A controller stops reading the line at a NUL byte, before the comment's end.
    EXPECT_EQ(Text::CommentSafe(std::string("a\0b)", 4)), "a b]");
}

TEST(TextUtf8Prefix, NeverCutsACharacter)
{
    EXPECT_EQ(Text::Utf8Prefix("abc", 2), "ab");
    EXPECT_EQ(Text::Utf8Prefix("a\xC3\xA9", 2), "a");        // é needs two bytes
    EXPECT_EQ(Text::Utf8Prefix("a\xC3\xA9", 3), "a\xC3\xA9");
    EXPECT_EQ(Text::Utf8Prefix("\xE2\x82\xAC\xE2\x82\xAC", 5), "\xE2\x82\xAC");  // €€
}

TEST(TextToUtf8, ReadsInvalidUtf8AsLatin1)
{
    EXPECT_EQ(Text::ToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(Text::ToUtf8("caf\xE9"), "caf\xC3\xA9");
    // What the toolkit's UTF-8 conversion refuses is no UTF-8 either: an encoded surrogate, an
    // overlong form, a code point beyond U+10FFFF.
    EXPECT_EQ(Text::ToUtf8("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xC2\x80");
    EXPECT_EQ(Text::ToUtf8("\xC0\xAF"), "\xC3\x80\xC2\xAF");
    EXPECT_EQ(Text::ToUtf8("\xF4\x90\x80\x80"), "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80");
    EXPECT_EQ(Text::ToUtf8("\xF4\x8F\xBF\xBF\xED\x9F\xBF"), "\xF4\x8F\xBF\xBF\xED\x9F\xBF");
}

TEST(TextWithoutInvisibleMarks, TakesOutMarksThatShowNothing)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"\xEF\xBB\xBFSteel", "Steel"},                          // byte-order mark
        {"St\xE2\x80\x8B" "eel\xE2\x81\xA0", "Steel"},           // zero-width space, word joiner
        {"\xE2\x80\x8F\xE2\x80\xAESteel\xE2\x81\xA9", "Steel"},  // direction marks and embeddings
        {"\xE0\xA4\x95\xE2\x80\x8D\xE0\xA4\xB7", "\xE0\xA4\x95\xE2\x80\x8D\xE0\xA4\xB7"},  // a joiner shapes text
        {"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"bad\xEF\xBB", "bad\xEF\xBB"},  // a cut sequence is no mark
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text::WithoutInvisibleMarks(c.in), c.out) << c.in;
}
