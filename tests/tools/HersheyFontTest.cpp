/*
 * Checks the conversion of Hershey glyph lines into strokes and on into the text of an engraving
 * font. A glyph line holds a five-character number, a three-character vertex count, then character
 * pairs; the count includes the first pair, which gives the left and right margins. The early
 * tests compare hand-worked glyphs and error texts, and the last one sends a whole font through
 * Parse, ToChr and StrokeFont and compares the strokes at both ends.
 */
#include "common/TextFile.h"
#include "operations/emitters/StrokeFont.h"
#include "tests/support/TempDir.h"
#include "tools/HersheyFont.h"

#include <gtest/gtest.h>

namespace {

using Strokes = std::vector<std::vector<FontPoint>>;

// "!" and "1" of the Roman Simplex font as Hershey wrote them.
const std::string Exclamation = "12345  9MWRFRT RRYQZR[SZRY";
// Five pairs, margins included. The doubled backslash is one character, the right margin: code 92
// less 72 for H gives the width of 20.
const std::string One = "12345  5H\\NJPISFS[";

// A failed parse is recorded without ending the test, so callers check the glyph count before
// indexing where it matters.
std::vector<StrokeGlyph> ParseOk(const std::vector<std::string>& lines)
{
    std::vector<StrokeGlyph> glyphs;
    std::string error;
    EXPECT_TRUE(HersheyFont::Parse(lines, glyphs, error)) << error;
    return glyphs;
}

}  // namespace

TEST(HersheyFont, GlyphsBecomeStrokesAboveTheBaseLine)
{
    // X counts from the left margin and Y upwards from the base line at '['. In the first glyph
    // the pair RF with left margin M gives 82 - 77 = 5 and 91 - 70 = 21. The empty line between
    // the two yields no glyph.
    const auto glyphs = ParseOk({Exclamation, "", One});
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].width, 10);
    EXPECT_EQ(glyphs[0].strokes, (Strokes{{{5, 21}, {5, 7}}, {{5, 2}, {4, 1}, {5, 0}, {6, 1}, {5, 2}}}));
    EXPECT_EQ(HersheyFont::ChrLine(33, glyphs[0]), "33 10;5,21 5,7; 5,2 4,1 5,0 6,1 5,2;");
    EXPECT_EQ(glyphs[1].width, 20);
    EXPECT_EQ(HersheyFont::ChrLine(49, glyphs[1]), "49 20;6,17 8,18 11,21 11,0;");
}

TEST(HersheyFont, LongGlyphsContinueOnTheNextLine)
{
    const auto whole = ParseOk({Exclamation});
    // The cut after 15 characters falls inside the pen-up pair, a blank and an R, so joining must
    // keep the trailing blank.
    const auto split = ParseOk({Exclamation.substr(0, 15), Exclamation.substr(15)});
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(split[0].strokes, whole[0].strokes);
}

TEST(HersheyFont, SinglePointsAndEmptyGlyphs)
{
    // A stroke of one point is doubled so that it has a start and an end. A glyph with margins
    // alone, or with nothing but pen lifts, keeps its width of 16 and has no strokes.
    const auto glyphs = ParseOk({"12345  4JZRR RSS", "12345  1JZ", "12345  3JZ R R"});
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].strokes, (Strokes{{{8, 9}, {8, 9}}, {{9, 8}, {9, 8}}}));
    EXPECT_EQ(HersheyFont::ChrLine(46, glyphs[0]), "46 16;8,9 8,9; 9,8 9,8;");
    for (int i : {1, 2}) EXPECT_EQ(HersheyFont::ChrLine(32, glyphs[i]), "32 16;");
}

TEST(HersheyFont, TextThatIsNoHersheyFontIsRefused)
{
    // Glyphs are numbered from 1 in the messages. A count of 0 is refused as well, since the
    // margin pair already counts as one.
    struct Case {
        std::vector<std::string> lines;
        const char* error;
    } cases[] = {
        {{"12345"}, "Hershey glyph 1: no vertex count"},
        {{Exclamation, "12345  xJZ"}, "Hershey glyph 2: no vertex count"},
        {{"12345  0JZ"}, "Hershey glyph 1: no vertex count"},
        {{"12345  9MWRFRT"}, "Hershey glyph 1: 9 vertices announced, 3 found"},
        {{"12345  2JZR\t"}, "Hershey glyph 1: a character that is no coordinate"},
        {{Exclamation, "12345  1ZJ"}, "Hershey glyph 2: the right margin lies left of the left margin"},
    };
    for (const Case& c : cases) {
        std::vector<StrokeGlyph> glyphs;
        std::string error;
        EXPECT_FALSE(HersheyFont::Parse(c.lines, glyphs, error)) << c.error;
        // Only the beginning is compared, so a message may carry further detail.
        EXPECT_TRUE(error.starts_with(c.error)) << error;
    }
    std::string chr;
    std::string error;
    EXPECT_FALSE(HersheyFont::ToChr(ParseOk({Exclamation}), chr, error));
    EXPECT_EQ(error, "the font has 1 glyphs; codes 32 to 127 need 96");
}

// The converted Roman Simplex font reads back through the engraving font with every stroke
// intact: one line per code, the pen lifting at the end of each stroke.
TEST(HersheyFont, ConvertedFontReadsBackStrokeForStroke)
{
    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(TextFile::ReadLines(HERSHEY_DIR "/futural.jhf", lines, error)) << error;
    const auto glyphs = ParseOk(lines);
    std::string chr;
    ASSERT_TRUE(HersheyFont::ToChr(glyphs, chr, error)) << error;
    TempDir dir;
    StrokeFont font(dir.Write("futural.chr", chr));
    ASSERT_TRUE(font.IsOpened());
    EXPECT_TRUE(font.Problems().empty());
    for (int code = StrokeFont::FirstCode; code <= StrokeFont::LastCode; ++code) {
        // Glyphs carry no character code; their position gives it, starting with the blank at 32,
        // so code 49 is glyph 17.
        const StrokeGlyph& glyph = glyphs[code - 32];
        ASSERT_TRUE(font.HasGlyph(code)) << code;
        ASSERT_TRUE(font.SelectChar(code));
        EXPECT_EQ(font.GetAdvance(), glyph.width) << code;
        // Reading starts with one open stroke, and a lifted pen opens the next, except after the
        // last point, where it would leave an empty stroke behind.
        Strokes read(1);
        while (font.HasPoints() && !font.IsEndOfChar()) {
            const double x = font.ReadX();
            const double y = font.ReadY();
            read.back().push_back({static_cast<int>(x), static_cast<int>(y)});
            if (font.IsPenUp() && !font.IsEndOfChar()) read.emplace_back();
            // The flag is reset after each point so that one lift does not split the following
            // points too.
            font.ClearPenUp();
        }
        // A glyph without points, such as the blank, never fills the stroke opened in advance;
        // dropping it makes the list empty like the parsed one.
        if (read.back().empty()) read.pop_back();
        EXPECT_EQ(read, glyph.strokes) << "code " << code;
    }
}
