// The bolt-circle dialog, and with it what every hole dialog shares: the drill cycle, its
// picture, the fields it enables, the limits of the current tool and the milled-hole checks.
#include "dialogs/holes_tools/HoleCircle.h"
#include "dialogs/holes_tools/HoleSketches.h"
#include "tests/dialogs/holes_tools_gui/HoleDialogFixture.h"

#include <wx/statbmp.h>

#include <string>
#include <vector>

namespace {

// A circle of holes the fixture's job and tool accept.
HoleCircleParams Circle()
{
    // The refusal tests start from this record and spoil it in one respect, so it must pass each
    // check by itself: more than one hole, a depth of -0.5 below the top at 0, a peck above zero
    // and a hole of 0.5, twice the tool's 0.25.
    HoleCircleParams c;
    c.Xcen = 1;
    c.Ycen = 2;
    c.Num = 6;
    c.Dia = 3;
    c.StAng = 15;
    c.Depth = -0.5;
    c.Peck = 0.1;
    c.Type = kHoleDeep;
    c.HoleDia = 0.5;
    c.Ztop = 0;
    return c;
}

using HoleCircleDialog = HoleDialogTest<HoleCircle, opHoleCircle>;

// Each typed value differs from the one in Circle(), so a field that OK failed to write would keep
// its old number and show up in the comparison.
TEST_F(HoleCircleDialog, OkWritesEveryFieldAndTheCycleAndEndsWithOk)
{
    HoleCircleParams record = Circle();
    const int result = Run(record, [](HoleCircle& d) {
        Type(d.xText, "-2.5");
        Type(d.yText, "4");
        Type(d.numberText, "8");
        Type(d.diameterText, "5.25");
        Type(d.startAngleText, "22.5");
        Type(d.zTopText, "0.1");
        Type(d.zDepthText, "-0.75");
        Type(d.zStepText, "0.2");
        // The cycle is chosen before the diameter is typed, because the record opens on deep
        // drilling, where the hole diameter field is disabled.
        Choose(d.cycleRadio, kHolePocketed);
        Type(d.holeDiameterText, "0.625");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(boxes.Shown().empty());
    // The values stand in the order of the record's members, not of the typing: the top of 0.1 was
    // typed sixth but comes last, after the cycle and the hole diameter.
    const HoleCircleParams expected{-2.5, 4, 8, 5.25, 22.5, -0.75, 0.2, kHolePocketed, 0.625, 0.1};
    EXPECT_EQ(Line(record), Line(expected));
}

TEST_F(HoleCircleDialog, ShowsTheRecordWithFourDecimalsAndItsCountWhole)
{
    HoleCircleParams record = Circle();
    HoleCircle dialog(nullptr);
    // SetData alone fills the controls, so they can be read without running the dialog.
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(dialog.GetId(), HoleCircle::kId);
    EXPECT_EQ(dialog.GetTitle(), "Hole Circle");
    EXPECT_EQ(dialog.xText->GetValue(), "1.0000");
    EXPECT_EQ(dialog.numberText->GetValue(), "6");
    EXPECT_EQ(dialog.startAngleText->GetValue(), "15.0000");
    EXPECT_EQ(dialog.holeDiameterText->GetValue(), "0.5000");
    EXPECT_EQ(dialog.cycleRadio->GetSelection(), kHoleDeep);
    EXPECT_EQ(dialog.unitLabel->GetLabel(), "Current job is in INCH units");
    EXPECT_EQ(dialog.BuildSketch().Shapes(), HoleSketches::Circle(6, 15).Shapes());
    // The sketch is built from the text in the fields, not from the record, and can be asked for
    // at a moment when OK would refuse the text. A count of -3 must therefore pass through to the
    // sketch unharmed.
    Type(dialog.numberText, "-3");
    EXPECT_EQ(dialog.BuildSketch().Shapes(), HoleSketches::Circle(-3, 15).Shapes());
}

TEST_F(HoleCircleDialog, CancelAndTheCloseBoxLeaveTheRecordAndItsCycleAsTheyWere)
{
    // Shared by both ways out, so that each has a count, a depth and a cycle to throw away.
    const auto changeEverything = [](HoleCircle& d) {
        Type(d.numberText, "12");
        Type(d.zDepthText, "-1");
        Choose(d.cycleRadio, kHoleMilled);
    };
    HoleCircleParams record = Circle();
    EXPECT_EQ(Run(record,
                  [&](HoleCircle& d) {
                      changeEverything(d);
                      Press(d, wxID_CANCEL);
                  }),
              wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(Circle()));
    // The same record serves again: the check above has shown that the first run left it as it
    // was.
    EXPECT_EQ(Run(record,
                  [&](HoleCircle& d) {
                      // Close stands for the box in the title bar, and must end the run with the
                      // same result as the Cancel button.
                      changeEverything(d);
                      d.Close();
                  }),
              wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(Circle()));
}

TEST_F(HoleCircleDialog, ValuesThePatternOrItsMilledHoleRefusesKeepTheDialogOpen)
{
    // The name tells the cases apart in a failure, enter spoils one respect of a good circle, and
    // message is the whole text of the one box expected.
    struct Case {
        const char* name;
        std::function<void(HoleCircle&)> enter;
        const char* message;
    };
    // Some cases fail more than one check, and the message shows which comes first: a depth of 2
    // lies above the top at 0 as well, yet the rapid height is reported. A depth of 0.5 passes
    // that check and meets the next. For the holes out of range, a radius of 1.5 round a centre at
    // 999999 reaches 1000000.5, though the centre itself is accepted.
    const Case cases[] = {
        {"one hole", [](HoleCircle& d) { Type(d.numberText, "1"); }, "Must have more than 1 hole"},
        {"a fraction of a hole", [](HoleCircle& d) { Type(d.numberText, "3.5"); },
         "Number of Holes must be a whole number"},
        {"no count", [](HoleCircle& d) { Type(d.numberText, ""); }, "Number of Holes must be a whole number"},
        {"trailing letters", [](HoleCircle& d) { Type(d.diameterText, "12.5abc"); }, "Circle Diameter must be a number"},
        {"depth above the rapid height", [](HoleCircle& d) { Type(d.zDepthText, "2"); },
         "Rapid Height below depth of drill"},
        {"depth above the top", [](HoleCircle& d) { Type(d.zDepthText, "0.5"); }, "Ztop of work below Depth of hole"},
        {"more holes than a pattern holds", [](HoleCircle& d) { Type(d.numberText, "100001"); }, "Too many holes"},
        {"a centre beyond the range of a job", [](HoleCircle& d) { Type(d.xText, "2000000"); }, "X is out of range"},
        // A centre within the range whose circle of diameter 3 reaches beyond it.
        {"holes beyond the range of a job", [](HoleCircle& d) { Type(d.xText, "999999"); },
         "Hole positions out of range"},
        {"a circle no wider than the tool",
         [](HoleCircle& d) {
             // Choosing the cycle first enables the diameter field. The typed 0.25 equals the
             // tool's diameter, so the case holds the limit itself: the hole must be wider than
             // the tool, not just as wide.
             Choose(d.cycleRadio, kHoleMilled);
             Type(d.holeDiameterText, "0.25");
         },
         "Tool Diameter larger than circle diameter"},
        {"a pocket no wider than the tool",
         [](HoleCircle& d) {
             Choose(d.cycleRadio, kHolePocketed);
             Type(d.holeDiameterText, "0.2");
         },
         "Tool dia larger than pocket"},
        {"a milled hole without a step",
         [](HoleCircle& d) {
             // The hole keeps its 0.5 and so passes the diameter check, which leaves the zero step
             // as the only fault.
             Choose(d.cycleRadio, kHoleMilled);
             Type(d.zStepText, "0");
         },
         "Cut depth must be larger than Zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new Circle() and a new dialog, so no spoiled value is carried to the
        // next.
        ExpectRefused(Circle(), c.enter, c.message);
    }
}

TEST_F(HoleCircleDialog, ADrilledHoleTakesAnyDiameterAndACorrectedOkCloses)
{
    HoleCircleParams record = Circle();
    record.HoleDia = 0.25;  // as wide as the tool: only a milled hole minds
    const int result = Run(record, [](HoleCircle& d) {
        Choose(d.cycleRadio, kHoleMilled);
        // The first OK is refused and the run goes on, so the second meets the same dialog with
        // the same diameter and only the cycle changed.
        Press(d, wxID_OK);
        EXPECT_TRUE(d.IsModal());
        Choose(d.cycleRadio, kHoleDrill);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // One box for two presses of OK: the milled hole was refused and the drilled one raised
    // nothing.
    EXPECT_EQ(OnlyBox(), "Tool Diameter larger than circle diameter");
    EXPECT_EQ(record.Type, kHoleDrill);
}

TEST_F(HoleCircleDialog, ThePictureAndTheHoleDiameterFollowTheCycle)
{
    HoleCircleParams record = Circle();
    HoleCircle dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    // Deep drilling shares the drilling picture with hand drilling below; only the milled choice
    // between them changes it.
    EXPECT_EQ(dialog.shownPicture, DrillCycle::Picture::Drilling);
    EXPECT_FALSE(dialog.holeDiameterText->IsEnabled());
    EXPECT_FALSE(dialog.holeDiameterLabel->IsEnabled());
    EXPECT_TRUE(dialog.zStepText->IsEnabled());
    Choose(dialog.cycleRadio, kHoleMilled);
    EXPECT_EQ(dialog.shownPicture, DrillCycle::Picture::Milled);
    EXPECT_TRUE(dialog.holeDiameterText->IsEnabled());
    EXPECT_TRUE(dialog.holeDiameterLabel->IsEnabled());
    EXPECT_TRUE(dialog.picture->GetBitmap().IsOk());
    // Going back matters as much as going there: the diameter field must be disabled again and the
    // picture restored, not just changed on the first choice.
    Choose(dialog.cycleRadio, kHoleHandDrill);
    EXPECT_EQ(dialog.shownPicture, DrillCycle::Picture::Drilling);
    EXPECT_FALSE(dialog.holeDiameterText->IsEnabled());
    EXPECT_EQ(record.Type, kHoleDeep) << "a choice is no change to the record";
}

TEST_F(HoleCircleDialog, AMillingToolCannotTapAndAStoredTapOpensAsADrill)
{
    HoleCircleParams record = Circle();
    record.Type = kHoleTapped;
    const int result = Run(record, [](HoleCircle& d) {
        EXPECT_EQ(d.cycleRadio->GetSelection(), kHoleDrill);
        EXPECT_FALSE(d.cycleRadio->IsItemEnabled(kHoleTapped));
        // The cycle constants serve as the item indexes of the radio box, so this loop reaches
        // each cycle numbered below tapping. A change in the order of either must be made in both.
        for (int cycle = 0; cycle < kHoleTapped; ++cycle) EXPECT_TRUE(d.cycleRadio->IsItemEnabled(cycle)) << cycle;
        EXPECT_EQ(d.shownPicture, DrillCycle::Picture::Drilling);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // OK writes the cycle that is shown, so the stored tap becomes a drill though the user touched
    // nothing.
    EXPECT_EQ(record.Type, kHoleDrill);
}

TEST_F(HoleCircleDialog, ATapTapsOnlyTakesNoPeckAndWritesItsCycleOnOk)
{
    // The tool is changed before any dialog is made, since Run hands it to SetData, and the cycles
    // on offer depend on it.
    UseTap(1);
    HoleCircleParams record = Circle();
    // A separate copy for the cancelled run, so that the OK run starts from the untouched record
    // whatever the first one does.
    HoleCircleParams cancelled = record;
    EXPECT_EQ(Run(cancelled, [](HoleCircle& d) { Press(d, wxID_CANCEL); }), wxID_CANCEL);
    EXPECT_EQ(cancelled.Type, kHoleDeep) << "the tap's cycle is written on OK only";
    const int result = Run(record, [](HoleCircle& d) {
        EXPECT_EQ(d.cycleRadio->GetSelection(), kHoleTapped);
        EXPECT_EQ(d.shownPicture, DrillCycle::Picture::Tapping);
        for (int cycle = 0; cycle < kHoleTapped; ++cycle) EXPECT_FALSE(d.cycleRadio->IsItemEnabled(cycle)) << cycle;
        EXPECT_FALSE(d.zStepText->IsEnabled());
        // The pattern's check asks a tapped hole for a diameter, so the field stays open.
        EXPECT_TRUE(d.holeDiameterText->IsEnabled());
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(record.Type, kHoleTapped);
}

// The pattern asks a tapped hole for a diameter: a locked field would refuse the dialog for good.
TEST_F(HoleCircleDialog, ATappedPatternWithoutADiameterCanBeMendedInTheDialog)
{
    UseTap(1);
    HoleCircleParams record = Circle();
    record.HoleDia = 0;
    const int result = Run(record, [](HoleCircle& d) {
        Press(d, wxID_OK);
        // A failed ASSERT returns from this lambda only; the checks after Run are still made.
        ASSERT_TRUE(d.IsModal());
        ASSERT_TRUE(d.holeDiameterText->IsEnabled());
        // The new diameter equals the tool's own 0.25, which a milled hole would be refused for. A
        // tapped one needs only a diameter above zero.
        Type(d.holeDiameterText, "0.25");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(OnlyBox(), "Hole diameter must be larger than Zero");
    EXPECT_EQ(record.HoleDia, 0.25);
}

// A new tap repeats 0 times: its pattern would leave the first hole untapped.
TEST_F(HoleCircleDialog, ATapThatRepeatsNothingIsRefusedOnOk)
{
    UseTap(0);
    // The action is empty because the fault lies in the tool and not in a field; ExpectRefused
    // presses OK by itself.
    ExpectRefused(Circle(), [](HoleCircle&) {}, std::string(kTapRepsMessage));
}

TEST_F(HoleCircleDialog, HelpOpensTheDrillCircleTopic)
{
    // Declared before the dialog, whose help handler holds a reference to it, so it is still there
    // for as long as the dialog can call. A list also shows a topic opened twice.
    std::vector<std::string> topics;
    HoleCircleParams record = Circle();
    HoleCircle dialog(nullptr);
    dialog.SetHelpHandler([&](const std::string& topic) { topics.push_back(topic); });
    dialog.SetData(&record, &job, &tool);
    // Help must not end the dialog: the run is still open after the press.
    EXPECT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_HELP); }), kLeftOpen);
    EXPECT_EQ(topics, std::vector<std::string>{"Drill Circle"});
}

TEST_F(HoleCircleDialog, ANullRecordLeavesTheDialogEmpty)
{
    HoleCircle dialog(nullptr);
    dialog.SetData(nullptr, &job, &tool);
    EXPECT_EQ(dialog.numberText->GetValue(), "");
    // With no record to write to, OK must leave the dialog open instead of ending it as if
    // something had been saved.
    EXPECT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_OK); }), kLeftOpen);
}

}  // namespace
