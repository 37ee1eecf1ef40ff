/*
 * Covers the ToolStrategy dialog, which edits the speeds, feeds and coolant of a
 * ToolStrategyRecord for a tool that is already chosen. The record has no diameter or flutes, so
 * SetData takes the current tool beside the job, and the calculation button relies on it. As with
 * the tool dialog, Run plays the user's actions in a modal dialog and only OK may write to the
 * record. Results are compared as job lines, except where the exact stored number matters.
 */
#include "dialogs/holes_tools/ToolStrategy.h"
#include "operations/records/opToolStrategy.h"
#include "tests/dialogs/holes_tools_gui/ToolDialogFixture.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <functional>
#include <utility>

namespace {

ToolStrategyRecord Slower()
{
    ToolStrategyRecord s;
    s.SFM = 95;
    s.ChipLoad = 0.0017;
    s.Speed = 726;
    // More decimals than the dialog shows, so that a feed rewritten from its own display, 12.346,
    // can be told from the stored value.
    s.Feed = 12.34567;
    s.Plunge = 1.23;
    s.Mist = 1;
    s.RampAngle = 2;
    return s;
}

std::string Line(const ToolStrategyRecord& s)
{
    // Compares records by the job line opToolStrategy writes for them, as the tool tests do with
    // opTool.
    return opToolStrategy(s).GetJobLine();
}

class ToolStrategyDialog : public ToolDialogTest {
protected:
    ToolStrategyDialog()
    {
        // The values the button calculates with: a 1/2 in cutter with two flutes. Changing them
        // changes the figures expected below.
        tool.ToolDia = tool.UserDia = 0.5;
        tool.Flutes = 2;
    }

    int Run(ToolStrategyRecord& record, const std::function<void(ToolStrategy&)>& actions)
    {
        ToolStrategy dialog(nullptr);
        dialog.SetData(&record, &job, &tool);
        return RunModal(dialog, [&] { actions(dialog); });
    }

    ToolRecord tool;
};

TEST_F(ToolStrategyDialog, ShowsTheValuesAsStoredHeldToTheMachine)
{
    ToolStrategyRecord record = Slower();
    // Above the machine's 4500 rpm, so the dialog has to show the limit in place of the stored
    // speed.
    record.Speed = 6000;
    job.Units = 1;  // no conversion: the surface speed is in metres a minute
    ToolStrategy dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(dialog.GetTitle(), "Tool Strategy");
    EXPECT_EQ(dialog.sfmLabel->GetLabel(), "SMM");
    EXPECT_EQ(dialog.sfmText->GetValue(), "95");
    EXPECT_EQ(dialog.chipLoadText->GetValue(), "0.0017");
    EXPECT_EQ(dialog.rampAngleText->GetValue(), "2.000");
    EXPECT_EQ(dialog.rpmText->GetValue(), "4500");
    EXPECT_EQ(dialog.feedText->GetValue(), "12.346");
    EXPECT_EQ(dialog.plungeText->GetValue(), "1.23");
    EXPECT_FALSE(dialog.floodCheck->GetValue());
    EXPECT_TRUE(dialog.mistCheck->GetValue());

    // OK without a change stores the speed the machine allows, and the feed as it was stored.
    EXPECT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_OK); }), wxID_OK);
    // OK treats the two fields differently. The speed was lowered for display and the lowered
    // value is stored, while the feed was merely rounded for display, so its unrounded 12.34567
    // must survive an OK without an edit.
    EXPECT_EQ(record.Speed, 4500);
    EXPECT_EQ(record.Feed, Slower().Feed);
    EXPECT_TRUE(boxes.Shown().empty());
}

// The surface speed is named in the job's units, as the tool dialog names it.
TEST_F(ToolStrategyDialog, NamesTheSurfaceSpeedInTheJobsUnits)
{
    // Both units run through the same steps, with a new record and a new dialog each time because
    // the label is set from the job passed to SetData.
    for (const auto& [units, label] : {std::pair{0, "SFM"}, std::pair{1, "SMM"}}) {
        ToolStrategyRecord record = Slower();
        job.Units = units;
        ToolStrategy dialog(nullptr);
        dialog.SetData(&record, &job, &tool);
        EXPECT_EQ(dialog.sfmLabel->GetLabel(), label) << "units " << units;
    }
}

TEST_F(ToolStrategyDialog, OkWritesTheEnteredValues)
{
    ToolStrategyRecord record = Slower();
    const int result = Run(record, [](ToolStrategy& d) {
        Type(d.sfmText, "120");
        Type(d.chipLoadText, "0.002");
        Type(d.rampAngleText, "5");
        Type(d.rpmText, "1000");
        Type(d.feedText, "8");
        Type(d.plungeText, "4");
        d.floodCheck->SetValue(true);
        d.mistCheck->SetValue(false);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // Positional values in the record's order: surface speed, chip load, speed, feed, plunge,
    // flood, mist and ramp angle. The two coolant boxes are swapped against Slower(), so a mix-up
    // between them shows.
    ToolStrategyRecord expected{120, 0.002, 1000, 8, 4, 1, 0, 5};
    EXPECT_EQ(Line(record), Line(expected));
}

TEST_F(ToolStrategyDialog, CalcFeedAndSpeedWorksForTheCurrentTool)
{
    ToolStrategyRecord record = Slower();
    Run(record, [](ToolStrategy& d) {
        Press(d, ToolStrategy::ID_CALC_FEED_SPEED);
        // 95 * 12 / (pi * 0.5) is 726 rpm, times 2 flutes and 0.0017 a feed of 2.468, and with the
        // plunge factor 0.5 a plunge of 1.23. The speed and plunge equal the stored ones, so the
        // feed, shown as 12.346 before, is what proves the button worked.
        EXPECT_EQ(d.rpmText->GetValue(), "726");
        EXPECT_EQ(d.feedText->GetValue(), "2.468");
        EXPECT_EQ(d.plungeText->GetValue(), "1.23");
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(Line(record), Line(Slower()));
}

TEST_F(ToolStrategyDialog, EntriesTheStrategyRefusesKeepTheDialogOpenWithTheRecordUnchanged)
{
    const std::pair<std::function<void(ToolStrategy&)>, const char*> cases[] = {
        {[](ToolStrategy& d) { Type(d.plungeText, "0.0005"); }, "Plunge must be greater than .001"},
        {[](ToolStrategy& d) { Type(d.rpmText, "5"); }, "Spiindle speed must be greater than 10"},
        {[](ToolStrategy& d) { Type(d.feedText, "101"); }, "Requested feed greater than Machine maximum"},
        {[](ToolStrategy& d) { Type(d.rampAngleText, "x"); }, "Ramp Angle must be a number"},
    };
    for (const auto& [enter, message] : cases) {
        SCOPED_TRACE(message);
        // Takes the boxes of this case only, so one refused OK must account for exactly one
        // message.
        MessageBoxAnswerer answers;
        ToolStrategyRecord record = Slower();
        EXPECT_EQ(Run(record,
                      [&](ToolStrategy& d) {
                          enter(d);
                          Press(d, wxID_OK);
                      }),
                  kLeftOpen);
        ASSERT_EQ(answers.Shown().size(), 1u);
        EXPECT_EQ(answers.Shown()[0].message, message);
        EXPECT_EQ(Line(record), Line(Slower()));
    }
}

TEST_F(ToolStrategyDialog, CancelLeavesTheRecordAsItWas)
{
    ToolStrategyRecord record = Slower();
    EXPECT_EQ(Run(record,
                  [](ToolStrategy& d) {
                      Type(d.rpmText, "3000");
                      d.floodCheck->SetValue(true);
                      // Leaves through the window's close box, which must count as Cancel and drop
                      // both edits.
                      d.Close();
                  }),
              wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(Slower()));
}

}  // namespace
