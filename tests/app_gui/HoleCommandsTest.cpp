// The hole patterns added from their menu items and buttons and edited from the list, through
// their dialogs, down to the G-code each writes.
#include "app/FrameIds.h"
#include "dialogs/holes_tools/HoleCircle.h"
#include "dialogs/holes_tools/HoleList.h"
#include "dialogs/holes_tools/LineHoles.h"
#include "dialogs/holes_tools/RectHoles.h"
#include "tests/app_gui/OperationCommandsFixture.h"

#include <wx/fileconf.h>
#include <wx/filepicker.h>
#include <wx/grid.h>
#include <wx/radiobox.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using HoleCommands = OperationCommands;

// Shows the pattern the adding tests share: open a job, raise the command, fill in the dialog from
// the callback, then check the new last row, its exact G-code and the remembered settings.
TEST_F(HoleCommands, ABoltCircleIsAddedFromItsMenuItem)
{
    OpenJobWithTool();
    // The callback uses EXPECT, not ASSERT: a failed ASSERT would return from the callback before
    // a button is pressed and leave the dialog unanswered.
    WithDialog<HoleCircle>(FrameId::MenuHoleCircle, wxEVT_MENU, [](HoleCircle& d) {
        EXPECT_EQ(d.GetTitle(), "Hole Circle");
        EXPECT_EQ(d.numberText->GetValue(), "0");  // nothing remembered yet
        Type(d.xText, "1");
        Type(d.yText, "2");
        Type(d.numberText, "4");
        // Diameter 3 gives radius 1.5, and four holes stand 90 degrees apart. At 45 degrees the
        // offset is 1.5 * 0.7071 = 1.0607 both ways, so the first hole is at (2.0607, 3.0607); the
        // next, at 135 degrees, is at (-0.0607, 3.0607).
        Type(d.diameterText, "3");
        Type(d.startAngleText, "45");
        Type(d.zDepthText, "-0.5");
        Type(d.zStepText, "0.1");
        // The deep cycle is written as G83, with the Z step as its Q. The cycle stays in force
        // until G80, so the later holes need only X and Y.
        Choose(d.cycleRadio, kHoleDeep);
        Press(d, wxID_OK);
    });
    ASSERT_EQ(frame->Jobs().Count(), 3);
    ASSERT_EQ(Last().Type(), opHoleCircle::kType);
    // Four holes on a circle of radius 1.5 about (1, 2), the first at 45 degrees.
    EXPECT_EQ(Last().GetGcodeText(),
              "G00 Z1.0000 \r\n"
              "G83 X 2.0607  Y 3.0607  Z -0.5000  R 0.1000  Q 0.1000  F 10.0000 \r\n"
              "X -0.0607  Y 3.0607 \r\n"
              "X -0.0607  Y 0.9393 \r\n"
              "X 2.0607  Y 0.9393 \r\n"
              "G80\r\n");
    EXPECT_EQ(frame->Settings()->Read("/HoleCircle/Num"), "4");
    // The cycle is stored as its number in text form: 1 after kHoleDeep here, 2 after kHolePeck in
    // the list test.
    EXPECT_EQ(frame->Settings()->Read("/HoleCircle/Type"), "1");
}

// Neither Y nor the cycle is set in the dialog, so the expected text also fixes what it offers
// with nothing remembered: Y 0 and the plain G81 cycle.
TEST_F(HoleCommands, ALineOfHolesIsAddedFromItsButton)
{
    OpenJobWithTool();
    WithDialog<LineHoles>(FrameId::HoleLineButton, wxEVT_BUTTON, [](LineHoles& d) {
        EXPECT_EQ(d.GetTitle(), "Line of Holes");
        Type(d.xText, "0.5");
        Type(d.numberText, "3");
        Type(d.incrementText, "0.5");
        Type(d.angleText, "90");
        Type(d.zDepthText, "-0.25");
        Press(d, wxID_OK);
    });
    ASSERT_EQ(frame->Jobs().Count(), 3);
    ASSERT_EQ(Last().Type(), opHoleLine::kType);
    // Straight up from (0.5, 0), half a unit apart.
    EXPECT_EQ(Last().GetGcodeText(),
              "G00 Z1.0000 \r\n"
              "G81 X 0.5000  Y 0.0000  Z -0.2500  R 0.1000  F 10.0000 \r\n"
              "X 0.5000  Y 0.5000 \r\n"
              "X 0.5000  Y 1.0000 \r\n"
              "G80\r\n");
    // The angle is typed in degrees but remembered in radians: 90 * pi / 180 = 1.5708.
    EXPECT_EQ(frame->Settings()->Read("/HoleLine/Angle"), "1.5708");
}

TEST_F(HoleCommands, ARectangleOfHolesIsAddedFromItsMenuItem)
{
    OpenJobWithTool();
    WithDialog<RectHoles>(FrameId::MenuHoleRectangle, wxEVT_MENU, [](RectHoles& d) {
        EXPECT_EQ(d.GetTitle(), "Rectangle of Holes");
        Type(d.lengthText, "2");
        Type(d.widthText, "1");
        // The holes divide each side into one part fewer than their number: 2 / (3 - 1) = 1 along
        // the length and 1 / (2 - 1) = 1 across the width, six holes in all.
        Type(d.numberInLengthText, "3");
        Type(d.numberInWidthText, "2");
        Choose(d.referenceRadio, 3);
        Choose(d.patternRadio, 1);
        Type(d.zDepthText, "-0.2");
        // Hand drilling writes a plain move and an M01 for each hole instead of a drilling cycle,
        // so the depth typed above does not appear in the expected text.
        Choose(d.cycleRadio, kHoleHandDrill);
        Press(d, wxID_OK);
    });
    ASSERT_EQ(frame->Jobs().Count(), 3);
    ASSERT_EQ(Last().Type(), opHoleRectangle::kType);
    // The full array from its south-west corner at the origin, row by row and back, each hole
    // a stop for the hand drill.
    EXPECT_EQ(Last().GetGcodeText(),
              "G00 Z1.0000 \r\n"
              "G00 X 0.0000  Y 0.0000 \r\nM01\r\n"
              "X 1.0000  Y 0.0000 \r\nM01\r\n"
              "X 2.0000  Y 0.0000 \r\nM01\r\n"
              "X 2.0000  Y 1.0000 \r\nM01\r\n"
              "X 1.0000  Y 1.0000 \r\nM01\r\n"
              "X 0.0000  Y 1.0000 \r\nM01\r\n"
              "G80\r\n");
    EXPECT_EQ(frame->Settings()->Read("/HoleRectangle/Pattern"), "1");
}

TEST_F(HoleCommands, AListOfHolesIsAddedFromItsButtonWithAFileRead)
{
    OpenJobWithTool();
    // Found from this source file's own path: two parents up from it is the tests directory. The
    // data has to be there when the test runs, not just when it is compiled.
    const std::string file =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "dialogs/holes_tools/data/holes/good.csv").string();
    WithDialog<HoleList>(FrameId::HoleListButton, wxEVT_BUTTON, [&file](HoleList& d) {
        EXPECT_EQ(d.GetTitle(), "List of Holes");
        // Read by a direct call, so no file has to be picked on screen.
        d.ImportCsv(file);
        // Grid rows count from 0. The file's three holes take rows 0 to 2, so row 3 is the first
        // free one.
        d.holeGrid->SetCellValue(3, 0, "5");
        d.holeGrid->SetCellValue(3, 1, "-1");
        Type(d.zDepthText, "-0.3");
        Type(d.zStepText, "0.1");
        Choose(d.cycleRadio, kHolePeck);
        Press(d, wxID_OK);
    });
    ASSERT_EQ(frame->Jobs().Count(), 3);
    ASSERT_EQ(Last().Type(), opHoleList::kType);
    // The file's three holes and the one typed under them, pecked at the plunge feed.
    EXPECT_EQ(Last().GetGcodeText(),
              "G00 Z1.0000 \r\n"
              "G73 X 1.5000  Y 2.5000  Z -0.3000  R 0.1000  Q 0.1000  F 5.0000 \r\n"
              "X -3.0000  Y 4.2500 \r\n"
              "X 0.0000  Y -0.5000 \r\n"
              "X 5.0000  Y -1.0000 \r\n"
              "G80\r\n");
    EXPECT_EQ(frame->Settings()->Read("/HoleList/Type"), "2");
    EXPECT_FALSE(frame->Settings()->HasEntry("/HoleList/X0")) << "the holes are not remembered";
}

// Fixture for editing operations that are already in a job. Each test opens the same job, edits
// rows through Edit and reads the result back from the frame's job list.
class HoleEdits : public OperationCommands {
protected:
    // A job of its settings, a tool and one of each hole pattern (rows 2 to 5).
    void OpenHoleJob()
    {
        JobList saved;
        saved.Append(std::make_unique<opJobSettings>(JobFixture::Job()));
        saved.Append(std::make_unique<opTool>(JobFixture::Tool(1, 10)));
        HoleCircleParams circle;
        circle.Num = 2;
        circle.Dia = 2;
        circle.Depth = -0.1;
        saved.Append(std::make_unique<opHoleCircle>(circle));
        HoleLineParams line;
        line.Num = 2;
        line.Inc = 1;
        line.Depth = -0.1;
        saved.Append(std::make_unique<opHoleLine>(line));
        HoleRectangleParams rectangle;
        rectangle.Length = rectangle.Width = 1;
        rectangle.NumLength = rectangle.NumWidth = 2;
        // 3 puts the origin at the south-west corner; the edit test expects the dialog to show
        // this same selection.
        rectangle.Orign = 3;
        rectangle.Depth = -0.1;
        saved.Append(std::make_unique<opHoleRectangle>(rectangle));
        HoleListParams list;
        list.Depth = -0.1;
        // Only the first place is filled, which leaves grid row 1 free for the hole the edit test
        // types in.
        list.Holes[0] = {1, 1, true};
        saved.Append(std::make_unique<opHoleList>(list));
        Open(saved);
    }

    // Edits the row with the actions answering its dialog of type D.
    template <class D>
    void Edit(int row, std::function<void(D&)> actions)
    {
        // The answer is set up first, because the dialog is shown and closed within EditOp. EditOp
        // must return 0 after Cancel as well as after OK, since the cancelling tests also come
        // through here.
        Answer<D>(std::move(actions));
        EXPECT_EQ(frame->EditOp(row), 0);
        toolkit->Yield();
    }

    // Looks the operation up afresh on each call, so it gives the text as it is after the latest
    // edit. The row must exist, as the result of FindOp is used directly.
    std::string Gcode(int row) { return frame->Jobs().FindOp(row)->GetGcodeText(); }
};

TEST_F(HoleEdits, EachPatternIsEditedInItsDialogAndWritesItsGcodeAgain)
{
    OpenHoleJob();
    Edit<HoleCircle>(2, [](HoleCircle& d) {
        EXPECT_EQ(d.numberText->GetValue(), "2");
        Type(d.startAngleText, "90");
        Press(d, wxID_OK);
    });
    // Radius 1 from 90 degrees puts the two holes at 90 and 270 degrees. The cosine of 270 degrees
    // comes out as a tiny negative number, so four decimals print it as -0.0000.
    EXPECT_EQ(Gcode(2),
              "G00 Z1.0000 \r\n"
              "G81 X 0.0000  Y 1.0000  Z -0.1000  R 0.1000  F 10.0000 \r\n"
              "X -0.0000  Y -1.0000 \r\n"
              "G80\r\n");
    Edit<LineHoles>(3, [](LineHoles& d) {
        // Lengths are shown with four decimals, while the number of holes above is shown as a bare
        // integer.
        EXPECT_EQ(d.incrementText->GetValue(), "1.0000");
        Type(d.yText, "2");
        Type(d.numberText, "3");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(Gcode(3),
              "G00 Z1.0000 \r\n"
              "G81 X 0.0000  Y 2.0000  Z -0.1000  R 0.1000  F 10.0000 \r\n"
              "X 1.0000  Y 2.0000 \r\n"
              "X 2.0000  Y 2.0000 \r\n"
              "G80\r\n");
    Edit<RectHoles>(4, [](RectHoles& d) {
        EXPECT_EQ(d.referenceRadio->GetSelection(), 3);
        // Selection 2 puts the origin at the centre, so the unit square that ran from 0 to 1 now
        // runs from -0.5 to 0.5 both ways.
        Choose(d.referenceRadio, 2);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(Gcode(4),
              "G00 Z1.0000 \r\n"
              "G81 X -0.5000  Y -0.5000  Z -0.1000  R 0.1000  F 10.0000 \r\n"
              "X 0.5000  Y -0.5000 \r\n"
              "X 0.5000  Y 0.5000 \r\n"
              "X -0.5000  Y 0.5000 \r\n"
              "G80\r\n");
    Edit<HoleList>(5, [](HoleList& d) {
        EXPECT_EQ(d.holeGrid->GetCellValue(0, 0), "1.0000");
        d.holeGrid->SetCellValue(1, 0, "2");
        d.holeGrid->SetCellValue(1, 1, "3");
        Press(d, wxID_OK);
    });
    // The list writes feed 5 with G81 too, where the other three patterns write 10.
    EXPECT_EQ(Gcode(5),
              "G00 Z1.0000 \r\n"
              "G81 X 1.0000  Y 1.0000  Z -0.1000  R 0.1000  F 5.0000 \r\n"
              "X 2.0000  Y 3.0000 \r\n"
              "G80\r\n");
    // Adding a pattern does write its group, as the tests above show, so this holds only while
    // nothing is added in this test.
    EXPECT_FALSE(frame->Settings()->HasGroup("/HoleCircle")) << "an edit is not remembered";
}

TEST_F(HoleEdits, CancelLeavesEveryPatternAndItsChoicesAsTheyWere)
{
    OpenHoleJob();
    // Both forms are kept for comparison: the job lines hold the operations as they are saved, the
    // program text what they write as G-code.
    const std::string program = frame->Jobs().BuildProgramText();
    std::vector<std::string> lines;
    for (int row = 2; row <= 5; ++row) lines.push_back(frame->Jobs().FindOp(row)->GetJobLine());
    Edit<HoleCircle>(2, [](HoleCircle& d) {
        Choose(d.cycleRadio, kHolePeck);
        Type(d.numberText, "9");
        Press(d, wxID_CANCEL);
    });
    Edit<LineHoles>(3, [](LineHoles& d) {
        Choose(d.cycleRadio, kHoleHandDrill);
        Press(d, wxID_CANCEL);
    });
    Edit<RectHoles>(4, [](RectHoles& d) {
        Choose(d.referenceRadio, 0);
        Choose(d.patternRadio, 1);
        Choose(d.cycleRadio, kHoleDeep);
        Press(d, wxID_CANCEL);
    });
    Edit<HoleList>(5, [](HoleList& d) {
        // ClearGrid empties the cells but keeps the rows, so the dialog holds no hole when it is
        // cancelled.
        d.holeGrid->ClearGrid();
        Choose(d.cycleRadio, kHolePeck);
        Press(d, wxID_CANCEL);
    });
    // lines starts at row 2, hence the offset.
    for (int row = 2; row <= 5; ++row) EXPECT_EQ(frame->Jobs().FindOp(row)->GetJobLine(), lines[row - 2]) << row;
    EXPECT_EQ(frame->Jobs().BuildProgramText(), program);
}

TEST_F(HoleEdits, ARefusedEditKeepsTheDialogOpenAndTheOperationUnchanged)
{
    OpenHoleJob();
    const std::string before = Gcode(4);
    Edit<RectHoles>(4, [](RectHoles& d) {
        // One hole across the width leaves no spacing to divide the side by, and OK is refused
        // with a message.
        Type(d.numberInWidthText, "1");
        Press(d, wxID_OK);
        EXPECT_TRUE(d.IsModal());
        // The refused OK left the dialog modal, so it has to be cancelled for EditOp to return.
        // The single box checked below also shows that Cancel raises none of its own.
        Press(d, wxID_CANCEL);
    });
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message, "Must have more than 1 hole in Width");
    EXPECT_EQ(Gcode(4), before);
}

}  // namespace
