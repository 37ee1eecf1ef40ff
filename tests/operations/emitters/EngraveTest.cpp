/*
 * Tests engraving from the font file to the finished G-code. Small fonts are written to a
 * temporary directory, an operation is built from a parameter record, and its text is compared
 * move by move, with one font unit equal to one job unit so that coordinates can be added up by
 * hand. Message boxes are captured by an answerer, because what is reported, and how often, is
 * part of the behaviour. The later tests cover validation, the job line and the fonts that come
 * with the program.
 */
#include "operations/base/Limits.h"
#include "operations/emitters/StrokeFont.h"
#include "operations/records/opEngrave.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

// A font with the given character lines (after the leading field); every other code of 33 to
// 127 is a blank glyph of width 0.
std::string FixtureFont(const TempDir& dir, const std::map<char, std::string>& glyphs)
{
    std::string text;
    // A line is written for every code, so this font never counts as incomplete; tests about
    // missing characters write a short font of their own.
    for (int code = StrokeFont::FirstCode; code <= StrokeFont::LastCode; ++code) {
        const auto it = glyphs.find(static_cast<char>(code));
        text += std::to_string(code) + " " + (it == glyphs.end() ? "0;" : it->second) + "\r\n";
    }
    return dir.Write("fixture.chr", text);
}

// "#" draws (4,0)-(4,2) and (4,4)-(4,18); the parentheses are single strokes.
const std::map<char, std::string> Glyphs = {
    {'#', "8;4,0 4,2; 4,4 4,18;"},
    {'(', "6;4,21 2,10 4,0"},
    {')', "6;2,21 4,10 2,0"},
    {'.', "3;1,0;"},  // one point that ends its stroke at once
    {'-', "5;1,1; 2,2 3,3"},
};

JobSetup Job()
{
    JobSetup j;
    j.Rapid = 1;
    j.Clear = 0.1;
    return j;
}

ToolRecord Tool()
{
    ToolRecord t;
    t.Feed = 10;
    t.Plunge = 5;
    return t;
}

EngraveParams Params(const std::string& font, const std::string& text)
{
    EngraveParams p;
    p.Xstart = 1;
    p.Ystart = 2;
    p.Height = 21;  // one font unit is one job unit
    p.Text = text;
    p.Ztop = 0;
    p.Zdepth = -0.1;
    p.FontFile = font;
    return p;
}

// Generates without validating first, so that empty texts and missing fonts reach the emitter.
// Each call builds a new operation, which means that anything remembered between calls is kept
// outside it.
std::string Engrave(const EngraveParams& p, const JobSetup& job = Job())
{
    opEngrave op(p);
    ToolRecord tool = Tool();
    op.GenerateGCode(job, tool);
    return op.GetGcodeText();
}

// The G-code of "#" with its first point at (x, y) after the lift from an unknown height.
const std::string Hash =
    "G00 Z0.1000 \r\nX5.0000 Y2.0000 \r\nG01 Z-0.1000 F5.00 \r\nY4.0000 F10.00 \r\n"
    "G00 Z0.1000 \r\nY6.0000 \r\nG01 Z-0.1000 F5.00 \r\nY20.0000 F10.00 \r\nG00 Z0.1000 \r\n";

}  // namespace

TEST(Engrave, GlyphStrokesAreCutWithPenLiftsBetweenThem)
{
    TempDir dir;
    MessageBoxAnswerer boxes;
    // The last stroke has already lifted the pen to the clearance of 0.1 with a G00, so the final
    // rapid to 1 needs only its Z word.
    EXPECT_EQ(Engrave(Params(FixtureFont(dir, Glyphs), "#")), Hash + "Z1.0000 \r\n");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(Engrave, SpaceAdvancesHalfTheHeightWhateverTheFont)
{
    TempDir dir;
    EngraveParams p = Params(FixtureFont(dir, Glyphs), "# #");
    // The second "#" starts after the first one's width 8 and the space's 10.5.
    EXPECT_EQ(Engrave(p), Hash +
                              "X23.5000 Y2.0000 \r\nG01 Z-0.1000 F5.00 \r\nY4.0000 F10.00 \r\n"
                              "G00 Z0.1000 \r\nY6.0000 \r\nG01 Z-0.1000 F5.00 \r\nY20.0000 F10.00 \r\n"
                              "G00 Z0.1000 \r\nZ1.0000 \r\n");
    // A lone space draws nothing, so there is no lift to the clearance plane, and the final rapid
    // has to bring its own G00.
    p.Text = " ";
    EXPECT_EQ(Engrave(p), "G00 Z1.0000 \r\n");
}

TEST(Engrave, RotationTurnsEveryPointAboutTheStart)
{
    TempDir dir;
    EngraveParams p = Params(FixtureFont(dir, Glyphs), "(");
    // For the first point, the offset (4, 21) from the start becomes (-21, 4), which gives X -20
    // and Y 6.
    p.RotAngle = 90;
    // (5,23) (3,12) (5,2) turned a quarter counter-clockwise about (1,2).
    EXPECT_EQ(Engrave(p), "(Rotated around X,Y orign by 90.0000 degrees)\r\n"
                          "G00 Z0.1000 \r\nX-20.0000 Y6.0000 \r\nG01 Z-0.1000 F5.00 \r\n"
                          "X-9.0000 Y4.0000 F10.00 \r\nX1.0000 Y6.0000 \r\nG00 Z0.1000 \r\nZ1.0000 \r\n");
}

// A parenthesis inside a G-code comment would end it early, so the header shows brackets instead.
// Only the comment is changed: the characters are still engraved as typed.
TEST(Engrave, CommentsListTheSettingsWithTheTextMadeSafe)
{
    TempDir dir;
    JobSetup job = Job();
    job.UseGcodeComments = true;
    const std::string gcode = Engrave(Params(FixtureFont(dir, Glyphs), "(#)"), job);
    const std::string head =
        "(***Engrave***)\r\n"
        "(Xstart: 1.0000  Ystart: 2.0000  Height: 21.0000  )\r\n"
        "(Text: [#] )\r\n"
        "(Depth: -0.1000  Ztop: 0.0000 )\r\n";
    ASSERT_TRUE(gcode.starts_with(head)) << gcode;
    // Every character is cut, the parentheses included: one pen-down for each of the four strokes.
    size_t plunges = 0;
    // Counting the plunge feed works because each of these strokes is then cut at F10.00, so the
    // next plunge has to state F5.00 again. Strokes of a single point would be missed.
    for (size_t at = gcode.find("F5.00"); at != std::string::npos; at = gcode.find("F5.00", at + 1)) ++plunges;
    EXPECT_EQ(plunges, 4u);
    EXPECT_NE(gcode.find("X17.0000 Y23.0000 "), std::string::npos) << "\")\" at 1 + 6 + 8";

    MessageBoxAnswerer boxes;  // the missing font is reported
    EngraveParams p = Params("/no/such (dir)/f.chr", "");
    // Without its font the operation writes comments only, not even the final rapid. The
    // parentheses in the path are replaced in the same way as those in the text.
    EXPECT_EQ(Engrave(p, job), "(***Engrave***)\r\n"
                               "(Xstart: 1.0000  Ystart: 2.0000  Height: 21.0000  )\r\n"
                               "(Text:  )\r\n"
                               "(Depth: -0.1000  Ztop: 0.0000 )\r\n"
                               "( /no/such [dir]/f.chr was not able to open)\r\n");
}

// Three separate operations share one report, so which font was reported is remembered beyond a
// single operation. The G-code comment is repeated in every text all the same.
TEST(Engrave, AFontThatCannotBeOpenedIsReportedOnceForEveryEngravingThatUsesIt)
{
    TempDir dir;
    MessageBoxAnswerer boxes;
    const std::string missing = (dir.Path() / "gone.chr").string();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Engrave(Params(missing, "#")), "( " + missing + " was not able to open)\r\n");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Engrave Text");
    EXPECT_EQ(boxes.Shown()[0].message, "The font \"" + missing + "\" could not be opened: the text is not engraved");

    Engrave(Params((dir.Path() / "other.chr").string(), "#"));
    EXPECT_EQ(boxes.Shown().size(), 2u) << "another font is news";
}

// The reason is recorded by generating, hidden while the operation is disabled, and cleared by a
// later run that does cut, so one operation is kept through all the steps.
TEST(Engrave, AnEngravingWithoutItsFontSaysWhyItCutsNothingUntilItCutsAgain)
{
    TempDir dir;
    MessageBoxAnswerer boxes;
    EngraveParams p = Params((dir.Path() / "gone.chr").string(), "#");
    opEngrave op(p);
    ToolRecord tool = Tool();
    op.GenerateGCode(Job(), tool);
    EXPECT_EQ(op.NothingCutReason(), "The font \"" + p.FontFile + "\" could not be opened: the text is not engraved");
    op.SetEnabled(false);
    EXPECT_EQ(op.NothingCutReason(), "") << "a disabled row is grey, not a fault";
    op.SetEnabled(true);
    // GetData gives access to the operation's own record, so the new font takes effect at the next
    // generation without building another operation.
    static_cast<EngraveParams*>(op.GetData())->FontFile = FixtureFont(dir, Glyphs);
    op.GenerateGCode(Job(), tool);
    EXPECT_EQ(op.NothingCutReason(), "");
}

TEST(Engrave, EmptyTextWritesOnlyTheFinalRapid)
{
    TempDir dir;
    EXPECT_EQ(Engrave(Params(FixtureFont(dir, Glyphs), "")), "G00 Z1.0000 \r\n");
}

TEST(Engrave, SinglePointStrokesAndBlankGlyphs)
{
    // The feed shows which strokes are single points: no cut at F10.00 comes between the plunges,
    // so the second and third leave out F5.00. The "-" starts at 1 + 3 + 0 = 4, which puts its
    // first point (1, 1) at X 5, Y 3.
    TempDir dir;
    // "." is one point: a plunge there. "-" has a first stroke of one point: the pen lifts after
    // it instead of drawing it to the second. "A" is blank: it advances by its width 0.
    EXPECT_EQ(Engrave(Params(FixtureFont(dir, Glyphs), ".A-")),
              "G00 Z0.1000 \r\nX2.0000 Y2.0000 \r\nG01 Z-0.1000 F5.00 \r\nG00 Z0.1000 \r\n"
              "X5.0000 Y3.0000 \r\nG01 Z-0.1000 \r\nG00 Z0.1000 \r\nX6.0000 Y4.0000 \r\n"
              "G01 Z-0.1000 \r\nX7.0000 Y5.0000 F10.00 \r\nG00 Z0.1000 \r\nZ1.0000 \r\n");
}

TEST(Engrave, CharactersTheFontLacksAreSkippedAndReportedOnce)
{
    TempDir dir;
    MessageBoxAnswerer boxes;
    // "é" is not ASCII, a tab has no line, "$" is missing from a short font.
    const std::string font = dir.Write("short.chr", "33 4;1,1 2,2\n34 4;1,1 2,2\n35 8;4,0 4,2; 4,4 4,18;\n");
    // The two bytes of "é" count as one character, and its second appearance is not listed again.
    // Skipped characters take no room either: "#" still starts at X 1, which is why the text
    // equals Hash.
    const std::string gcode = Engrave(Params(font, "\xC3\xA9#\t$\xC3\xA9"));
    EXPECT_EQ(gcode, Hash + "Z1.0000 \r\n") << "no plunge for a missing character";
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Incomplete font");
    EXPECT_EQ(boxes.Shown()[0].message, "Font does not contain \xC3\xA9\t$");
}

TEST(Engrave, ValidationRunsTheEngravingWithoutABoxAndRefusesATextOfTooManyLines)
{
    TempDir dir;
    MessageBoxAnswerer boxes;
    const std::string font = dir.Write("short.chr", "33 4;1,1 2,2\n34 4;1,1 2,2\n35 8;4,0 4,2; 4,4 4,18;\n");
    const JobSetup job = Job();
    const ToolRecord tool = Tool();
    // A character the font lacks is no reason to refuse the engraving; it is only reported when
    // the text is really generated.
    EXPECT_EQ(opEngrave(Params(font, "#$")).Validate(job, &tool), "");
    EXPECT_TRUE(boxes.Shown().empty()) << "the trial run of validation shows nothing";
    // Every "#" takes eight lines or more: 200,000 of them are more than one operation may write.
    opEngrave tooLong(Params(font, std::string(200000, '#')));
    EXPECT_EQ(tooLong.Validate(job, &tool), kTooManyLines);
    ToolRecord current = tool;
    // Generated in spite of the refusal, the text ends up empty instead of stopping in the middle
    // of a character.
    tooLong.GenerateGCode(job, current);
    EXPECT_EQ(tooLong.GetGcodeText(), "");
}

TEST(Engrave, ValidationNamesAFontThatCannotBeOpenedInItsResultAndShowsNoBox)
{
    TempDir dir;
    MessageBoxAnswerer boxes;
    const JobSetup job = Job();
    const ToolRecord tool = Tool();
    const std::string missing = (dir.Path() / "missing.chr").string();
    // This file can be opened but holds nothing, so it has to be told apart from one that is not
    // there.
    const std::string empty = dir.Write("empty.chr", "");
    const struct {
        std::string font;
        std::string reason;
    } cases[] = {
        {missing, "Cannot find font file \"" + missing + "\": Cannot open the font file"},
        {empty, "Cannot find font file \"" + empty + "\": The font file \"" + empty + "\" is empty"},
    };
    for (const auto& c : cases) {
        // Only the start is compared, so whatever may follow the reason is left open.
        const std::string message = opEngrave(Params(c.font, "#")).Validate(job, &tool);
        EXPECT_TRUE(message.starts_with(c.reason)) << message;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// The earlier rows carry several faults at once, and the message shows which check comes first.
// The first row has its top at 2, above the rapid height of 1, and also a depth above the top and
// a bad text, yet only the rapid height is named.
TEST(Engrave, ValidationRefusesInOrder)
{
    struct Case {
        double ztop, zdepth, height;
        const char* font;
        const char* text;
        const char* message;
    } cases[] = {
        {2, 3, 0, "", "a|b", "Rapid height is below top of work"},
        // At the rapid height the top leaves no room for the clearance plane under it.
        {1, 0, 0, "", "a|b", "Rapid Height must be above the Clearance Height"},
        {0.5, 1, 0, "", "a|b", "Zdepth is below top of work"},
        {0.5, 0.5, 0, "", "a|b", "Cannot find font file"},
        {0, -1, 0, "f.chr", "a|b", "Height must be larger than Zero"},
        {0, -1, -2, "f.chr", "", "Height must be larger than Zero"},
        {0, -1, 1, "f.chr", "a|b", "Text fields cannot contain the character |"},
        {0, -1, 1, "f|.chr", "ab", "Text fields cannot contain the character |"},
    };
    for (const Case& c : cases) {
        EngraveParams p = Params(c.font, c.text);
        p.Ztop = c.ztop;
        p.Zdepth = c.zdepth;
        p.Height = c.height;
        opEngrave op(p);
        // No tool is passed, so these messages have to come from the record and the job alone.
        EXPECT_EQ(op.Validate(Job(), nullptr), c.message) << c.message;
        // A disabled operation is accepted whatever its values, so an unfinished row does not hold
        // up the job.
        op.SetEnabled(false);
        EXPECT_EQ(op.Validate(Job(), nullptr), "");
    }
}

TEST(Engrave, JobLineRoundTrip)
{
    EngraveParams p = Params("/fonts/default.chr", "Line 1\r\nLine 2");
    // A fifth decimal that the job line cannot keep: it is written as -45.0000 and reads back as
    // exactly -45, so saving again gives the same line.
    p.RotAngle = -45.00004;
    opEngrave op(p);
    const std::string line = "ENGRAVE|1.0000|2.0000|21.0000|Line 1~`Line 2|0.0000|-0.1000|/fonts/default.chr|-45.0000";
    EXPECT_EQ(op.GetJobLine(), line);
    auto back = CreateOperationFromJobLine("9|0|" + line);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Type(), opEngrave::kType);
    EXPECT_FALSE(back->IsEnabled());
    const auto& r = *static_cast<EngraveParams*>(back->GetData());
    EXPECT_EQ(r.Text, p.Text);
    EXPECT_EQ(r.FontFile, p.FontFile);
    EXPECT_EQ(r.RotAngle, -45);
    EXPECT_EQ(r.Height, 21);
    EXPECT_EQ(back->GetJobLine(), line);
    // The cut removes "ENGRAVE|", eight characters, leaving the fields under another operation's
    // name. A type number and a name that disagree give no operation at all.
    EXPECT_EQ(CreateOperationFromJobLine("9|1|CIRCLE|" + line.substr(8)), nullptr);
}

// Every font the program ships is complete, and its default font engraves every printable
// ASCII character without a report.
TEST(Engrave, ShippedFontsCoverEveryPrintableCharacter)
{
    const std::filesystem::path fonts = DEVIZEV_RESOURCES_DIR "/Fonts";
    // Asserted, because iterating over a directory that does not exist throws.
    ASSERT_TRUE(std::filesystem::exists(fonts / "default.chr"));
    for (const auto& entry : std::filesystem::directory_iterator(fonts)) {
        StrokeFont font(entry.path().string());
        ASSERT_TRUE(font.IsOpened()) << entry.path();
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(font.Problems().empty()) << entry.path() << ": " << font.Problems().front();
        // Runs to code 127, one past "~", the last character engraved below.
        for (int code = StrokeFont::FirstCode; code <= StrokeFont::LastCode; ++code)
            EXPECT_TRUE(font.HasGlyph(code)) << entry.path() << " code " << code;
    }
    std::string printable;
    for (char c = ' '; c <= '~'; ++c) printable += c;
    MessageBoxAnswerer boxes;
    const std::string gcode = Engrave(Params((fonts / "default.chr").string(), printable));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(gcode.ends_with("G00 Z0.1000 \r\nZ1.0000 \r\n"));
    size_t plunges = 0;
    // The pen is lifted to 0.1 after each stroke, so every plunge has to state its depth again and
    // can be counted by it.
    for (size_t at = gcode.find("Z-0.1000"); at != std::string::npos; at = gcode.find("Z-0.1000", at + 1)) ++plunges;
    EXPECT_GE(plunges, printable.size() - 1) << "at least one stroke for every character but the space";
}
