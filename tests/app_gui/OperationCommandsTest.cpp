// The operation commands of the main frame: each operation added, edited and refused through
// its dialog, answered inside the dialog's modal run, down to the G-code the operation writes.
#include "app/FrameIds.h"
#include "app/JobFile.h"
#include "app/NewJob.h"
#include "dialogs/holes_tools/ToolSelect.h"
#include "dialogs/shapes/CutCircle.h"
#include "dialogs/shapes/CutRectangle.h"
#include "dialogs/shapes/SurfaceD.h"
#include "tests/app/JobFixture.h"
#include "tests/app_gui/OperationCommandsFixture.h"
#include "tests/support/DialogDriver.h"

#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <string>

using namespace JobFixture;
namespace fs = std::filesystem;

namespace {

// The search is exact, down to spacing and "\r\n", so a part that spans several blocks is found
// only where those blocks follow each other directly. An empty part is found in any text.
bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Follows a new operation the whole way: the values typed in the dialog, the record behind the new
// row, the G-code made from it, the program of the job and the settings kept for the next dialog.
// The checks inside the lambda run during the dialog's modal run, those after it once the command
// has returned.
TEST_F(OperationCommands, ACircleIsAddedThroughItsDialogAndWritesItsGcode)
{
    OpenJobWithTool();
    WithDialog<CutCircle>(FrameId::MenuCircle, wxEVT_MENU, [](CutCircle& d) {
        EXPECT_EQ(d.GetTitle(), "Cut Circle");
        EXPECT_EQ(d.GetId(), CutCircle::kId);
        EXPECT_EQ(d.xText->GetValue(), "0.0000");  // nothing remembered yet
        EXPECT_TRUE(d.spiralCheck->GetValue());     // a flag never stored reads as set
        Type(d.xText, "1");
        Type(d.yText, "2");
        Type(d.diameterText, "2");
        // Selection 1 cuts outside the circle, so the tool radius is added to the circle's: 1 +
        // 0.125 = 1.125. A depth of 0.25 with a step of 0.25 needs a single pass, hence the one
        // turn expected below.
        Choose(d.typeRadio, 1);
        Type(d.zTopText, "0");
        Type(d.zDepthText, "-0.25");
        Type(d.zStepText, "0.25");
        Press(d, wxID_OK);
    });
    // The opened job brings the settings row and the tool row, so the circle is the third. This
    // has to be an assertion that stops the test, because Last() dereferences whatever row it
    // finds at Count() - 1.
    ASSERT_EQ(frame->Jobs().Count(), 3);
    EXPECT_EQ(frame->operationList->GetItemCount(), 3);
    ASSERT_EQ(Last().Type(), opCircle::kType);
    // The cast is unchecked and relies on the type assertion just above, which ends the test for
    // any other kind of operation.
    const auto& circle = *static_cast<const CircleParams*>(Last().GetData());
    EXPECT_EQ(circle.Dia, 2);
    EXPECT_EQ(circle.InOut, 1);
    const std::string gcode = Last().GetGcodeText();
    // Outside a circle of radius 1 about (1, 2) with a tool of 0.25, the tool centre at 1.125,
    // spiralling down in one turn.
    EXPECT_TRUE(Has(gcode, "G02 Z-0.2500 I-1.1250 \r\nX-0.1250 I-1.1250 F10.00 \r\nX2.1250 I1.1250 \r\n"))
        << gcode;
    // The program of the whole job must carry the operation's text unchanged.
    EXPECT_TRUE(Has(frame->Jobs().BuildProgramText(), gcode));
    // Remembered for the next circle, and on disk at once.
    EXPECT_EQ(frame->Settings()->Read("/CutCircle/Dia"), "2.0000");
    // Reads the file itself, since the settings object could answer from memory without having
    // written anything.
    EXPECT_TRUE(Has(SettingsOnDisk(), "[CutCircle]"));
}

// Takes the same path as the circle, but starts it with a button event instead of a menu event.
TEST_F(OperationCommands, ARectangleIsAddedFromItsButton)
{
    OpenJobWithTool();
    WithDialog<CutRectangle>(FrameId::RectangleButton, wxEVT_BUTTON, [](CutRectangle& d) {
        EXPECT_EQ(d.GetTitle(), "Cut Rectangle");
        Type(d.lengthText, "3");
        Type(d.widthText, "2");
        Choose(d.typeRadio, 1);
        Choose(d.referenceRadio, 3);
        Type(d.zDepthText, "-0.1");
        Type(d.zStepText, "0.1");
        Press(d, wxID_OK);
    });
    ASSERT_EQ(frame->Jobs().Count(), 3);
    // The block looked for below is the clockwise turn round the corner at (3, 2). It starts at
    // (3, 2.125), has its centre 0.125 below, and ends at (3.125, 2), so the tool of 0.25 keeps
    // its radius away from the corner.
    ASSERT_EQ(Last().Type(), opRectangle::kType);
    // Outside a 3 x 2 rectangle from its south-west corner at the origin.
    EXPECT_TRUE(Has(Last().GetGcodeText(), "G02 X3.1250 Y2.0000 I0.0000 J-0.1250 \r\n")) << Last().GetGcodeText();
    EXPECT_EQ(frame->Settings()->Read("/Rectangle/Length"), "3.0000");
}

TEST_F(OperationCommands, ASurfaceIsAddedFromItsMenuItem)
{
    OpenJobWithTool();
    WithDialog<SurfaceD>(FrameId::MenuSurface, wxEVT_MENU, [](SurfaceD& d) {
        EXPECT_EQ(d.GetTitle(), "Surface Stock");
        Type(d.lengthText, "4");
        Type(d.widthText, "1");
        EXPECT_EQ(d.stepOverSlider->GetValue(), 1) << "a step-over never stored shows the least";
        d.stepOverSlider->SetValue(50);
        Type(d.zDepthText, "-0.05");
        Type(d.zStepText, "0.05");
        Press(d, wxID_OK);
    });
    ASSERT_EQ(frame->Jobs().Count(), 3);
    // The row ends at X 4.25, the length of 4 plus one tool diameter of 0.25, so the tool is past
    // the end of the stock before it steps across to the next row.
    ASSERT_EQ(Last().Type(), opSurface::kType);
    // Rows along X from off the work, half the tool apart across its width.
    EXPECT_TRUE(Has(Last().GetGcodeText(), "G01 Z-0.0500 F5.00 \r\nX4.2500 F10.00 \r\nY-0.1667 \r\n"))
        << Last().GetGcodeText();
}

// Runs the same command twice: the first dialog is accepted with values that differ from a fresh
// one, the second only looks at what it was given.
TEST_F(OperationCommands, TheNextDialogOpensWithTheValuesLastAccepted)
{
    OpenJobWithTool();
    WithDialog<CutCircle>(FrameId::CircleButton, wxEVT_BUTTON, [](CutCircle& d) {
        Type(d.diameterText, "1.5");
        Choose(d.directionRadio, 1);
        // Switched off on purpose: a flag that was never stored reads as set, so only a stored
        // "off" can show that the choice was remembered.
        d.spiralCheck->SetValue(false);
        Type(d.zDepthText, "-0.5");
        Type(d.zStepText, "0.1");
        Press(d, wxID_OK);
    });
    WithDialog<CutCircle>(FrameId::CircleButton, wxEVT_BUTTON, [](CutCircle& d) {
        EXPECT_EQ(d.diameterText->GetValue(), "1.5000");
        EXPECT_EQ(d.zStepText->GetValue(), "0.1000");
        EXPECT_EQ(d.directionRadio->GetSelection(), 1);
        EXPECT_FALSE(d.spiralCheck->GetValue());
        Press(d, wxID_CANCEL);
    });
    // Only the accepted circle was added to the settings and the tool; the cancelled one leaves
    // the count at 3.
    EXPECT_EQ(frame->Jobs().Count(), 3);
}

// Opens a metric, an inch and again a metric job in one shell. The settings keep a separate group
// for each unit, /CutCircleMM and /CutCircle, so 25 mm can never turn up as a diameter of 25
// inches.
TEST_F(OperationCommands, MetricAndInchJobsEachOpenWithTheirOwnLastValuesAndFeedLimits)
{
    // Units is 1 for a metric job and 0 for an inch job. Each call replaces the job in the frame
    // and writes over the same job file.
    auto openJob = [&](int units) {
        JobSetup job = JobFixture::Job();
        job.Units = units;
        JobList saved;
        saved.Append(std::make_unique<opJobSettings>(job));
        saved.Append(std::make_unique<opTool>(JobFixture::Tool(1, 10)));
        Open(saved);
    };
    openJob(1);
    // The machine's limits are inches a minute: a metric job gets them in millimetres.
    EXPECT_DOUBLE_EQ(frame->Jobs().CurrentJob()->MaxFeed, 2540);
    // The factor is 25.4: 100 inches a minute become 2540, and a plunge limit of 60 becomes 1524.
    EXPECT_DOUBLE_EQ(frame->Jobs().CurrentJob()->MaxPlunge, 1524);
    WithDialog<CutCircle>(FrameId::CircleButton, wxEVT_BUTTON, [](CutCircle& d) {
        Type(d.xText, "30");
        Type(d.diameterText, "25");
        Type(d.zDepthText, "-3");
        Type(d.zStepText, "1");
        Press(d, wxID_OK);
    });
    ASSERT_EQ(frame->Jobs().Count(), 3);
    EXPECT_EQ(frame->Settings()->Read("/CutCircleMM/Dia"), "25.0000");
    // Accepting a metric circle must not create the inch group, or the inch dialog below would not
    // start from zeros.
    EXPECT_FALSE(frame->Settings()->HasGroup("/CutCircle"));

    openJob(0);
    EXPECT_DOUBLE_EQ(frame->Jobs().CurrentJob()->MaxFeed, 100);
    WithDialog<CutCircle>(FrameId::CircleButton, wxEVT_BUTTON, [](CutCircle& d) {
        EXPECT_EQ(d.xText->GetValue(), "0.0000") << "nothing from the metric job";
        EXPECT_EQ(d.diameterText->GetValue(), "0.0000");
        Type(d.diameterText, "1.5");
        Type(d.zDepthText, "-0.2");
        Type(d.zStepText, "0.1");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(frame->Settings()->Read("/CutCircle/Dia"), "1.5000");

    openJob(1);
    // The inch circle accepted in between has not disturbed the metric values.
    WithDialog<CutCircle>(FrameId::CircleButton, wxEVT_BUTTON, [](CutCircle& d) {
        EXPECT_EQ(d.xText->GetValue(), "30.0000");
        EXPECT_EQ(d.diameterText->GetValue(), "25.0000");
        Press(d, wxID_CANCEL);
    });
}

// Takes copies of the program and of the settings file before the command, so that both can be
// compared afterwards as whole texts.
TEST_F(OperationCommands, ARefusedValueThenCancelChangesNeitherTheJobNorTheSettings)
{
    OpenJobWithTool();
    const std::string program = frame->Jobs().BuildProgramText();
    const std::string onDisk = SettingsOnDisk();
    WithDialog<CutCircle>(FrameId::MenuCircle, wxEVT_MENU, [](CutCircle& d) {
        Type(d.diameterText, "2");
        Type(d.zDepthText, "-0.5");
        Type(d.zStepText, "0");
        Press(d, wxID_OK);
        // The refusal must keep the dialog open for a correction. The test then has to cancel it,
        // as the command returns only when the modal run ends.
        EXPECT_TRUE(d.IsModal());
        Press(d, wxID_CANCEL);
    });
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message, "Cut depth must be larger than Zero");
    EXPECT_EQ(boxes.Shown()[0].caption, "Invalid Entry");
    EXPECT_EQ(frame->Jobs().Count(), 2);
    EXPECT_EQ(frame->Jobs().BuildProgramText(), program);
    EXPECT_FALSE(frame->Settings()->HasGroup("/CutCircle"));
    EXPECT_EQ(SettingsOnDisk(), onDisk);
}

// A new circle starts from the remembered settings, an edited one from its own record. The two are
// given different diameters, 9 and 4, so the dialog shows which source it used.
TEST_F(OperationCommands, EditShowsTheOperationsOwnRecordAndWritesItsGcodeAgainOnOk)
{
    OpenFiveRowJob();
    frame->Settings()->Write("/CutCircle/Dia", "9.0000");  // what a new circle would start with
    const std::string before = frame->Jobs().FindOp(2)->GetGcodeText();
    WhenModalOpens([](wxDialog& dialog) {
        // The reference form of the cast throws if another dialog opens, where On<D> would report
        // the title of that dialog.
        auto& d = dynamic_cast<CutCircle&>(dialog);
        EXPECT_EQ(d.xText->GetValue(), "1.0000");
        EXPECT_EQ(d.diameterText->GetValue(), "4.0000");
        Type(d.diameterText, "3");
        Press(d, wxID_OK);
    });
    // EditOp runs the dialog modally and returns after it has closed, so the answer must be
    // registered before the call. Its result is 0 after OK and, further down, after Cancel too.
    EXPECT_EQ(frame->EditOp(2), 0);
    // The test reads through this reference again after the cancelled edit, so the operation must
    // still hold the same record then.
    const auto& circle = *static_cast<const CircleParams*>(frame->Jobs().FindOp(2)->GetData());
    EXPECT_EQ(circle.Dia, 3);
    const std::string after = frame->Jobs().FindOp(2)->GetGcodeText();
    EXPECT_NE(after, before);
    // This circle is cut from the inside, so the tool radius is taken off: 1.5 - 0.125 = 1.375.
    // With the centre at X 1, the far side of the turn lies at 1 - 1.375 = -0.375.
    EXPECT_TRUE(Has(after, "G02 X-0.3750 I-1.3750 F10.00 \r\n")) << after;
    EXPECT_EQ(frame->Settings()->Read("/CutCircle/Dia"), "9.0000") << "an edit is not remembered";

    // Cancel after new choices leaves the operation as it was.
    WhenModalOpens([](wxDialog& dialog) {
        auto& d = dynamic_cast<CutCircle&>(dialog);
        Choose(d.typeRadio, 3);
        Choose(d.directionRadio, 1);
        Type(d.diameterText, "7");
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(frame->EditOp(2), 0);
    EXPECT_EQ(circle.Dia, 3);
    EXPECT_EQ(circle.InOut, 0);
    EXPECT_EQ(circle.Direction, 0);
    EXPECT_EQ(frame->Jobs().FindOp(2)->GetGcodeText(), after);
}

// Each record gets one value of its own, a length of 5 and a width of 6, and the dialog must show
// it. Rows 0 and 1 are the settings and the tool, so the shapes are rows 2 and 3.
TEST_F(OperationCommands, EditOpensTheDialogOfEachShape)
{
    JobList saved;
    saved.Append(std::make_unique<opJobSettings>(Job()));
    saved.Append(std::make_unique<opTool>(Tool(1, 10)));
    RectangleParams rectangle;
    rectangle.Length = 5;
    saved.Append(std::make_unique<opRectangle>(rectangle));
    SurfaceParams surface;
    surface.Width = 6;
    saved.Append(std::make_unique<opSurface>(surface));
    Open(saved);
    WhenModalOpens([](wxDialog& dialog) {
        EXPECT_EQ(dynamic_cast<CutRectangle&>(dialog).lengthText->GetValue(), "5.0000");
        Press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(frame->EditOp(2), 0);
    WhenModalOpens([](wxDialog& dialog) {
        EXPECT_EQ(dynamic_cast<SurfaceD&>(dialog).widthText->GetValue(), "6.0000");
        Press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(frame->EditOp(3), 0);
}

// An operation needs a job to belong to. The dialog that opens must be NewJob, which On<D> checks,
// and cancelling it must leave neither a row nor remembered circle values.
TEST_F(OperationCommands, WithoutAJobNewJobSetupComesFirstAndItsCancelEndsTheCommand)
{
    ASSERT_EQ(frame->Jobs().Count(), 0);
    WithDialog<NewJob>(FrameId::MenuCircle, wxEVT_MENU, [](NewJob& d) { Press(d, wxID_CANCEL); });
    EXPECT_EQ(frame->Jobs().Count(), 0);
    EXPECT_FALSE(frame->Settings()->HasGroup("/CutCircle"));
}

TEST_F(OperationCommands, WithoutAJobTheCircleFollowsAnAcceptedNewJobSetupAndTool)
{
    // The tool's and the circle's dialogs open only once New Job Setup has closed: a timer
    // looks for them.
    wxTimer lookout;
    // Each tick searches the open top-level windows for the two dialogs. After OK the tool dialog
    // is no longer modal, so later ticks pass over it while the timer waits for the circle. If
    // either dialog refuses its values, it is ended with kLeftOpen, because a dialog left modal
    // would keep the command from returning.
    lookout.Bind(wxEVT_TIMER, [&lookout](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* tool = dynamic_cast<ToolSelect*>(window); tool && tool->IsModal()) {
                tool->toolGrid->SetCellValue(0, ToolSelect::kDiameter, "0.25");
                tool->toolGrid->SetCellValue(0, ToolSelect::kFlutes, "2");
                Press(*tool, ToolSelect::ID_CALC_TOOL_PROPERTIES);
                Press(*tool, ToolSelect::ID_CALC_FEED_SPEED);
                Press(*tool, wxID_OK);
                if (tool->IsModal()) tool->EndModal(kLeftOpen);
            }
            auto* circle = dynamic_cast<CutCircle*>(window);
            if (!circle || !circle->IsModal()) continue;
            // Stopped before the dialog is filled in, so that no further tick can handle the
            // circle a second time.
            lookout.Stop();
            Type(circle->diameterText, "2");
            Choose(circle->typeRadio, 1);
            Type(circle->zDepthText, "-0.1");
            Type(circle->zStepText, "0.1");
            Press(*circle, wxID_OK);
            if (circle->IsModal()) circle->EndModal(kLeftOpen);
        }
    });
    WithDialog<NewJob>(FrameId::CircleButton, wxEVT_BUTTON, [&lookout](NewJob& d) {
        d.materialList->SetSelection(0);
        d.rapidHeightText->SetValue("1");
        // Started before OK is pressed, since the next dialogs open while this command is still
        // running. Ticks that find only New Job Setup do nothing.
        lookout.Start(20);
        Press(d, wxID_OK);
    });
    ASSERT_EQ(frame->Jobs().Count(), 3);
    EXPECT_EQ(frame->Jobs().FindOp(0)->Type(), opJobSettings::kType);
    EXPECT_EQ(frame->Jobs().FindOp(1)->Type(), opTool::kType);
    EXPECT_EQ(Last().Type(), opCircle::kType);
    EXPECT_TRUE(Last().IsEnabled());
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
