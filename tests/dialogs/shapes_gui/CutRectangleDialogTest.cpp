/*
 * Drives the rectangle dialog as a user would and checks what reaches the record, the message
 * boxes, the sketch and the help handler. Tests that need an answer from OK or Cancel go through
 * Run, which opens a fresh dialog over the caller's record and returns the modal result. The
 * others work on the dialog's controls directly after SetData. Records are compared mostly through
 * the job line the rectangle operation makes from them, so a change in a written field shows up as
 * a different line.
 */
#include "common/Numbers.h"
#include "dialogs/shapes/CutRectangle.h"
#include "dialogs/shapes/FieldText.h"
#include "dialogs/shapes/ShapeSketches.h"
#include "tests/dialogs/shapes/SketchPrinting.h"
#include "tests/dialogs/shapes_gui/ShapeDialogFixture.h"

#include <wx/stattext.h>

namespace {

RectangleParams Rectangle()
{
    RectangleParams r;
    r.Xorign = 1;
    r.Yorign = 2;
    r.Length = 4;
    r.Width = 3;
    r.CorR = 0.5;
    r.Direction = 0;
    r.Orign = 2;
    r.InOut = 1;
    r.Ztop = 0;
    r.Zdepth = -0.5;
    r.Zstep = 0.25;
    r.RotAngle = 15;
    r.StepOver = 45;
    return r;
}

// Equality is judged on the job line, so two records count as the same when they produce the same
// line of the job.
std::string Line(const RectangleParams& r)
{
    return opRectangle(r).GetJobLine();
}

class CutRectangleDialog : public ShapeDialogTest {
protected:
    // SetData must come before RunModal, because the actions work on fields already filled from
    // the record. The dialog is gone when this returns, so what a test checks afterwards is what
    // OK stored in the record.
    int Run(RectangleParams& record, const std::function<void(CutRectangle&)>& actions)
    {
        CutRectangle dialog(nullptr);
        dialog.SetData(&record, &job, &tool);
        return RunModal(dialog, [&] { actions(dialog); });
    }
};

TEST_F(CutRectangleDialog, OkWritesAllThirteenFieldsAsEntered)
{
    RectangleParams record = Rectangle();
    const int result = Run(record, [&](CutRectangle& d) {
        // The record holds 15 and the field shows it with four decimals.
        EXPECT_EQ(d.rotateAngleText->GetValue(), "15.0000");
        Type(d.xText, "-1.5");
        Type(d.yText, "0.75");
        Type(d.lengthText, "6");
        Type(d.widthText, "5");
        Type(d.cornerRadiusText, "0.25");
        Type(d.rotateAngleText, "-30");
        Choose(d.referenceRadio, 4);
        Choose(d.directionRadio, 1);
        Choose(d.typeRadio, 3);
        Type(d.zTopText, "0.05");
        Type(d.zDepthText, "-1");
        Type(d.zStepText, "0.2");
        Slide(d.stepOverSlider, 70);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(boxes.Shown().empty());
    // The values stand in the record's declaration order, not in the order typed above: direction
    // 1, reference 4 and type 3 sit between the corner radius and Z Top, and the rotation of -30
    // comes just before the step-over of 70.
    const RectangleParams expected{-1.5, 0.75, 6, 5, 0.25, 1, 4, 3, 0.05, -1, 0.2, -30, 70};
    EXPECT_EQ(Line(record), Line(expected));
}

TEST_F(CutRectangleDialog, RefusesWhatTheRectangleRefusesAndAcceptsTheRest)
{
    // The sizes below are chosen around this diameter, which gives a tool radius of 0.25. A corner
    // of 0.1 is below it and a corner of 0.3 above it.
    tool.ToolDia = 0.5;
    struct Case {
        const char* name;
        int cutType;
        double cornerRadius, length, width;
        const char* message;  // empty: accepted
    };
    // Near misses show where the limits lie. With sharp corners an inside cut of 0.6 is refused
    // although the tool is only 0.5 wide, as the lead-in needs room too. A 2 by 0.8 rectangle with
    // corners of 0.3 is refused inside and accepted outside. A groove's corner of 1 equals half
    // the length of 2, and equal is already too large.
    const Case cases[] = {
        {"inside, sharp corners", 0, 0, 2, 1.2, ""},
        {"inside, sharp corners, no room to lead in", 0, 0, 0.6, 0.6, "Length must be greater than tool diameter"},
        {"inside, corner below the tool radius", 0, 0.1, 0.6, 0.6, "Corner radis must be larger than tool radius"},
        {"inside, too narrow", 0, 0.3, 2, 0.8, "Width must be larger than tool diameter"},
        {"outside, the same sizes", 1, 0.3, 2, 0.8, ""},
        {"groove, corner too large", 2, 1, 2, 0.8, "Corner radius must be less than one half Length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new answerer for each case keeps the count of boxes from carrying over, so a refusal
        // must show exactly one.
        MessageBoxAnswerer answers;
        RectangleParams record = Rectangle();
        const int result = Run(record, [&](CutRectangle& d) {
            Choose(d.typeRadio, c.cutType);
            Type(d.cornerRadiusText, Numbers::Fixed(c.cornerRadius, FieldText::kDecimals));
            Type(d.lengthText, Numbers::Fixed(c.length, FieldText::kDecimals));
            Type(d.widthText, Numbers::Fixed(c.width, FieldText::kDecimals));
            Press(d, wxID_OK);
        });
        if (*c.message) {
            EXPECT_EQ(result, kLeftOpen);
            ASSERT_EQ(answers.Shown().size(), 1u);
            EXPECT_EQ(answers.Shown()[0].message, c.message);
            // A refused OK leaves the dialog open and the record untouched, although the fields
            // held new values.
            EXPECT_EQ(Line(record), Line(Rectangle()));
        } else {
            EXPECT_EQ(result, wxID_OK);
            EXPECT_TRUE(answers.Shown().empty());
            EXPECT_EQ(record.Length, c.length);
        }
    }
}

// Choices, slider and text are changed together, so a control that wrote straight to the record
// before OK would be caught here.
TEST_F(CutRectangleDialog, CancelAfterNewChoicesLeavesTheRecordAsItWas)
{
    RectangleParams record = Rectangle();
    const int result = Run(record, [&](CutRectangle& d) {
        Choose(d.referenceRadio, 0);
        Choose(d.directionRadio, 1);
        Choose(d.typeRadio, 3);
        Slide(d.stepOverSlider, 90);
        Type(d.lengthText, "10");
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(Rectangle()));
}

TEST_F(CutRectangleDialog, TheSketchFollowsTheSizesAndChoicesAsTyped)
{
    RectangleParams record = Rectangle();
    CutRectangle dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    Type(dialog.lengthText, "40");
    Type(dialog.widthText, "20");
    Type(dialog.cornerRadiusText, "2 mm");  // the sketch takes the leading number, as OK would not
    Choose(dialog.referenceRadio, 3);
    Choose(dialog.typeRadio, 0);
    // The expected sketch is built from plain numbers without the dialog, so the comparison covers
    // the reading of the fields as well as the drawing.
    ShapeSketches::RectangleView view;
    view.length = 40;
    view.width = 20;
    view.cornerRadius = 2;
    view.reference = 3;
    view.cutType = 0;
    EXPECT_EQ(dialog.BuildSketch().Shapes(), ShapeSketches::Rectangle(view).Shapes());
    // Rotation and position never move the sketch.
    Type(dialog.rotateAngleText, "45");
    Type(dialog.xText, "100");
    EXPECT_EQ(dialog.BuildSketch().Shapes(), ShapeSketches::Rectangle(view).Shapes());
    Type(dialog.lengthText, "");
    Type(dialog.widthText, "");
    EXPECT_EQ(dialog.BuildSketch().Shapes().size(), 2u) << "only the centre lines without a size";
}

TEST_F(CutRectangleDialog, OnlyAPocketUsesTheStepOver)
{
    RectangleParams record = Rectangle();
    // Type 3 is the pocket, so the slider must be enabled as soon as the record is loaded, before
    // a choice is made.
    record.InOut = 3;
    CutRectangle dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    EXPECT_TRUE(dialog.stepOverSlider->IsEnabled());
    Choose(dialog.typeRadio, 2);
    EXPECT_FALSE(dialog.stepOverSlider->IsEnabled());
    // Switching to the groove changes the controls only; the record keeps its type until OK.
    EXPECT_EQ(record.InOut, 3);
}

TEST_F(CutRectangleDialog, HelpOpensItsTopic)
{
    std::string topic;
    RectangleParams record = Rectangle();
    CutRectangle dialog(nullptr);
    dialog.SetHelpHandler([&](const std::string& t) { topic = t; });
    dialog.SetData(&record, &job, &tool);
    // Help must not end the modal loop, hence kLeftOpen rather than a button's id.
    EXPECT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_HELP); }), kLeftOpen);
    EXPECT_EQ(topic, "Cut a rectangle");
}

}  // namespace
