/*
 * Drives the LineHoles dialog over a HoleLineParams record and checks what it shows, what it
 * stores and what it turns down. Run shows the dialog on the caller's record, and the lambda plays
 * the user: it types, chooses and ends with OK or Cancel. The sketch test builds a dialog itself
 * and gives it data with SetData before comparing BuildSketch. The angle crosses a unit boundary
 * on the way in and out: radians in the record, degrees in the field.
 */
#include "dialogs/holes_tools/HoleSketches.h"
#include "dialogs/holes_tools/LineHoles.h"
#include "tests/dialogs/holes_tools_gui/HoleDialogFixture.h"

#include <numbers>

namespace {

HoleLineParams HoleLine()
{
    HoleLineParams l;
    l.Xstart = 0.5;
    l.Ystart = -1;
    l.Num = 4;
    l.Inc = 0.75;
    l.Angle = std::numbers::pi / 4;
    l.Depth = -0.3;
    l.Peck = 0.1;
    l.Type = kHoleDrill;
    l.HoleDia = 0;
    l.Ztop = 0;
    return l;
}

using LineHolesDialog = HoleDialogTest<LineHoles, opHoleLine>;

TEST_F(LineHolesDialog, ShowsTheDirectionInDegreesAndStoresItInRadians)
{
    HoleLineParams record = HoleLine();
    // Pi / 4 cut to six decimals is about 44.99999 degrees, which the four decimals of the field
    // round to 45.0000.
    record.Angle = 0.785398;
    const int result = Run(record, [](LineHoles& d) {
        EXPECT_EQ(d.GetTitle(), "Line of Holes");
        EXPECT_EQ(d.angleText->GetValue(), "45.0000");
        EXPECT_EQ(d.numberText->GetValue(), "4");
        Type(d.angleText, "135");
        Type(d.numberText, "7");
        Type(d.incrementText, "1.25");
        Type(d.xText, "2");
        Type(d.yText, "3");
        Choose(d.cycleRadio, kHolePeck);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // 135 degrees come back through a conversion to radians, hence the comparison with a few units
    // of rounding allowed; the other values are compared exactly.
    EXPECT_DOUBLE_EQ(record.Angle, 3 * std::numbers::pi / 4);
    EXPECT_EQ(record.Num, 7);
    EXPECT_EQ(record.Inc, 1.25);
    EXPECT_EQ(record.Xstart, 2);
    EXPECT_EQ(record.Ystart, 3);
    EXPECT_EQ(record.Type, kHolePeck);
}

TEST_F(LineHolesDialog, AnAngleThatIsOnlyShownDoesNotDriftThroughTheDialog)
{
    HoleLineParams record = HoleLine();
    for (int pass = 0; pass < 5; ++pass)
        ASSERT_EQ(Run(record, [](LineHoles& d) { Press(d, wxID_OK); }), wxID_OK);
    // Half of the last decimal shown, 0.00005 degrees, is about 8.7e-7 radians, so the tolerance
    // leaves room for one rounding of the display but not for a sizeable error added on each of
    // the five passes.
    EXPECT_NEAR(record.Angle, std::numbers::pi / 4, 1e-6);
}

TEST_F(LineHolesDialog, TheSketchFollowsTheCountAndTheAngleTyped)
{
    HoleLineParams record = HoleLine();
    LineHoles dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(dialog.BuildSketch().Shapes(), HoleSketches::Line(4, 45).Shapes());
    // The sketch takes the count as typed, so 2.5 is drawn although OK accepts whole numbers only.
    Type(dialog.numberText, "2.5");
    Type(dialog.angleText, "120");
    EXPECT_EQ(dialog.BuildSketch().Shapes(), HoleSketches::Line(2.5, 120).Shapes());
}

TEST_F(LineHolesDialog, RefusesWhatTheLineRefusesAndCancelKeepsTheRecord)
{
    ExpectRefused(HoleLine(), [](LineHoles& d) { Type(d.numberText, "0"); }, "Must have more than 1 hole");
    ExpectRefused(HoleLine(), [](LineHoles& d) { Type(d.numberText, "two"); }, "Number of Holes must be a whole number");
    ExpectRefused(HoleLine(), [](LineHoles& d) { Type(d.zDepthText, "0.25"); }, "Ztop of work below Depth of hole");
    ExpectRefused(
        HoleLine(),
        [](LineHoles& d) {
            // The last hole lies 49999 * 100 = 4,999,900 from the start along the line, so the
            // count and the increment are refused for the positions they give together.
            Type(d.numberText, "50000");
            Type(d.incrementText, "100");
        },
        "Hole positions out of range");
    HoleLineParams record = HoleLine();
    EXPECT_EQ(Run(record,
                  [](LineHoles& d) {
                      Type(d.angleText, "10");
                      Choose(d.cycleRadio, kHoleHandDrill);
                      Press(d, wxID_CANCEL);
                  }),
              wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(HoleLine()));
}

}  // namespace
