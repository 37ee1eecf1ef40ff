/*
 * Checks how stroke font files are turned into characters, each a width and a list of pen points.
 * Most tests write a small font into a temporary directory, open it through the constructor,
 * select a code and compare what comes back. Selection is state inside the font: the width and the
 * points read next belong to the code selected last, so SelectChar has to come before them. The
 * remaining tests cover damaged, short and unreadable files, where the font must report a problem
 * yet still answer every call.
 */
#include "operations/emitters/StrokeFont.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The path is formed by joining adjacent string literals, so the macro must expand to a quoted
// literal. The tests rely on this font having lines for codes 33 to 35 only.
const std::string ShortFont = DEVIZEV_TEST_DATA_DIR "/fonts/short.chr";

// Coordinates are compared exactly, which works because the expected values, such as 2.25 and
// -1.5, have exact binary forms.
struct ReadPoint {
    double x, y;
    bool penUp, end;
    bool operator==(const ReadPoint&) const = default;
};

void PrintTo(const ReadPoint& p, std::ostream* os)
{
    *os << "(" << p.x << "," << p.y << (p.penUp ? " up" : "") << (p.end ? " end" : "") << ")";
}

// Every point of a character as the engraver reads it; bounded so a reader fault cannot hang.
std::vector<ReadPoint> ReadCharacter(StrokeFont& font, int code)
{
    std::vector<ReadPoint> points;
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a function returning void;
    // after a refused code the reading below still goes on.
    EXPECT_TRUE(font.SelectChar(code));
    // At least one point is read even if the character is already at its end, which is how a
    // character without points yields its single (0, 0).
    while (points.empty() || (!font.IsEndOfChar() && points.size() < 100)) {
        // Cleared before each point, so that a pen-up seen afterwards was raised by this point and
        // not by an earlier one.
        font.ClearPenUp();
        const double x = font.ReadX();
        const double y = font.ReadY();
        points.push_back({x, y, font.IsPenUp(), font.IsEndOfChar()});
    }
    return points;
}

// A font whose line for code 33 is the given text, and a complete set of lines after it.
std::string FontWithFirstLine(const TempDir& dir, const std::string& line)
{
    std::string text = line + "\n";
    // Codes 34 to 127 are all well formed, so a reported problem can only come from the first
    // line.
    for (int code = 34; code <= 127; ++code) text += std::to_string(code) + " 10;0,0 1,1\n";
    return dir.Write("font.chr", text);
}

}  // namespace

TEST(StrokeFont, FirstLineIsTheExclamationMarkAndWidthsFollowTheLines)
{
    StrokeFont font(ShortFont);
    ASSERT_TRUE(font.IsOpened());
    // Code 32 follows 35 on purpose: its width of 0 shows that selecting an empty code replaces
    // the previous width of 8.
    const std::pair<int, double> widths[] = {{33, 10}, {34, 16}, {35, 8}, {32, 0}, {36, 0}, {0, 0}, {127, 0}};
    for (auto [code, width] : widths) {
        ASSERT_TRUE(font.SelectChar(code));
        EXPECT_EQ(font.GetAdvance(), width) << "code " << code;
    }
    EXPECT_EQ(ReadCharacter(font, 33),
              (std::vector<ReadPoint>{{5, 21, false, false}, {5, 7, true, false}, {5, 2, false, false},
                                      {4, 1, false, false}, {5, 0, false, false}, {6, 1, false, false},
                                      {5, 2, true, true}}));
    EXPECT_TRUE(font.HasGlyph(35));
    EXPECT_FALSE(font.HasGlyph(32));
    EXPECT_FALSE(font.HasGlyph(36));
}

TEST(StrokeFont, PenUpAndEndFollowTheSemicolons)
{
    // The pen-up flag sits on the point before the semicolon: in the first case (4, 2) carries it
    // and (4, 4), which starts the next stroke, does not.
    struct Case {
        const char* line;
        std::vector<ReadPoint> points;
    } cases[] = {
        {"33 8;4,0 4,2; 4,4 4,18;", {{4, 0, false, false}, {4, 2, true, false}, {4, 4, false, false}, {4, 18, true, true}}},
        {"33 8;1,2 3,4", {{1, 2, false, false}, {3, 4, false, true}}},
        {"33 8;-1.5,2.25 0.5,-3", {{-1.5, 2.25, false, false}, {0.5, -3, false, true}}},
        // A ";" with no blank after it swallows the first point of the next stroke.
        {"33 8;1,1;2,2 3,3", {{1, 1, true, false}, {3, 3, false, true}}},
        // A character without points reads as the single point (0, 0).
        {"33 8", {{0, 0, false, true}}},
        {"33 8;", {{0, 0, false, true}}},
        // Trailing blanks are not read as one more point.
        {"33 8;1,2 3,4;  ", {{1, 2, false, false}, {3, 4, true, true}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        StrokeFont font(FontWithFirstLine(dir, c.line));
        ASSERT_TRUE(font.IsOpened()) << c.line;
        EXPECT_EQ(ReadCharacter(font, 33), c.points) << c.line;
    }
}

TEST(StrokeFont, ReadsOnlyTheLinesOfCodes33To127)
{
    TempDir dir;
    std::string text;
    for (int line = 1; line <= 100; ++line) text += "x " + std::to_string(line) + ";0,0 1,1\r\n";
    StrokeFont font(dir.Write("long.chr", text));
    ASSERT_TRUE(font.IsOpened());
    EXPECT_TRUE(font.Problems().empty());
    ASSERT_TRUE(font.SelectChar(127));
    EXPECT_EQ(font.GetAdvance(), 95);
    for (int code : {128, 200, -1}) EXPECT_FALSE(font.SelectChar(code)) << code;
    EXPECT_EQ(font.GetAdvance(), 95) << "a refused code keeps the selection";
}

TEST(StrokeFont, ShortFileOpensAndNamesTheMissingCodes)
{
    StrokeFont font(ShortFont);
    ASSERT_TRUE(font.IsOpened());
    ASSERT_EQ(font.Problems().size(), 1u);
    EXPECT_NE(font.Problems()[0].find("codes 36 to 127 have no character"), std::string::npos)
        << font.Problems()[0];
    EXPECT_EQ(ReadCharacter(font, 36), (std::vector<ReadPoint>{{0, 0, false, true}}));
}

TEST(StrokeFont, MalformedLinesAreNamedAndHaveNoGlyph)
{
    // A line without a glyph may still be readable: "33 8;1,1;2,2 3,3" is refused here, yet gives
    // two points in the pen-up test. A width of 0 is accepted, a negative one is not.
    struct Case {
        const char* line;
        bool glyph;
    } cases[] = {
        {"33 8;1,2 3,4;", true},  {"33 8;", true},          {"33 0;1,2", true},
        {"33 8;1,1;2,2 3,3", false}, {"33 abc;1,2", false}, {"33 8;1,2  3,4", false},
        {"33 8", false},          {"", false},              {"33 8;1,2 x,4", false},
        {"33 -2;1,2", false},     {"33;8 1,2", false},      {"33 8;1,2 3", false},
        {"33 8;1e9,2", false},    {"33 1e9;1,2", false},    {"33 8;1,nan", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        StrokeFont font(FontWithFirstLine(dir, c.line));
        ASSERT_TRUE(font.IsOpened()) << c.line;
        EXPECT_EQ(font.HasGlyph(33), c.glyph) << c.line;
        EXPECT_TRUE(font.HasGlyph(34));
        if (c.glyph) {
            EXPECT_TRUE(font.Problems().empty()) << c.line;
        } else {
            // Fatal, because the next line indexes the first problem.
            ASSERT_EQ(font.Problems().size(), 1u) << c.line;
            EXPECT_NE(font.Problems()[0].find("line 1 (code 33)"), std::string::npos) << font.Problems()[0];
        }
    }
}

// Whatever a line holds, reading its character ends: every point read uses up text.
TEST(StrokeFont, ReadingAnyLineEnds)
{
    const std::string alphabet = " ;,-.0123456789e";
    unsigned state = 12345;
    TempDir dir;
    std::string text;
    for (int code = StrokeFont::FirstCode; code <= StrokeFont::LastCode; ++code) {
        std::string line = std::to_string(code);
        for (int i = 0; i < 40; ++i) {
            // The fixed seed and the defined wrap-around of unsigned arithmetic give the same text
            // on every run; the higher bits are used because the low ones of such a generator
            // repeat quickly.
            state = state * 1103515245u + 12345u;
            line += alphabet[(state >> 16) % alphabet.size()];
        }
        text += line + "\n";
    }
    StrokeFont font(dir.Write("random.chr", text));
    // The limit is below the 100 points at which ReadCharacter gives up, so a character that never
    // ends fails here.
    for (int code = 0; code <= StrokeFont::LastCode; ++code)
        EXPECT_LE(ReadCharacter(font, code).size(), 42u) << "code " << code;
}

TEST(StrokeFont, UnreadableFilesDoNotOpen)
{
    TempDir dir;
    // The garbage text is given its length of 20 because it begins with a zero byte, at which a
    // plain C string would end and leave the file empty.
    const std::string cases[] = {
        (dir.Path() / "missing.chr").string(),
        dir.Write("empty.chr", ""),
        dir.Path().string(),
        dir.Write("garbage.chr", std::string("\x00\x01\xFF\xFE garbage\n;;;,,,\n", 20)),
    };
    for (const std::string& path : cases) {
        StrokeFont font(path);
        EXPECT_FALSE(font.IsOpened()) << path;
        ASSERT_EQ(font.Problems().size(), 1u) << path;
        EXPECT_NE(font.Problems()[0].find(path), std::string::npos) << font.Problems()[0];
        EXPECT_FALSE(font.HasGlyph(33));
        EXPECT_EQ(ReadCharacter(font, 33), (std::vector<ReadPoint>{{0, 0, false, true}}));
    }
}

TEST(StrokeFont, CloseKeepsTheCharactersAndOpenIsOnce)
{
    TempDir dir;
    StrokeFont font(ShortFont);
    font.Close();
    EXPECT_FALSE(font.IsOpened());
    ASSERT_TRUE(font.SelectChar(34));
    EXPECT_EQ(font.GetAdvance(), 16);
    ASSERT_TRUE(font.Open(ShortFont));
    // Returns true without reading the file: code 33 would otherwise have the width 99 instead of
    // 10.
    EXPECT_TRUE(font.Open(dir.Write("other.chr", "33 99;1,1")));
    ASSERT_TRUE(font.SelectChar(33));
    EXPECT_EQ(font.GetAdvance(), 10) << "an open font is not read again";
}
