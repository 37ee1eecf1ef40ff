#include "common/Text.h"

#include <gtest/gtest.h>

TEST(TextCommentSafe, NothingCanEndTheComment)
{
    EXPECT_EQ(Text::CommentSafe("Steel (4140)\r\nM30"), "Steel [4140]  M30");
    EXPECT_EQ(Text::CommentSafe("plain"), "plain");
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
}
