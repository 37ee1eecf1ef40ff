// The polyline command: a contour drawn entity by entity in its dialog, pocketed, saved as its
// job line and written as G-code that the reference interpreter runs to its end.
#include "app/FrameIds.h"
#include "dialogs/shapes/PolylineW.h"
#include "operations/records/opPolyline.h"
#include "tests/app_gui/OperationCommandsFixture.h"
#include "tests/core/interp/Rs274Reference.h"

#include <wx/fileconf.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>

namespace {

// Adds the drawing of a contour to the operation fixture. The helpers act on an open dialog, so
// they are called inside its modal run.
class PolylineCommands : public OperationCommands {
protected:
    // Types the point into the fields and presses the page's button.
    static void Enter(PolylineW& d, wxTextCtrl* x, wxTextCtrl* y, const char* xs, const char* ys, int button)
    {
        Type(x, xs);
        Type(y, ys);
        Press(d, button);
    }

    // An L of 2 by 2 with arms 1 wide, its inner corner rounded by a clockwise arc of 0.25.
    static void DrawFilletedL(PolylineW& d)
    {
        // The opening point is entered with the replace button and the rest is appended. One
        // opening, five lines, one arc and one closing entity make the 8 entities that the tests
        // below count on.
        Enter(d, d.openXText, d.openYText, "0", "0", PolylineW::ID_OPEN_REPLACE);
        Enter(d, d.lineXText, d.lineYText, "2", "0", PolylineW::ID_LINE_ADD);
        Enter(d, d.lineXText, d.lineYText, "2", "1", PolylineW::ID_LINE_ADD);
        Enter(d, d.lineXText, d.lineYText, "1.25", "1", PolylineW::ID_LINE_ADD);
        // The arc type and the centre go in before the end point, because Enter also presses the
        // button that adds the arc. The arc starts where the last line ended: (1.25, 1) lies 0.25
        // below the centre and (1, 1.25) lies 0.25 to its left, so both ends are on the radius.
        Choose(d.arcTypeRadio, PolylineW::kCentreArc);
        Type(d.arcCentreXText, "1.25");
        Type(d.arcCentreYText, "1.25");
        Enter(d, d.arcEndXText, d.arcEndYText, "1", "1.25", PolylineW::ID_ARC_ADD);
        Enter(d, d.lineXText, d.lineYText, "1", "2", PolylineW::ID_LINE_ADD);
        Enter(d, d.lineXText, d.lineYText, "0", "2", PolylineW::ID_LINE_ADD);
        Press(d, PolylineW::ID_CLOSE_ADD);
    }
};

// Checks one drawing in four forms: the job line, the remembered settings, the G-code and the
// moves that the interpreter reads from the program. The first three need no outside program and
// come first.
TEST_F(PolylineCommands, AFilletedLIsDrawnPocketedSavedAndRunsThroughTheReferenceInterpreter)
{
    OpenJobWithTool();
    WithDialog<PolylineW>(FrameId::PolylineButton, wxEVT_BUTTON, [](PolylineW& d) {
        DrawFilletedL(d);
        Choose(d.cutPathRadio, 3);
        Choose(d.zigSpiralRadio, 1);
        Choose(d.directionRadio, 1);
        Slide(d.stepOverSlider, 40);
        Type(d.zDepthText, "-0.2");
        Type(d.zStepText, "0.1");
        Press(d, wxID_OK);
    });
    ASSERT_EQ(frame->Jobs().Count(), 3);
    ASSERT_EQ(Last().Type(), opPolyline::kType);
    // After the cutting values each entity takes six fields: its type, its end point, the centre
    // of an arc and one more number. The types met here are 1 for the opening point, 3 for a line,
    // 5 for the arc and 2 for the closing entity.
    std::string expected = "POLYLINE|1|3|1|0.0000|0.0000|0.0000|-0.2000|0.1000|40.0000|"
                           "1|0.0000|0.0000|0.0000|0.0000|0.0000|"
                           "3|2.0000|0.0000|0.0000|0.0000|0.0000|"
                           "3|2.0000|1.0000|0.0000|0.0000|0.0000|"
                           "3|1.2500|1.0000|0.0000|0.0000|0.0000|"
                           "5|1.0000|1.2500|1.2500|1.2500|0.0000|"
                           "3|1.0000|2.0000|0.0000|0.0000|0.0000|"
                           "3|0.0000|2.0000|0.0000|0.0000|0.0000|"
                           "2|0.0000|0.0000|0.0000|0.0000|0.0000|";
    // The line has a fixed length: slots 8 up to kEntities, which the drawing does not use, are
    // written with type -1 and zeros.
    for (int i = 8; i < PolylineParams::kEntities; ++i) expected += "-1|0.0000|0.0000|0.0000|0.0000|0.0000|";
    EXPECT_EQ(Last().GetJobLine(), expected);
    // Entities count from 0 in the settings, so number 4 is the arc, after the opening point and
    // three lines.
    EXPECT_EQ(frame->Settings()->Read("/Polyline/Type4"), "5");
    EXPECT_EQ(frame->Settings()->Read("/Polyline/CX4"), "1.2500");

    const std::string& gcode = Last().GetGcodeText();
    EXPECT_NE(gcode.find("G02"), std::string::npos) << "the fillet is cut as an arc";
    const std::string rs274 = Rs274Reference::FindRs274();
    // The skip ends the test at this point, so anything that can be checked without the
    // interpreter belongs above it.
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    // The last argument is the tool table: tool 1 in pocket 1 with a diameter of 0.25.
    const auto trace = Rs274Reference::Run(rs274, ProgramListing(frame->Jobs().BuildProgramText()), "T1 P1 D0.25\n");
    EXPECT_EQ(trace.error, "");
    // A program without any motion would also finish without an error, so the moves are checked
    // separately.
    EXPECT_FALSE(trace.moves.empty());
}

// Runs the command by both of its routes, since each must show the box. The dialog is cancelled
// each time, so the job keeps its two rows.
TEST_F(PolylineCommands, TheMenuItemAndTheButtonShowTheWordOfCautionBeforeTheDialog)
{
    OpenJobWithTool();
    const std::pair<int, wxEventType> commands[] = {{FrameId::MenuPolyline, wxEVT_MENU},
                                                    {FrameId::PolylineButton, wxEVT_BUTTON}};
    for (auto [id, type] : commands) {
        SCOPED_TRACE(id);
        // The boxes of both passes add up in one list, so each pass compares with the number at
        // its own start.
        const size_t before = boxes.Shown().size();
        // Noted from inside the dialog, which tells a box shown before the dialog from one shown
        // after it. If the dialog never opens, the value stays 0 and the check fails.
        size_t boxesWhenOpened = 0;
        WithDialog<PolylineW>(id, type, [&](PolylineW& d) {
            boxesWhenOpened = boxes.Shown().size();
            Press(d, wxID_CANCEL);
        });
        ASSERT_EQ(boxes.Shown().size(), before + 1);
        EXPECT_EQ(boxesWhenOpened, before + 1) << "the box comes first";
        EXPECT_EQ(boxes.Shown().back().message, "This code is in test phase, please use caution");
        EXPECT_EQ(boxes.Shown().back().caption, "Message");
        // The mask leaves only the button bits, so an icon in the style does not matter: there
        // must be OK and nothing else.
        EXPECT_EQ(boxes.Shown().back().style & (wxOK | wxYES_NO | wxCANCEL), wxOK);
    }
    EXPECT_EQ(frame->Jobs().Count(), 2) << "cancelled";
}

// Changes both an entity and a cutting choice before cancelling, since the dialog must keep either
// kind of change away from the operation until OK.
TEST_F(PolylineCommands, EditingAndCancellingLeavesTheOperationAsItWas)
{
    OpenJobWithTool();
    WithDialog<PolylineW>(FrameId::MenuPolyline, wxEVT_MENU, [](PolylineW& d) {
        DrawFilletedL(d);
        Type(d.zDepthText, "-0.1");
        Type(d.zStepText, "0.1");
        Press(d, wxID_OK);
    });
    ASSERT_EQ(frame->Jobs().Count(), 3);
    const std::string line = Last().GetJobLine();
    const std::string gcode = Last().GetGcodeText();
    Answer<PolylineW>([](PolylineW& d) {
        EXPECT_EQ(d.entityList->GetCount(), 8u);
        // Entity 1 is the first line, which ends at (2, 0). It is replaced in the dialog by one
        // that ends at (3, 0), so a leak into the record would alter the job line.
        d.entityList->SetSelection(1);
        Enter(d, d.lineXText, d.lineYText, "3", "0", PolylineW::ID_LINE_REPLACE);
        Choose(d.cutPathRadio, 1);
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(frame->EditOp(2), 0);
    EXPECT_EQ(Last().GetJobLine(), line);
    EXPECT_EQ(Last().GetGcodeText(), gcode);
}

}  // namespace
