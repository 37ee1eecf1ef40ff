/*
 * Drives the circle dialog through its controls and checks what reaches the caller's record. Most
 * tests fill a CircleParams, hand it to the dialog with the fixture's job and tool, then type,
 * choose and press buttons from inside the modal run. The record may change on an accepted OK
 * alone, so it is checked again after a refusal, a cancel or a changed control. A run yields the
 * ID that closed the dialog, or kLeftOpen when the actions leave it open.
 */
#include "dialogs/shapes/CutCircle.h"
#include "dialogs/shapes/ShapeSketches.h"
#include "tests/dialogs/shapes/SketchPrinting.h"
#include "tests/dialogs/shapes_gui/ShapeDialogFixture.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <clocale>
#include <vector>

namespace {

// A circle the job and tool of the fixture accept.
CircleParams Circle()
{
    // The refusal tests start from this record and spoil one thing, so it has to pass the dialog's
    // checks as it stands. InOut 1 is an outside cut, which is accepted even with a step-over of 1
    // or a circle no wider than the tool.
    CircleParams c;
    c.Xorign = 1.5;
    c.Yorign = -2;
    c.Dia = 2;
    c.Direction = 0;
    c.InOut = 1;
    c.Ztop = 0;
    c.Zdepth = -0.5;
    c.Zstep = 0.25;
    c.SpiralStep = false;
    c.StepOver = 40;
    return c;
}

std::string Line(const CircleParams& c)
{
    // Records are compared through the job line they produce, so a difference shows if it reaches
    // that line. The Line in SketchShapes stays apart because this file has no using directive for
    // it.
    return opCircle(c).GetJobLine();
}

class CutCircleDialog : public ShapeDialogTest {
protected:
    // Runs the dialog on the record; the actions run inside its modal run.
    int Run(CircleParams& record, const std::function<void(CutCircle&)>& actions)
    {
        // The dialog lives for this call, so the actions must not keep a reference to it. SetData
        // comes first so that the fields hold the record when the actions start.
        CutCircle dialog(nullptr);
        dialog.SetData(&record, &job, &tool);
        return RunModal(dialog, [&] { actions(dialog); });
    }
};

TEST_F(CutCircleDialog, OkWritesEveryFieldAsEnteredAndEndsWithOk)
{
    CircleParams record = Circle();
    const int result = Run(record, [&](CutCircle& d) {
        Type(d.xText, "3.25");
        Type(d.yText, "-4");
        Type(d.diameterText, "5.5");
        Choose(d.directionRadio, 1);
        // Type 3 is a pocket, the type that enables the step-over slider, so it is chosen before
        // the slider moves.
        Choose(d.typeRadio, 3);
        Type(d.zTopText, "0.1");
        d.spiralCheck->SetValue(true);
        Type(d.zDepthText, "-0.75");
        Type(d.zStepText, "0.125");
        Slide(d.stepOverSlider, 60);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(boxes.Shown().empty());
    CircleParams expected{3.25, -4, 5.5, 1, 3, 0.1, -0.75, 0.125, true, 60};
    EXPECT_EQ(Line(record), Line(expected));
}

TEST_F(CutCircleDialog, ShowsTheRecordWithFourDecimalsAndTheUnitsOfTheJob)
{
    CircleParams record = Circle();
    record.InOut = 2;
    record.Direction = 1;
    record.SpiralStep = true;
    CutCircle dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(dialog.xText->GetValue(), "1.5000");
    EXPECT_EQ(dialog.yText->GetValue(), "-2.0000");
    EXPECT_EQ(dialog.zStepText->GetValue(), "0.2500");
    EXPECT_EQ(dialog.typeRadio->GetSelection(), 2);
    EXPECT_EQ(dialog.directionRadio->GetSelection(), 1);
    EXPECT_TRUE(dialog.spiralCheck->GetValue());
    EXPECT_FALSE(dialog.stepOverSlider->IsEnabled());
    EXPECT_EQ(dialog.unitLabel->GetLabel(), "Current job is in INCH units");
    job.Units = 1;
    // A second SetData on the same dialog has to refresh the label from the changed job.
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(dialog.unitLabel->GetLabel(), "Current job is in METRIC units");
}

TEST_F(CutCircleDialog, ValuesTheCircleRefusesKeepTheDialogOpenWithTheRecordUnchanged)
{
    struct Case {
        const char* name;
        std::function<void(CutCircle&)> enter;
        const char* message;
    };
    // Two cases rest on the fixture: its rapid height has to be below 1.5 and its tool no narrower
    // than 0.25.
    const Case cases[] = {
        {"zero step", [](CutCircle& d) { Type(d.zStepText, "0"); }, "Cut depth must be larger than Zero"},
        {"top above the rapid height", [](CutCircle& d) { Type(d.zTopText, "1.5"); }, "Rapid height is below top of work"},
        {"depth above the top", [](CutCircle& d) { Type(d.zDepthText, "0.5"); }, "Z finish must be less than Z start"},
        {"pocket at the least step-over",
         [](CutCircle& d) {
             Choose(d.typeRadio, 3);
             Slide(d.stepOverSlider, 1);
         },
         "Step Over must be greater than 1"},
        {"inside, no wider than the tool",
         [](CutCircle& d) {
             Choose(d.typeRadio, 0);
             Type(d.diameterText, "0.25");
         },
         "Tool Diameter larger than circle diameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new answerer for each case starts with no boxes, so the count of one below belongs to
        // this case.
        MessageBoxAnswerer answers;
        CircleParams record = Circle();
        const int result = Run(record, [&](CutCircle& d) {
            c.enter(d);
            Press(d, wxID_OK);
        });
        EXPECT_EQ(result, kLeftOpen);
        ASSERT_EQ(answers.Shown().size(), 1u);
        EXPECT_EQ(answers.Shown()[0].message, c.message);
        EXPECT_EQ(answers.Shown()[0].caption, "Invalid Entry");
        EXPECT_EQ(Line(record), Line(Circle()));
    }
}

TEST_F(CutCircleDialog, ASecondOkAfterCorrectingTheValueCloses)
{
    CircleParams record = Circle();
    const int result = Run(record, [&](CutCircle& d) {
        Type(d.zStepText, "0");
        Press(d, wxID_OK);
        EXPECT_TRUE(d.IsModal());
        EXPECT_EQ(d.zStepText->GetValue(), "0") << "the field keeps what was typed";
        Type(d.zStepText, "0.1");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(OnlyBox(), "Cut depth must be larger than Zero");
    EXPECT_EQ(record.Zstep, 0.1);
}

TEST_F(CutCircleDialog, AFieldThatHoldsNoWholeNumberIsRefusedByName)
{
    struct Case {
        // The pointer to member lets one loop type into a different field of each new dialog:
        // d.*c.field picks the control.
        wxTextCtrl* CutCircle::*field;
        const char* text;
        const char* message;
    };
    // A lenient parser would take most of these: 12 before "abc", the names inf and nan, 1e999 as
    // infinity, and -0 before the comma. Empty text must not pass as 0.
    const Case cases[] = {
        {&CutCircle::diameterText, "12abc", "Diameter must be a number"},
        {&CutCircle::zStepText, "", "Z Step must be a number"},
        {&CutCircle::xText, "inf", "X must be a number"},
        {&CutCircle::yText, "1e999", "Y must be a number"},
        {&CutCircle::zTopText, "nan", "Z Top must be a number"},
        {&CutCircle::zDepthText, "-0,5", "Z Depth must be a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MessageBoxAnswerer answers;
        CircleParams record = Circle();
        const int result = Run(record, [&](CutCircle& d) {
            Type(d.*c.field, c.text);
            Press(d, wxID_OK);
        });
        EXPECT_EQ(result, kLeftOpen);
        ASSERT_EQ(answers.Shown().size(), 1u);
        EXPECT_EQ(answers.Shown()[0].message, c.message);
        EXPECT_EQ(Line(record), Line(Circle()));
    }
}

TEST_F(CutCircleDialog, CancelAndTheCloseBoxLeaveTheRecordAsItWas)
{
    const auto changeEverything = [](CutCircle& d) {
        Type(d.diameterText, "9");
        Choose(d.typeRadio, 3);
        Choose(d.directionRadio, 1);
        d.spiralCheck->SetValue(true);
        Slide(d.stepOverSlider, 80);
    };
    CircleParams record = Circle();
    EXPECT_EQ(Run(record,
                  [&](CutCircle& d) {
                      changeEverything(d);
                      Press(d, wxID_CANCEL);
                  }),
              wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(Circle()));
    // The second run can reuse the record because the first left it unchanged. The close box
    // reports wxID_CANCEL, so callers need no separate case for it.
    EXPECT_EQ(Run(record,
                  [&](CutCircle& d) {
                      changeEverything(d);
                      d.Close();
                  }),
              wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(Circle()));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CutCircleDialog, ChoosingPocketEnablesTheStepOverAndRedrawsWithoutWritingTheRecord)
{
    CircleParams record = Circle();
    record.InOut = 2;
    CutCircle dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(dialog.BuildSketch().Shapes(), ShapeSketches::Circle(2, 0).Shapes());
    Choose(dialog.typeRadio, 3);
    EXPECT_TRUE(dialog.stepOverSlider->IsEnabled());
    // The record keeps its 2 until OK, so BuildSketch has to take the cut type from the controls.
    EXPECT_EQ(record.InOut, 2);
    Choose(dialog.directionRadio, 1);
    EXPECT_EQ(dialog.BuildSketch().Shapes(), ShapeSketches::Circle(3, 1).Shapes());
    Choose(dialog.typeRadio, 0);
    EXPECT_FALSE(dialog.stepOverSlider->IsEnabled());
}

TEST_F(CutCircleDialog, StoresTheStepOverAsTheSliderShowsIt)
{
    // The slider holds whole steps from 1 to 99: 37.9 loses its fraction, 0 rises to 1 and 250
    // drops to 99. OK stores the shown value even if the slider was not moved, so 37.9 becomes 37.
    for (const auto& [stored, shown] : {std::pair{37.9, 37}, {0.0, 1}, {250.0, 99}}) {
        CircleParams record = Circle();  // not a pocket, which refuses a step-over of 1
        record.StepOver = stored;
        const int result = Run(record, [&](CutCircle& d) {
            EXPECT_EQ(d.stepOverSlider->GetValue(), shown);
            Press(d, wxID_OK);
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(record.StepOver, shown);
    }
}

TEST_F(CutCircleDialog, AnOutsideCutTakesACircleNoWiderThanTheTool)
{
    // The tool runs around the outside and needs no room within the circle, unlike the inside cut
    // that is refused above.
    tool.ToolDia = 0.5;
    CircleParams record = Circle();
    record.Dia = 0.5;
    record.InOut = 1;
    EXPECT_EQ(Run(record, [](CutCircle& d) { Press(d, wxID_OK); }), wxID_OK);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CutCircleDialog, HelpOpensItsTopicAndLeavesTheDialogOpen)
{
    std::vector<std::string> topics;
    CircleParams record = Circle();
    CutCircle dialog(nullptr);
    dialog.SetHelpHandler([&](const std::string& topic) { topics.push_back(topic); });
    dialog.SetData(&record, &job, &tool);
    // The result kLeftOpen shows that Help, unlike Cancel, does not end the modal run.
    EXPECT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_HELP); }), kLeftOpen);
    EXPECT_EQ(topics, std::vector<std::string>{"Cut a Circle"});
}

TEST_F(CutCircleDialog, ShowsAndReadsNumbersWithAPointUnderACommaLocale)
{
    // A later setlocale call may overwrite the string this one returns, so it is copied before the
    // locale changes.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // The name's spelling varies between systems. A failed setlocale changes nothing, so the skip
    // needs no restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    CircleParams record = Circle();
    const int result = Run(record, [&](CutCircle& d) {
        EXPECT_EQ(d.xText->GetValue(), "1.5000");
        // Under this locale the C number functions expect a comma and would read 2.75 as 2.
        Type(d.diameterText, "2.75");
        Press(d, wxID_OK);
    });
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(record.Dia, 2.75);
}

TEST_F(CutCircleDialog, TheSpiralStepSaysWhatItDoesInItsTooltip)
{
    CutCircle dialog(nullptr);
    ASSERT_NE(dialog.spiralCheck->GetToolTip(), nullptr);
    EXPECT_EQ(dialog.spiralCheck->GetToolTip()->GetTip(), "Ignore Tool Ramp and Spiral down at Z Step per pass");
}

TEST_F(CutCircleDialog, ANullRecordLeavesTheDialogEmpty)
{
    CutCircle dialog(nullptr);
    dialog.SetData(nullptr, &job, &tool);
    EXPECT_EQ(dialog.xText->GetValue(), "");
    // With no record to write to, OK must not close the dialog as if it had stored something.
    EXPECT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_OK); }), kLeftOpen);
}

}  // namespace
