/*
 * Exercises the RectHoles dialog on a HoleRectangleParams record: a full set of entries accepted
 * with OK, a cancelled edit, the sketch, and the entries it refuses. Each test starts from
 * Array(), and a fresh Array() also serves as the expected value where the record must stay
 * unchanged. Records are compared through Line, which covers many fields in one check. Refusals
 * are a table of cases, each an action on the dialog with the message it must bring up.
 */
#include "dialogs/holes_tools/HoleSketches.h"
#include "dialogs/holes_tools/RectHoles.h"
#include "tests/dialogs/holes_tools_gui/HoleDialogFixture.h"

namespace {

HoleRectangleParams Array()
{
    HoleRectangleParams r;
    r.Xstart = 1;
    r.Ystart = 1;
    r.Length = 4;
    r.Width = 2;
    r.NumLength = 4;
    r.NumWidth = 3;
    r.Orign = 3;
    r.Pattern = 0;
    r.Depth = -0.25;
    r.Peck = 0.05;
    r.Type = kHoleDrill;
    r.HoleDia = 0;
    r.Ztop = 0;
    r.RotAngle = 0;
    return r;
}

using RectHolesDialog = HoleDialogTest<RectHoles, opHoleRectangle>;

TEST_F(RectHolesDialog, OkWritesAllFourteenValues)
{
    // Each value entered below differs from the one in Array(), so a field that OK fails to write
    // shows up in the comparison.
    HoleRectangleParams record = Array();
    const int result = Run(record, [](RectHoles& d) {
        EXPECT_EQ(d.GetTitle(), "Rectangle of Holes");
        EXPECT_EQ(d.cycleRadio->GetString(kHoleHandDrill), "Hand drill");
        Type(d.xText, "-1");
        Type(d.yText, "-2");
        Type(d.lengthText, "6");
        Type(d.widthText, "3");
        Type(d.numberInLengthText, "5");
        Type(d.numberInWidthText, "2");
        Type(d.rotateAngleText, "30");
        Choose(d.referenceRadio, 4);
        Choose(d.patternRadio, 1);
        Type(d.zTopText, "0.05");
        Type(d.zDepthText, "-0.5");
        Type(d.zStepText, "0.1");
        Choose(d.cycleRadio, kHoleMilled);
        Type(d.holeDiameterText, "0.375");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(boxes.Shown().empty());
    // The values are positional, in the order of the record and not of the typing: the depth,
    // peck, cycle and hole diameter come before the top of the work, 0.05, and the rotation, 30,
    // is last.
    const HoleRectangleParams expected{-1, -2, 6, 3, 5, 2, 4, 1, -0.5, 0.1, kHoleMilled, 0.375, 0.05, 30};
    EXPECT_EQ(Line(record), Line(expected));
}

TEST_F(RectHolesDialog, CancelLeavesTheReferencePointAndPatternAsTheyWere)
{
    HoleRectangleParams record = Array();
    EXPECT_EQ(Run(record,
                  [](RectHoles& d) {
                      Choose(d.referenceRadio, 2);
                      Choose(d.patternRadio, 1);
                      Choose(d.cycleRadio, kHolePeck);
                      Press(d, wxID_CANCEL);
                  }),
              wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(Array()));
}

TEST_F(RectHolesDialog, TheSketchFollowsSizesCountsReferenceAndPattern)
{
    HoleRectangleParams record = Array();
    RectHoles dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    // The braces hold length, width, the two counts, the reference point and the pattern. The
    // second comparison keeps the counts 4 and 3, which are not typed over.
    EXPECT_EQ(dialog.BuildSketch().Shapes(), HoleSketches::Rectangle({4, 2, 4, 3, 3, 0}).Shapes());
    Type(dialog.lengthText, "2");
    Type(dialog.widthText, "4");
    Choose(dialog.referenceRadio, 2);
    Choose(dialog.patternRadio, 1);
    Type(dialog.rotateAngleText, "45");  // the sketch is never rotated
    EXPECT_EQ(dialog.BuildSketch().Shapes(), HoleSketches::Rectangle({2, 4, 4, 3, 2, 1}).Shapes());
}

TEST_F(RectHolesDialog, RefusesWhatTheArrayRefuses)
{
    // The name goes into the trace, so a failure in the shared loop tells which case it came from.
    struct Case {
        const char* name;
        std::function<void(RectHoles&)> enter;
        const char* message;
    };
    const Case cases[] = {
        {"one hole in length", [](RectHoles& d) { Type(d.numberInLengthText, "1"); }, "Must have more than 1 hole in Length"},
        {"one hole in width", [](RectHoles& d) { Type(d.numberInWidthText, "1"); }, "Must have more than 1 hole in Width"},
        {"a count with letters", [](RectHoles& d) { Type(d.numberInWidthText, "3x"); },
         "Number in Width must be a whole number"},
        {"depth above the top", [](RectHoles& d) { Type(d.zDepthText, "0.1"); }, "Ztop of work below Depth of hole"},
        {"more holes than a pattern holds",
         [](RectHoles& d) {
             // A million positions are asked for, while each count alone is a valid whole number
             // above 1. This separates the limit on the total from the checks on the single
             // counts.
             Type(d.numberInLengthText, "1000");
             Type(d.numberInWidthText, "1000");
             Choose(d.patternRadio, 1);
         },
         "Too many holes"},
        {"a length beyond the range of a job", [](RectHoles& d) { Type(d.lengthText, "5000000"); },
         "Length is out of range"},
        // A length within the range whose last holes, from X 1, lie beyond it.
        {"holes beyond the range of a job", [](RectHoles& d) { Type(d.lengthText, "999999.5"); },
         "Hole positions out of range"},
        {"a pocket no wider than the tool",
         [](RectHoles& d) {
             Choose(d.cycleRadio, kHolePocketed);
             Type(d.holeDiameterText, "0.125");
         },
         "Tool dia larger than pocket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Array() is built anew for each case, so nothing entered in one case carries over to the
        // next.
        ExpectRefused(Array(), c.enter, c.message);
    }
}

}  // namespace
