/*
 * Checks how a tool record is stored in a job line, validated and turned into the G-code of a tool
 * change. EndMill() and Tap() supply one sound record for each kind, because a tap is checked by
 * other rules and writes far less G-code. The description gets the closest attention, as free text
 * has to survive the job line's separators, a fixed-size buffer and the G-code comment syntax.
 * Unlike a strategy, a generated tool leaves the current tool as it was.
 */
#include "operations/records/opTool.h"
#include "tests/operations/records/OperationTest.h"
#include "tests/support/CaseName.h"

#include <cstring>

namespace {

// Sets the milling data to values that pass validation and leaves the tap fields at their
// defaults. Mist also stays off, so only M8 is expected for coolant.
ToolRecord EndMill()
{
    ToolRecord t;
    t.ToolNum = 3;
    t.ToolDia = 0.25;
    t.UserDia = 6.35;
    t.ToolUnits = 1;
    t.Flutes = 4;
    t.Type = 2;
    t.SFM = 200;
    t.ChipLoad = 0.001;
    t.Speed = 3000;
    t.Feed = 10;
    t.Plunge = 5;
    t.Flood = 1;
    t.RampAngle = 3;
    std::strcpy(t.Description, "1/4 END MILL");
    return t;
}

// ToolType 1 is what selects the tap rules. The milling fields are left unset, which validation
// accepts for a tap.
ToolRecord Tap()
{
    ToolRecord t;
    t.ToolType = 1;
    t.ToolNum = 7;
    t.TapPitch = 0.05;
    t.TapRPM = 500;
    t.TapRetRPM = 800;
    return t;
}

class ToolChange : public OperationTest {
protected:
    std::string Generate(const ToolRecord& t)
    {
        opTool op(t);
        return OperationTest::Generate(op);
    }
    // Puts the text in the description's place, the sixteenth field after the keyword, and returns
    // what the record holds after reading. The line ends after the first tap field, so it also
    // relies on the remaining six being optional.
    static std::string Description(const std::string& line)
    {
        auto op = CreateOperationFromJobLine("2|1|TOOL|0|3|0.25|0|0|0|0|0|0|0|0|0|0|0|0|" + line + "|0");
        return static_cast<ToolRecord*>(op->GetData())->Description;
    }
};

TEST(ToolJobLine, RoundTripKeepsEveryField)
{
    ToolRecord t = EndMill();
    t.TapHand = 1;
    t.TapHolder = 1;
    t.TapPitch = 0.05;
    t.TapRPM = 500;
    t.TapDwell = 0.5;
    t.TapReps = 2;
    t.TapRetRPM = 800;
    // The description stands in the middle, between the ramp angle and the tap fields, so a bar
    // inside it would shift the fields behind it.
    const std::string line = "TOOL|0|3|0.2500|6.3500|1|4|2|200.0000|0.0010|3000.0000|10.0000|5.0000|1|0|3.0000|"
                             "1/4 END MILL|1|1|0.0500|500.0000|0.5000|2.0000|800.0000";
    auto back = ExpectJobLineRoundTrip(opTool(t), line);
    // Stops the test here, since the next line would dereference a null pointer.
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(static_cast<ToolRecord*>(back->GetData())->Description, "1/4 END MILL");
}

TEST_F(ToolChange, DescriptionIsUtf8BothWaysAndCutOnACharacter)
{
    // The literal is split before the 6 because a hex escape would otherwise take that digit as
    // part of itself.
    EXPECT_EQ(Description("Fr\xC3\xA4ser \xC3\x98" "6"), "Fr\xC3\xA4ser \xC3\x98" "6");  // UTF-8 kept
    // A lone E4 byte is not valid UTF-8, so it is read as 8-bit text and becomes the two bytes C3
    // A4.
    EXPECT_EQ(Description("Fr\xE4ser"), "Fr\xC3\xA4ser");                              // old 8-bit text
    // At most 63 bytes are kept.
    EXPECT_EQ(Description(std::string(70, 'x')), std::string(63, 'x'));
    // 62 bytes and a two-byte character: the character does not fit and is left out whole.
    EXPECT_EQ(Description(std::string(62, 'a') + "\xC3\xA9"), std::string(62, 'a'));
    // 61 bytes and a two-byte character make exactly 63, so nothing is cut.
    EXPECT_EQ(Description(std::string(61, 'a') + "\xC3\xA9"), std::string(61, 'a') + "\xC3\xA9");
    EXPECT_EQ(Description(""), "");

    ToolRecord t = EndMill();
    // A line break would split the record, so the pair is written as two ordinary characters and
    // turned back on reading.
    std::strcpy(t.Description, "two\r\nlines");
    opTool op(t);
    EXPECT_NE(op.GetJobLine().find("|two~`lines|"), std::string::npos);
    // GetJobLine starts at the keyword, so the two leading fields must be added before the line
    // can be read.
    auto back = CreateOperationFromJobLine("2|1|" + op.GetJobLine());
    EXPECT_STREQ(static_cast<ToolRecord*>(back->GetData())->Description, "two\r\nlines");
}

using ToolCheckCase = ::CheckCase<ToolRecord>;

class ToolValidation : public ToolChange, public testing::WithParamInterface<ToolCheckCase> {};

// Validates with a null current tool, so the checks must rely on the tool's own record. The second
// record exists only because the change functions take two.
TEST_P(ToolValidation, FirstFailingCheckWins)
{
    const auto& c = GetParam();
    ToolRecord t = EndMill();
    ToolRecord unused;
    c.change(t, unused);
    EXPECT_EQ(opTool(t).Validate(job, nullptr), c.message) << c.name;
}

// The maxima themselves are allowed: 10000, 100 and 50 pass, while a tap retract speed of 10001 is
// refused. Rows with two bad fields fix the order: diameter before surface speed, speed before
// feed, feed before plunge, and tap speed before its retract speed. A tap with a chip load of
// 0.00005 passes, though a mill with it fails.
INSTANTIATE_TEST_SUITE_P(
    Checks, ToolValidation,
    testing::Values(
        ToolCheckCase{"sound mill", [](ToolRecord&, ToolRecord&) {}, ""},
        ToolCheckCase{"diameter", [](ToolRecord& t, ToolRecord&) { t.ToolDia = 0.0009; },
                  "Tool Diameter must be larger than .001"},
        ToolCheckCase{"diameter first", [](ToolRecord& t, ToolRecord&) { t.ToolDia = 0, t.SFM = 0; },
                  "Tool Diameter must be larger than .001"},
        ToolCheckCase{"surface speed", [](ToolRecord& t, ToolRecord&) { t.SFM = 0.5; },
                  "Surface Feet per Minute must be larger than 1"},
        ToolCheckCase{"chip load", [](ToolRecord& t, ToolRecord&) { t.ChipLoad = 0.00005; },
                  "Chip Load must be larger than .0001"},
        ToolCheckCase{"spindle", [](ToolRecord& t, ToolRecord&) { t.Speed = 9; }, "Spiindle speed must be greater than 10"},
        ToolCheckCase{"feed", [](ToolRecord& t, ToolRecord&) { t.Feed = 0.0005; }, "Feed must be greater than .001"},
        ToolCheckCase{"plunge", [](ToolRecord& t, ToolRecord&) { t.Plunge = 0.005; }, "Plunge must be greater than .01"},
        ToolCheckCase{"speed maximum", [](ToolRecord& t, ToolRecord&) { t.Speed = 20000, t.Feed = 200; },
                  "Requested speed greater than Machine maximum"},
        ToolCheckCase{"feed maximum", [](ToolRecord& t, ToolRecord&) { t.Feed = 200, t.Plunge = 60; },
                  "Requested feed greater than Machine maximum"},
        ToolCheckCase{"plunge maximum", [](ToolRecord& t, ToolRecord&) { t.Plunge = 60; },
                  "Requested Plunge greater than Machine maximum"},
        ToolCheckCase{"at the maxima", [](ToolRecord& t, ToolRecord&) { t.Speed = 10000, t.Feed = 100, t.Plunge = 50; },
                  ""},
        ToolCheckCase{"bar in the description", [](ToolRecord& t, ToolRecord&) { std::strcpy(t.Description, "a|b"); },
                  kBarInTextMessage.data()},
        ToolCheckCase{"tap without cutting data", [](ToolRecord& t, ToolRecord&) { t = Tap(), t.ChipLoad = 0.00005; }, ""},
        ToolCheckCase{"tap speed", [](ToolRecord& t, ToolRecord&) { t = Tap(), t.TapRPM = 20000, t.TapRetRPM = 20000; },
                  "Requested speed greater than Machine maximum"},
        ToolCheckCase{"tap retract speed", [](ToolRecord& t, ToolRecord&) { t = Tap(), t.TapRetRPM = 10001; },
                  "Requested retract speed greater than Machine maximum"}),
    CaseName<ToolCheckCase>);

TEST_F(ToolChange, DisabledToolValidatesEmpty)
{
    ToolRecord t = EndMill();
    // A diameter of 0 would be refused if the tool were enabled.
    t.ToolDia = 0;
    opTool op(t);
    op.SetEnabled(false);
    EXPECT_EQ(op.Validate(job, nullptr), "");
}

TEST_F(ToolChange, MillToolWithComments)
{
    job.UseGcodeComments = true;
    // The tool number is padded to 03 in the comment but not in the T and H words. The spindle
    // starts after the length offset is applied, and coolant comes last.
    EXPECT_EQ(Generate(EndMill()),
              "(***New Tool Selected***)\r\n(ToolNum: 03  Diameter: 0.2500  )\r\n"
              "(Feed: 10.0000  SFM: 200.0000  Plunge: 5.0000  ChipLoad: 0.0010  )\r\n"
              "M06 T3 (1/4 END MILL)\r\nG43 H3\r\nM03 S3000\r\nM8\r\n");
}

TEST_F(ToolChange, MillToolWithoutComments)
{
    ToolRecord t = EndMill();
    t.Mist = 1;
    t.Speed = 2999.7;
    // A closing parenthesis would end the G-code comment early, so parentheses become square
    // brackets. CR and LF become a blank each, which gives the two blanks; otherwise M30, the end
    // of program, would stand on a line of its own.
    std::strcpy(t.Description, "Mill (6mm)\r\nM30");
    // Flood comes before mist here, the reverse of the order a strategy uses.
    EXPECT_EQ(Generate(t), "M06 T3 (Mill [6mm]  M30)\r\nG43 H3\r\nM03 S3000\r\nM8\r\nM7\r\n");
    t.Flood = t.Mist = 0;
    EXPECT_EQ(Generate(t), "M06 T3 (Mill [6mm]  M30)\r\nG43 H3\r\nM03 S3000\r\n");  // and no M9
}

TEST_F(ToolChange, TapWritesOnlyItsSpindleAndCoolant)
{
    ToolRecord t = Tap();
    // The spindle takes TapRPM, 500, and not the retract speed of 800. There is no M06 or G43 for
    // a tap.
    EXPECT_EQ(Generate(t), "M03 S500\r\n");
    t.Mist = 1;
    job.UseGcodeComments = true;
    EXPECT_EQ(Generate(t),
              "(***New Tool Selected***)\r\n(**Tap** Right Hand  Rigid Holder)\r\n(Tap Selected: Pitch0.0500 )\r\n"
              "M03 S500\r\nM7\r\n");
    t.TapHand = 1;
    t.TapHolder = 1;
    // Skips the first comment line, 25 characters and its line break, and compares the 37
    // characters of the second.
    EXPECT_EQ(Generate(t).substr(27, 37), "(**Tap** Left Hand Floating holder)\r\n");
}

TEST_F(ToolChange, GenerationLeavesTheCurrentToolAlone)
{
    // A copy is needed, as a reference would follow any change and the comparison could not fail.
    // The end mill's feed of 10 and diameter of 0.25 differ from the fixture's 9 and 1.
    const ToolRecord before = tool;
    Generate(EndMill());
    EXPECT_EQ(tool.Feed, before.Feed);
    EXPECT_EQ(tool.ToolDia, before.ToolDia);
}

}  // namespace
