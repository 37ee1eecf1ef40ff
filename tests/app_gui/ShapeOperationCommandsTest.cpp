// The operation commands of the link, slot, polygon, engraving, user G-code, gear, spline and
// thread dialogs: each operation added from its menu item or button down to the G-code it writes,
// and every kind edited again through its dialog.
#include "app/FrameIds.h"
#include "dialogs/shapes/ArcSlot.h"
#include "dialogs/shapes/Engrave.h"
#include "dialogs/shapes/EnterGCode.h"
#include "dialogs/shapes/Gear.h"
#include "dialogs/shapes/KeywaySlot.h"
#include "dialogs/shapes/Link.h"
#include "dialogs/shapes/PolygonW.h"
#include "dialogs/shapes/Spline.h"
#include "dialogs/shapes/ThreadMill.h"
#include "operations/records/opEngrave.h"
#include "operations/records/opEnterGcode.h"
#include "operations/records/opGear.h"
#include "operations/records/opLink.h"
#include "operations/records/opPolygon.h"
#include "operations/records/opSlotArc.h"
#include "operations/records/opSlotLinear.h"
#include "operations/records/opSpline.h"
#include "operations/records/opThreadmill.h"
#include "tests/app_gui/OperationCommandsFixture.h"
#include "tests/support/CaseName.h"

#include <wx/fileconf.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs dialog commands through the frame and compares the G-code text of the row they add. A case
// opens a job holding its settings and one tool, sends a menu or button event, fills in the dialog
// while it runs modally, then reads the third row back through LastGcode. Cases also look up a
// value the dialog stored in the settings, in memory and on disk. The tests after the table cover
// what it does not hold: an engraving whose font path depends on the running application, and
// edits of existing rows through EditOp, both cancelled and accepted.
class ShapeOperationCommands : public OperationCommands {
protected:
    // The G-code the last operation wrote, once it is the operation of the type.
    std::string LastGcode(int type)
    {
        // Settings, tool and the new operation make three rows. A wrong count is reported and the
        // text still compared, which shows more of what went wrong.
        EXPECT_EQ(frame->Jobs().Count(), 3);
        if (Last().Type() != type) {
            // gtest's fatal ASSERT macros need a function returning void, so a wrong type is
            // recorded here and an empty text returned, which then fails the caller's comparison
            // too.
            ADD_FAILURE() << "the last row is of type " << Last().Type();
            return {};
        }
        return Last().GetGcodeText();
    }
};

// An operation added from its menu item or button: its dialog filled in and accepted, the
// G-code the operation writes and a value the dialog remembers (none where `key` is empty).
struct AddCase {
    // Shown by gtest as the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    std::string name;
    int command;
    wxEventType event;
    std::function<void(wxDialog&)> fill;
    int type;
    // Compared whole, so line ends, the space before them and the order of the words all count.
    std::string gcode;
    std::string key;
    std::string remembered;
};
using test_cases::PrintTo;

class ShapeOperationAdded : public ShapeOperationCommands, public testing::WithParamInterface<AddCase> {
public:
    // Static and public because the instantiation below calls it from outside the class, while
    // gtest registers the tests and before a fixture object exists.
    static std::vector<AddCase> Cases();
};

TEST_P(ShapeOperationAdded, WritesItsGcodeAndRemembersTheDialog)
{
    // The job must be open with its tool before the command is sent: the expected paths are offset
    // by that tool's radius, 0.125, and the dialog's row has to land third.
    const AddCase& c = GetParam();
    OpenJobWithTool();
    WithDialog(c.command, c.event, c.fill);
    EXPECT_EQ(LastGcode(c.type), c.gcode);
    if (c.key.empty()) return;
    EXPECT_EQ(frame->Settings()->Read(c.key).utf8_string(), c.remembered);
    // The group is the part of the key between its first two slashes: for "/Link/R2" the second
    // slash is at 5, so four characters from 1 give "Link" and the section looked for is "[Link]".
    const std::string group = "[" + c.key.substr(1, c.key.find('/', 1) - 1) + "]";
    EXPECT_NE(SettingsOnDisk().find(group), std::string::npos) << group;
}

std::vector<AddCase> ShapeOperationAdded::Cases()
{
    // Built before the application starts, so a case may hold plain values and functions but
    // nothing read from the frame or its folders. The functions run later, once their dialog is
    // open.
    return {
        {"ALinkFromItsMenuItem", FrameId::MenuLink, wxEVT_MENU, On<Link>([](Link& d) {
             // Half the width plus the tool radius is 0.625 and the first end's path radius 1.125,
             // so the edge meets it at the root of 1.2656 - 0.3906, which is 0.9354. For the
             // second end the root of 0.7656 - 0.3906 is 0.6124, taken from X2 to give 1.3876.
             Type(d.lengthText, "2");
             Type(d.widthText, "1");
             Type(d.radius1Text, "1");
             Type(d.radius2Text, "0.75");
             Type(d.zDepthText, "-0.1");
             Type(d.zStepText, "0.1");
             Press(d, wxID_OK);
         }),
         opLink::kType,
         // Clockwise round the outside, the tool 0.125 off: the top edge 0.625 up meets the first
         // end at 0.9354 and the second end (radius 0.875 about X2) at 1.3876.
         "G00 Z1.0000 \r\n"
         "X-1.1250 Y0.0000 \r\n"
         "G01 Z0.1000 F10.00 \r\n"
         "Z0.0000 \r\n"
         "Z-0.1000 \r\n"
         "G02 X0.9354 Y0.6250 I1.1250 J-0.0000 \r\n"
         "G01 X1.3876 \r\n"
         "G02 X2.8750 Y0.0000 I0.6124 J-0.6250 \r\n"
         "X1.3876 Y-0.6250 I-0.8750 J0.0000 \r\n"
         "G01 X0.9354 \r\n"
         "G02 X-1.1250 Y0.0000 I-0.9354 J0.6250 \r\n"
         "G00 Z1.0000 \r\n",
         "/Link/R2", "0.7500"},
        {"AnArcSlotFromItsButton", FrameId::ArcSlotButton, wxEVT_BUTTON, On<ArcSlot>([](ArcSlot& d) {
             // Half the width less the tool radius is 0.125, so the finishing arcs run at radii
             // 1.875 and 2.125, and the end caps turn on 0.125. A depth of 0.1 with a step of 0.1
             // makes a single pass.
             Type(d.radiusText, "2");
             Type(d.widthText, "0.5");
             Type(d.startAngleText, "0");
             Type(d.arcAngleText, "90");
             Type(d.zDepthText, "-0.1");
             Type(d.zStepText, "0.1");
             Press(d, wxID_OK);
         }),
         opSlotArc::kType,
         // Down the centre line from 0 to 90 degrees, then round the slot 0.125 inside its edges.
         "G00 Z1.0000 \r\n"
         "X2.0000 Y0.0000 \r\n"
         "Z0.1000 \r\n"
         "G01 Z-0.1000 F5.00 \r\n"
         "G03 X0.0000 Y2.0000 I-2.0000 \r\n"
         "G01 X0.0000 Y1.8750 \r\n"
         "G02 X1.8750 Y0.0000 I-0.0000 J-1.8750 \r\n"
         "G03 X2.1250 I0.1250 \r\n"
         "X0.0000 Y2.1250 I-2.1250 \r\n"
         "X0.0000 Y1.8750 I-0.0000 J-0.1250 \r\n"
         "G00 Z1.0000 \r\n",
         "/ArcSlot/ArcAngle", "90.0000"},
        {"AKeywaySlotFromItsMenuItem", FrameId::MenuKeywaySlot, wxEVT_MENU, On<KeywaySlot>([](KeywaySlot& d) {
             // The length is measured between the end centres, X0 and X2. After the centre line
             // the tool goes round the slot twice, 0.125 either side of it: 0.25 for half the
             // width less the tool radius. The empty key skips the settings check for this case.
             Type(d.lengthText, "2");
             Type(d.widthText, "0.5");
             Type(d.zDepthText, "-0.1");
             Type(d.zStepText, "0.1");
             Press(d, wxID_OK);
         }),
         opSlotLinear::kType,
         "G00 Z1.0000 \r\n"
         "X0.0000 Y0.0000 \r\n"
         "Z0.1000 \r\n"
         "G01 Z-0.1000 F5.00 \r\n"
         "X2.0000 \r\n"
         "Y0.1250 F10.00 \r\n"
         "X0.0000 \r\n"
         "G03 Y-0.1250 J-0.1250 \r\n"
         "G01 X2.0000 \r\n"
         "G03 Y0.1250 J0.1250 \r\n"
         "G01 X0.0000 \r\n"
         "G03 Y-0.1250 J-0.1250 \r\n"
         "G01 X2.0000 \r\n"
         "G03 Y0.1250 J0.1250 \r\n"
         "G00 Z1.0000 \r\n",
         "", ""},
        {"APolygonFromItsButton", FrameId::PolygonButton, wxEVT_BUTTON, On<PolygonW>([](PolygonW& d) {
             // With nothing remembered in the fresh home the side count starts at 0, so the 4
             // found in the settings afterwards can come from nowhere but this entry.
             EXPECT_EQ(d.sidesText->GetValue(), "0");
             Type(d.diameterText, "2");
             Type(d.sidesText, "4");
             Choose(d.cutLineRadio, 1);
             Type(d.zDepthText, "-0.1");
             Type(d.zStepText, "0.1");
             Press(d, wxID_OK);
         }),
         opPolygon::kType,
         // Outside a square 2 across its flats: its corners 1.4142 out, the tool's centre 1.5910.
         "G00 Z1.0000 \r\n"
         "X1.5910 Y0.0000 \r\n"
         "Z0.1000 \r\n"
         "G01 Z-0.1000 F5.00 \r\n"
         "X0.0000 Y-1.5910 \r\n"
         "X-1.5910 Y-0.0000 \r\n"
         "X-0.0000 Y1.5910 \r\n"
         "X1.5910 Y0.0000 \r\n"
         "G00 Z1.0000 \r\n",
         "/PolygonW/NumSides", "4"},
        {"TheUsersGcodeAsTyped", FrameId::MenuUserGcode, wxEVT_MENU, On<EnterGCode>([](EnterGCode& d) {
             // The text goes out with its own line feeds unchanged and one CR LF added after it.
             // The remembered value must keep the line feeds as well, or the next dialog would
             // show the code on one line.
             Type(d.codeText, "G0 X1 (check)\nM0\n");
             Press(d, wxID_OK);
         }),
         opEnterGcode::kType,
         "G0 X1 (check)\n"
         "M0\n"
         "\r\n",
         "/UserGCode/Code", "G0 X1 (check)\nM0\n"},
        {"AGearFromItsButton", FrameId::GearButton, wxEVT_BUTTON, On<Gear>([](Gear& d) {
             // Two teeth put the index moves at 0 and 180 degrees, and a last one to 360 brings
             // the axis round to where it began. The Setup value checked afterwards is one this
             // function leaves untouched.
             Type(d.xOriginText, "0");
             Type(d.xEndText, "1");
             Type(d.diameterText, "2");
             Type(d.teethText, "2");
             Type(d.toothDepthText, "0.1");
             Type(d.stepDepthText, "0.1");
             Press(d, wxID_OK);
         }),
         opGear::kType,
         // Two teeth half a turn apart, each cut in two passes from the retract at -Y.
         "G00 X0.0000 Y-1.0000 \r\n"
         "G0 A 00 \r\n"
         "G01 Y0.0500 F10.00 \r\n"
         "X1.0000 \r\n"
         "G00 Y-1.0000 \r\n"
         "X0.0000 \r\n"
         "G01 Y0.1000 \r\n"
         "X1.0000 \r\n"
         "G00 Y-1.0000 \r\n"
         "X0.0000 \r\n"
         "G0 A 180.0000 \r\n"
         "G01 Y0.0500 \r\n"
         "X1.0000 \r\n"
         "G00 Y-1.0000 \r\n"
         "X0.0000 \r\n"
         "G01 Y0.1000 \r\n"
         "X1.0000 \r\n"
         "G00 Y-1.0000 \r\n"
         "X0.0000 \r\n"
         "G0 A 360.0000 \r\n",
         "/Gear/Setup", "1"},
        {"ASplineFromItsMenuItem", FrameId::MenuSpline, wxEVT_MENU, On<Spline>([](Spline& d) {
             // The width equals the tool's diameter, so no sideways offset appears in the program:
             // each slot is one line, run forward at the plunge feed, then back and forward again
             // at the cutting feed.
             Type(d.x2Text, "1");
             Type(d.widthText, "0.25");
             Type(d.countText, "2");
             Type(d.zDepthText, "-0.1");
             Type(d.zStepText, "0.1");
             Press(d, wxID_OK);
         }),
         opSpline::kType,
         // Two slots as wide as the tool, half a turn apart.
         "G00 X0.0000 Y0.0000 Z1.0000 \r\n"
         "G0 A 00 \r\n"
         "Z0.1000 \r\n"
         "G01 Z-0.1000 F5.00 \r\n"
         "X1.0000 \r\n"
         "X0.0000 F10.00 \r\n"
         "X1.0000 \r\n"
         "G00 Z1.0000 \r\n"
         "G0 A 180.0000 \r\n"
         "X0.0000 \r\n"
         "Z0.1000 \r\n"
         "G01 Z-0.1000 F5.00 \r\n"
         "X1.0000 \r\n"
         "X0.0000 F10.00 \r\n"
         "X1.0000 \r\n"
         "G00 Z1.0000 \r\n"
         "G0 A 360.0000 \r\n",
         "", ""},
        {"AThreadFromItsButton", FrameId::ThreadMillButton, wxEVT_BUTTON, On<ThreadMill>([](ThreadMill& d) {
             // The label depends on the job's units, and this job is in inches, so the 10 typed
             // below means threads per inch: 0.1 a turn, which takes two turns from Z-0.2 to Z0.
             // The centre circles at 0.25 - 0.125 = 0.125.
             EXPECT_EQ(d.pitchLabel->GetLabel(), "TPI");
             Type(d.diameterText, "0.5");
             Type(d.pitchText, "10");
             Type(d.zBottomText, "-0.2");
             Press(d, wxID_OK);
         }),
         opThreadmill::kType,
         // Ten threads to the inch: two turns up a bore, the tool's centre 0.125 off the axis.
         "(Thread is Inside  Right hand Climb Dizi)\r\n"
         "G00 Z1.0000 \r\n"
         "X0.0000 Y0.0000 \r\n"
         "Z-0.2000 \r\n"
         "G01 Y0.1250 F10.00 \r\n"
         "G03 Z-0.1000 J-0.1250 \r\n"
         "Z0.0000 J-0.1250 \r\n"
         "G00 Y0.0000 \r\n"
         "Z1.0000 \r\n",
         "", ""},
    };
}

INSTANTIATE_TEST_SUITE_P(ShapeOperationCommands, ShapeOperationAdded, testing::ValuesIn(ShapeOperationAdded::Cases()),
                         CaseName<AddCase>);

TEST_F(ShapeOperationCommands, AnEngravingIsAddedWithTheDefaultFontOfTheUsersFolder)
{
    // The font's path lies in the user folder of the temporary home, which is known once the
    // application runs, so this case cannot stand in the table above.
    OpenJobWithTool();
    const std::string font = JoinPath(JoinPath(app->Folders().userData, "Fonts"), "default.chr");
    WithDialog<Engrave>(FrameId::EngraveButton, wxEVT_BUTTON, [&font](Engrave& d) {
        EXPECT_EQ(d.fontFileText->GetValue(), font);
        EXPECT_EQ(d.fontStatus->GetLabel(), "");
        // The second stroke starts where the first ended, so the tool lifts to Z0.1 and plunges
        // again with no X or Y move between.
        Type(d.textText, "L");
        Type(d.heightText, "0.21");
        Type(d.zDepthText, "-0.01");
        Press(d, wxID_OK);
    });
    // The two strokes of the L, 0.01 to a font unit, from the default font.
    EXPECT_EQ(LastGcode(opEngrave::kType),
              "G00 Z0.1000 \r\n"
              "X0.0400 Y0.2100 \r\n"
              "G01 Z-0.0100 F5.00 \r\n"
              "Y0.0000 F10.00 \r\n"
              "G00 Z0.1000 \r\n"
              "G01 Z-0.0100 F5.00 \r\n"
              "X0.1600 F10.00 \r\n"
              "G00 Z0.1000 \r\n"
              "Z1.0000 \r\n");
    // The path is remembered although the test never typed it: accepting the dialog stores the
    // default it was opened with.
    EXPECT_EQ(frame->Settings()->Read("/Engrave/FontFile").utf8_string(), font);
}

TEST_F(ShapeOperationCommands, EveryKindIsEditedThroughItsOwnDialog)
{
    // Rows 2 to 10 must stay in the order of the titles below, as each row is matched to its title
    // by position.
    JobList saved;
    saved.Append(std::make_unique<opJobSettings>(JobFixture::Job()));
    saved.Append(std::make_unique<opTool>(JobFixture::Tool(1, 10)));
    saved.Append(std::make_unique<opLink>(LinkParams{}));
    saved.Append(std::make_unique<opSlotArc>(ArcSlotParams{}));
    saved.Append(std::make_unique<opSlotLinear>(KeywaySlotParams{}));
    saved.Append(std::make_unique<opPolygon>(PolygonParams{}));
    saved.Append(std::make_unique<opEngrave>(EngraveParams{}));
    saved.Append(std::make_unique<opEnterGcode>(UserGCodeParams{"M0"}));
    saved.Append(std::make_unique<opGear>(GearParams{}));
    saved.Append(std::make_unique<opSpline>(SplineParams{}));
    saved.Append(std::make_unique<opThreadmill>(ThreadMillParams{}));
    Open(saved);
    const char* titles[] = {"Link", "Arc Slot", "Keyway Slot", "Polygon", "Engrave Text",
                            "Enter g Code", "Gear", "Spline", "Thread Dizi"};
    // Eleven rows less the settings and the tool leave nine, one for each title. A kind added to
    // the job needs its title and a higher limit here.
    for (int row = 2; row < 11; ++row) {
        const std::string before = frame->Jobs().FindOp(row)->GetJobLine();
        std::string opened;
        // Armed before EditOp, which does not return until its dialog closes. Should no dialog
        // open, the title stays empty and the comparison below fails.
        WhenModalOpens([&opened](wxDialog& dialog) {
            opened = dialog.GetTitle().utf8_string();
            Press(dialog, wxID_CANCEL);
        });
        // A cancelled edit returns 0 too, so the result does not tell whether the row changed; the
        // job line compared below does.
        EXPECT_EQ(frame->EditOp(row), 0);
        toolkit->Yield();
        EXPECT_EQ(opened, titles[row - 2]);
        EXPECT_EQ(frame->Jobs().FindOp(row)->GetJobLine(), before) << titles[row - 2];
    }
}

TEST_F(ShapeOperationCommands, AnEditedPolygonWritesItsGcodeAgain)
{
    JobList saved;
    saved.Append(std::make_unique<opJobSettings>(JobFixture::Job()));
    saved.Append(std::make_unique<opTool>(JobFixture::Tool(1, 10)));
    // Filled by position: the fifth value is the side count, the 4 the dialog must show when it
    // opens.
    PolygonParams polygon{0, 0, 2, 0, 4, 0, 0, 1, 0, -0.1, 0.1, false, 50};
    saved.Append(std::make_unique<opPolygon>(polygon));
    Open(saved);
    // Copied before the edit, since the row's text is written again when the dialog is accepted.
    const std::string before = frame->Jobs().FindOp(2)->GetGcodeText();
    WhenModalOpens([](wxDialog& dialog) {
        auto& d = dynamic_cast<PolygonW&>(dialog);
        EXPECT_EQ(d.sidesText->GetValue(), "4");
        Type(d.sidesText, "6");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(frame->EditOp(2), 0);
    EXPECT_EQ(static_cast<const PolygonParams*>(frame->Jobs().FindOp(2)->GetData())->NumSides, 6);
    EXPECT_NE(frame->Jobs().FindOp(2)->GetGcodeText(), before);
    EXPECT_FALSE(frame->Settings()->HasGroup("/PolygonW")) << "an edit is not remembered";
}

}  // namespace
