/*
 * Tests the ToolSelect dialog, which edits a ToolRecord against the limits and units of a job and
 * can fill itself from a stored tool table. The fixture writes a table and names it in the job
 * before a dialog exists, because SetData is what brings the record and the table's tools into the
 * controls. Run then performs a list of user actions in the modal dialog, and the tests read the
 * grid row and the speed fields back as one string each. The record may change only through OK, so
 * the refusal and cancel tests compare it with a fresh QuarterInch().
 */
#include "dialogs/holes_tools/ToolSelect.h"
#include "dialogs/holes_tools/ToolTableFolder.h"
#include "operations/records/opTool.h"
#include "tests/dialogs/holes_tools_gui/ToolDialogFixture.h"
#include "tests/support/TempHome.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// The seven fields are tool number, description, diameter, flutes, type, ramp angle and units.
// Type 0 is listed as HSS and 2 as Carb; units 0 is inch and 1 is MM. The second tool is metric,
// so the list mixes both units.
constexpr const char* kTable = "1|1/2 HSS end mill|0.5000|2|0|3.0000|0\r\n"
                               "2|10 mm carbide|10.0000|4|2|2.0000|1\r\n"
                               "7|1/8 carbide|0.1250|2|2|0.0000|0\r\n";

// A quarter-inch carbide end mill the steel job accepts.
ToolRecord QuarterInch()
{
    ToolRecord t;
    t.ToolNum = 3;
    t.ToolDia = t.UserDia = 0.25;
    t.Flutes = 2;
    t.Type = 2;
    // The speeds agree with each other: 250 * 12 / (pi * 0.25) is about 3820 rpm, 3820 * 2 flutes
    // * 0.0025 gives a feed of 19.1, and the plunge factor 0.5 gives 9.55. All lie below the
    // maxima of the steel job, so the unchanged tool shows nothing in red.
    t.SFM = 250;
    t.ChipLoad = 0.0025;
    t.Speed = 3820;
    t.Feed = 19.1;
    t.Plunge = 9.55;
    t.RampAngle = 3;
    t.Flood = 1;
    std::strcpy(t.Description, "1/4 end mill");
    t.TapPitch = 20;
    t.TapRPM = 300;
    return t;
}

std::string Line(const ToolRecord& t)
{
    // Two records count as equal when opTool writes the same job line for both, so a difference
    // the line does not carry goes unnoticed here.
    return opTool(t).GetJobLine();
}

class ToolSelectDialog : public ToolDialogTest {
protected:
    // The base class members job and folder are constructed before this body runs, so the table
    // can be written and its path stored here. A test that needs another table replaces the path
    // before it calls SetData.
    ToolSelectDialog() { job.ToolTableName = folder.Write("Shop.wtl", kTable); }

    int Run(ToolRecord& record, const std::function<void(ToolSelect&)>& actions)
    {
        // The dialog lives only for this call, but it works on the caller's record and on the
        // fixture's job. Changes to job must therefore be made before Run. The result is the
        // button's id, or kLeftOpen when the actions end with the dialog still open.
        ToolSelect dialog(nullptr);
        dialog.SetData(&record, &job);
        return RunModal(dialog, [&] { actions(dialog); });
    }

    static void Click(ToolSelect& d, int id) { Press(d, id); }

    static std::string Fields(const ToolSelect& d)
    {
        std::string shown;
        // Each value is followed by a space, the last one too, so the expected strings end in a
        // blank. A field drawn in red gets the suffix "(red)", which lets one comparison check
        // both the text and the mark.
        for (const wxTextCtrl* f : {d.sfmText, d.chipLoadText, d.rpmText, d.feedText, d.plungeText})
            shown += f->GetValue().utf8_string() + (f->GetForegroundColour() == *wxRED ? "(red) " : " ");
        return shown;
    }

    static std::string Row(const ToolSelect& d)
    {
        std::string row;
        // The grid has its own column order, unlike the table file: number, diameter, units,
        // flutes, type, ramp angle, description.
        for (int c = 0; c < ToolSelect::kColumns; ++c) row += d.toolGrid->GetCellValue(0, c).utf8_string() + "|";
        return row;
    }
};

TEST_F(ToolSelectDialog, ShowsTheToolWithTheUnitsOfTheJob)
{
    ToolRecord record = QuarterInch();
    ToolSelect dialog(nullptr);
    dialog.SetData(&record, &job);
    EXPECT_EQ(dialog.GetTitle(), "Select a New Tool");
    EXPECT_EQ(Row(dialog), "3|0.2500|Inch|2|Carb|3.000|1/4 end mill|");
    EXPECT_EQ(Fields(dialog), "250 0.0025 3820 19.10 9.55 ");
    EXPECT_TRUE(dialog.floodCheck->GetValue());
    EXPECT_FALSE(dialog.mistCheck->GetValue());
    EXPECT_EQ(dialog.pitchText->GetValue(), "20.0");
    EXPECT_EQ(dialog.tapRpmText->GetValue(), "300");
    EXPECT_EQ(dialog.notebook->GetSelection(), 0);
    EXPECT_EQ(dialog.unitLabel->GetLabel(), "Current job is in INCH units");
    EXPECT_EQ(dialog.sfmLabel->GetLabel(), "SFM");
    EXPECT_EQ(dialog.pitchLabel->GetLabel(), "TPI");

    // Changing the units relabels the fields but converts nothing: 250 stays 250 under SMM. A
    // ToolType of 1 opens the second notebook page, the one for taps. These changes reach the new
    // dialog alone, through its own SetData.
    job.Units = 1;
    record.ToolType = 1;
    record.Speed = 9000;  // shown at the machine's maximum, in red
    ToolSelect metric(nullptr);
    metric.SetData(&record, &job);
    EXPECT_EQ(metric.unitLabel->GetLabel(), "Current job is in METRIC units");
    EXPECT_EQ(metric.sfmLabel->GetLabel(), "SMM");
    EXPECT_EQ(metric.pitchLabel->GetLabel(), "Pitch in mm");
    EXPECT_EQ(metric.notebook->GetSelection(), 1);
    EXPECT_EQ(Fields(metric), "250 0.0025 4500(red) 19.10 9.55 ");
}

TEST_F(ToolSelectDialog, ListsTheToolsOfTheJobsTable)
{
    ToolRecord record = QuarterInch();
    ToolSelect dialog(nullptr);
    dialog.SetData(&record, &job);
    // "No Selection" takes index 0, and since this table has no bad lines, its three tools follow
    // at 1 to 3 in file order.
    ASSERT_EQ(dialog.toolChoice->GetCount(), 4u);
    EXPECT_EQ(dialog.toolChoice->GetString(0), "No Selection");
    EXPECT_EQ(dialog.toolChoice->GetString(1), "Tool#:1 Dia:0.5000 Units:Inch HSS  Dec:1/2 HSS end mill");
    EXPECT_EQ(dialog.toolChoice->GetString(2), "Tool#:2 Dia:10.0000 Units:MM Carb  Dec:10 mm carbide");
    EXPECT_EQ(dialog.toolChoice->GetSelection(), 0);
    EXPECT_TRUE(boxes.Shown().empty());

    // A table named by the job that does not exist is not created: nothing to choose.
    job.ToolTableName = (folder.Path() / "Missing.wtl").string();
    ToolSelect missing(nullptr);
    missing.SetData(&record, &job);
    EXPECT_EQ(missing.toolChoice->GetCount(), 1u);
    EXPECT_FALSE(std::filesystem::exists(job.ToolTableName));
}

TEST_F(ToolSelectDialog, AJobWithoutATableUsesTheDefaultTableOfItsUnits)
{
    // Must come before the first use of ToolTableFolder, so that the default table is written
    // under the temporary home. The object stays in scope for the whole test because both dialogs
    // look the folder up.
    TempHome home;
    std::filesystem::create_directories(ToolTableFolder::Path());
    // The stream is a temporary, closed at the end of the statement, so the table is complete on
    // disk before a dialog reads it. Only the metric default is written, which is why the inch
    // dialog has nothing but "No Selection".
    std::ofstream(ToolTableFolder::DefaultTable(1)) << "4|6 mm|6.0000|2|2|3.0000|1\r\n";
    job.ToolTableName.clear();
    ToolRecord record;
    ToolSelect inch(nullptr);
    inch.SetData(&record, &job);
    EXPECT_EQ(inch.toolChoice->GetCount(), 1u) << "no inch table";
    job.Units = 1;
    ToolSelect metric(nullptr);
    metric.SetData(&record, &job);
    ASSERT_EQ(metric.toolChoice->GetCount(), 2u);
    EXPECT_EQ(metric.toolChoice->GetString(1), "Tool#:4 Dia:6.0000 Units:MM Carb  Dec:6 mm");
}

TEST_F(ToolSelectDialog, LinesOfTheTableThatGiveNoToolAreNamedOnce)
{
    job.ToolTableName = folder.Write("Odd.wtl", "1|a|b|0.5000|2|0|3.0000|0\r\n2|ok|0.2500|2|0|0.0000|0\r\n2|again|0.3|2|0|0|0\r\n");
    ToolRecord record;
    ToolSelect dialog(nullptr);
    dialog.SetData(&record, &job);
    EXPECT_EQ(dialog.toolChoice->GetCount(), 2u);
    EXPECT_EQ(OnlyBox("Tool Table"), "The tool table \"" + job.ToolTableName +
                                         "\" has lines that give no tool:\r"
                                         "Line 1: has 8 fields instead of 7 (a \"|\" in the description shifts them)\r"
                                         "Line 3: tool 2 is on line 2 already");
}

// The worked examples: what the user sees on choosing a stored tool.
TEST_F(ToolSelectDialog, ChoosingAStoredToolWorksOutItsSpeedsAndLeavesTheRecord)
{
    ToolRecord record = QuarterInch();
    const int result = Run(record, [&](ToolSelect& d) {
        Choose(d.toolChoice, 1);
        EXPECT_EQ(Row(d), "1|0.5000|Inch|2|HSS|3.000|1/2 HSS end mill|");
        // 95 * 12 / (pi * 0.5) gives 726 rpm; 726 * 2 flutes * 0.0017 is a feed of 2.47, and half
        // of that, by the plunge factor, is 1.23.
        EXPECT_EQ(Fields(d), "95 0.0017 726 2.47 1.23 ");
        Choose(d.toolChoice, 3);  // 25,974 rpm held to the machine's 4500
        // The feed follows the speed after it is held, not before: 4500 * 2 * 0.0013 = 11.70, and
        // the plunge is half of it.
        EXPECT_EQ(Fields(d), "250 0.0013 4500(red) 11.70 5.85 ");
        Choose(d.toolChoice, 0);  // "No Selection" changes nothing
        EXPECT_EQ(Fields(d), "250 0.0013 4500(red) 11.70 5.85 ");
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(QuarterInch()));

    job.Units = 1;
    job.SfmCarbide = 250;
    Run(record, [&](ToolSelect& d) {
        Choose(d.toolChoice, 2);  // 76.2 m/min; the feed of 967.66 and its plunge held to the maxima
        // The speed comes from the surface speed as shown, 76, and not from 76.2: 76 * 1000 / (pi
        // * 10) is 2419 rpm, where 76.2 would give 2426. The plunge is taken from the feed before
        // that is held: half of 967.66 is far above 60, whereas half of the held 100 would be 50
        // and not red.
        EXPECT_EQ(Fields(d), "76 0.1000 2419 100.00(red) 60.00(red) ");
    });
}

TEST_F(ToolSelectDialog, TheCalculationButtonsWorkFromTheRowAndTheFieldsAsShown)
{
    ToolRecord record = QuarterInch();
    Run(record, [&](ToolSelect& d) {
        // SetCellValue puts the text straight into the grid without opening a cell editor. The
        // buttons read the row when they are pressed, so the number, units and flutes of the
        // record still apply.
        d.toolGrid->SetCellValue(0, ToolSelect::kDiameter, "0.5");
        d.toolGrid->SetCellValue(0, ToolSelect::kType, "HSS");
        Click(d, ToolSelect::ID_CALC_TOOL_PROPERTIES);
        // This button replaces the surface speed and the chip load only; the rpm, feed and plunge
        // keep the old tool's values until the other button is pressed.
        EXPECT_EQ(Fields(d), "95 0.0017 3820 19.10 9.55 ");
        Type(d.sfmText, "100");  // an override of the surface speed carries into the speeds
        Click(d, ToolSelect::ID_CALC_FEED_SPEED);
        // 100 * 12 / (pi * 0.5) is 764 rpm; times 2 flutes and 0.0017 that is a feed of 2.60, and
        // half of it is 1.30.
        EXPECT_EQ(Fields(d), "100 0.0017 764 2.60 1.30 ");

        // Without a diameter only the surface speed is worked out.
        d.toolGrid->SetCellValue(0, ToolSelect::kDiameter, "0");
        // Carb brings 250 into the surface speed, but with a diameter of 0 there is nothing to
        // work the rest out from, so the chip load and the speeds stay as they were and no box
        // appears.
        d.toolGrid->SetCellValue(0, ToolSelect::kType, "Carb");
        Click(d, ToolSelect::ID_CALC_TOOL_PROPERTIES);
        Click(d, ToolSelect::ID_CALC_FEED_SPEED);
        EXPECT_EQ(Fields(d), "250 0.0017 764 2.60 1.30 ");
        EXPECT_TRUE(boxes.Shown().empty());
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(Line(record), Line(QuarterInch()));
}

TEST_F(ToolSelectDialog, TypingAValueAtTheMaximumMarksItRed)
{
    ToolRecord record = QuarterInch();
    Run(record, [&](ToolSelect& d) {
        // The mark appears at the maximum itself, not just above it: 4500 is red and 4499 is not.
        // It follows the typing at once, without a button.
        Type(d.rpmText, "4500");
        EXPECT_EQ(d.rpmText->GetForegroundColour(), *wxRED);
        Type(d.rpmText, "4499");
        EXPECT_NE(d.rpmText->GetForegroundColour(), *wxRED);
        Type(d.plungeText, "60");
        EXPECT_EQ(d.plungeText->GetForegroundColour(), *wxRED);
        Type(d.feedText, "abc");  // no number reads as 0
        EXPECT_NE(d.feedText->GetForegroundColour(), *wxRED);
        Press(d, wxID_CANCEL);
    });
}

// A machine of 400 mm/min in an inch job: the feed is held to 15.74 in/min, marked, and OK
// takes what the dialog offered.
TEST_F(ToolSelectDialog, TheFeedHeldToAMaximumBetweenItsDecimalsIsAccepted)
{
    // The limit is 15.748 in/min. Rounded to two decimals it would read 15.75, above the maximum,
    // and OK would refuse the dialog's own figure; cut off it reads 15.74 and passes.
    job.MaxFeed = 400 / 25.4;
    ToolRecord record = QuarterInch();
    const int result = Run(record, [&](ToolSelect& d) {
        Choose(d.toolChoice, 1);
        Type(d.sfmText, "400");  // the 1/2 in tool at 3056 rpm: 24.45 in/min before the limit
        Type(d.chipLoadText, "0.004");
        Click(d, ToolSelect::ID_CALC_FEED_SPEED);
        // The plunge is half of the feed before the limit, 24.45, giving 12.22. Half of the held
        // 15.74 would be 7.87.
        EXPECT_EQ(Fields(d), "400 0.004 3056 15.74(red) 12.22 ");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].message;
    EXPECT_EQ(record.Feed, 15.74);
}

TEST_F(ToolSelectDialog, OkWritesTheToolAsEnteredWithItsDiameterInTheJobsUnits)
{
    // The job is metric while the tool's row stays in inches, so the two diameters of the record
    // must part. The feed limit is raised because the 300 entered below would exceed the usual
    // 100.
    job.Units = 1;
    job.MaxFeed = 1000;
    ToolRecord record = QuarterInch();
    const std::string longText(70, 'd');
    const int result = Run(record, [&](ToolSelect& d) {
        d.toolGrid->SetCellValue(0, ToolSelect::kToolNumber, "12");
        d.toolGrid->SetCellValue(0, ToolSelect::kDiameter, "0.5");
        d.toolGrid->SetCellValue(0, ToolSelect::kFlutes, "4");
        d.toolGrid->SetCellValue(0, ToolSelect::kRampAngle, "2.5");
        d.toolGrid->SetCellValue(0, ToolSelect::kDescription, longText);
        Type(d.rpmText, "2000");
        Type(d.feedText, "300");
        d.floodCheck->SetValue(false);
        d.mistCheck->SetValue(true);
        Choose(d.handRadio, 1);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(record.ToolType, 0);
    EXPECT_EQ(record.ToolNum, 12);
    EXPECT_EQ(record.UserDia, 0.5);
    // 0.5 in * 25.4 = 12.7 mm for the job, while UserDia keeps the 0.5 as entered along with its
    // units.
    EXPECT_DOUBLE_EQ(record.ToolDia, 12.7);
    EXPECT_EQ(record.ToolUnits, 0);
    EXPECT_EQ(record.Flutes, 4);
    EXPECT_EQ(record.RampAngle, 2.5);
    EXPECT_EQ(record.Speed, 2000);
    EXPECT_EQ(record.Feed, 300);
    EXPECT_EQ(record.Flood, 0);
    EXPECT_EQ(record.Mist, 1);
    EXPECT_EQ(record.TapHand, 1);
    // A description that is too long is shortened without a message: 63 of the 70 characters are
    // kept.
    EXPECT_EQ(std::string(record.Description), longText.substr(0, 63));
}

TEST_F(ToolSelectDialog, EntriesTheToolRefusesKeepTheDialogOpenWithTheRecordUnchanged)
{
    struct Case {
        const char* name;
        std::function<void(ToolSelect&)> enter;
        const char* message;
    };
    // Text that is no number and a number out of range are refused with different messages: "1/4"
    // as a diameter must be a number, while 0 is read and then found too small.
    const Case cases[] = {
        {"tap faster than the machine",
         [](ToolSelect& d) {
             d.notebook->SetSelection(1);
             Type(d.tapRpmText, "5000");
         },
         "Requested speed greater than Machine maximum"},
        {"no diameter", [](ToolSelect& d) { d.toolGrid->SetCellValue(0, ToolSelect::kDiameter, "0"); },
         "Tool Diameter must be larger than .001"},
        {"plunge too slow", [](ToolSelect& d) { Type(d.plungeText, "0.005"); }, "Plunge must be greater than .01"},
        {"feed above the machine", [](ToolSelect& d) { Type(d.feedText, "150"); },
         "Requested feed greater than Machine maximum"},
        {"diameter that is no number", [](ToolSelect& d) { d.toolGrid->SetCellValue(0, ToolSelect::kDiameter, "1/4"); },
         "Tool Dia must be a number"},
        {"half a flute", [](ToolSelect& d) { d.toolGrid->SetCellValue(0, ToolSelect::kFlutes, "2.5"); },
         "Flutes must be a whole number"},
        {"emptied chip load", [](ToolSelect& d) { Type(d.chipLoadText, ""); }, "Chip Load must be a number"},
        {"description with a bar",
         [](ToolSelect& d) { d.toolGrid->SetCellValue(0, ToolSelect::kDescription, "1/4|end mill"); },
         "Text fields cannot contain the character |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new answerer for each case collects that case's boxes alone, so the count of exactly
        // one is not upset by earlier cases.
        MessageBoxAnswerer answers;
        ToolRecord record = QuarterInch();
        const int result = Run(record, [&](ToolSelect& d) {
            c.enter(d);
            Press(d, wxID_OK);
        });
        // No button closed the dialog, since OK was refused; this is how the test tells a refusal
        // from a cancel.
        EXPECT_EQ(result, kLeftOpen);
        ASSERT_EQ(answers.Shown().size(), 1u);
        EXPECT_EQ(answers.Shown()[0].message, c.message);
        EXPECT_EQ(answers.Shown()[0].caption, "Invalid Entry");
        EXPECT_EQ(Line(record), Line(QuarterInch()));
    }
}

// The diameter and ramp angle cells keep what was typed: the tool takes the very number, or OK
// refuses the text by the column's name, rather than keeping the old value in its place.
TEST_F(ToolSelectDialog, TextTypedIntoANumberCellIsTakenOrRefusedAsTyped)
{
    ToolRecord record = QuarterInch();
    EXPECT_EQ(Run(record, [&](ToolSelect& d) {
                  // Typed through the cell's editor, because an editor may alter or reject text
                  // that SetCellValue would store as it is. The blanks around the number are
                  // accepted.
                  TypeInCell(*d.toolGrid, 0, ToolSelect::kDiameter, " 0.1875 ");
                  TypeInCell(*d.toolGrid, 0, ToolSelect::kRampAngle, "2.5");
                  Press(d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(record.UserDia, 0.1875);
    EXPECT_EQ(record.ToolDia, 0.1875);
    EXPECT_EQ(record.RampAngle, 2.5);

    // Each text begins with something a lenient parser would take: 0 from "0,25", 16 from "0x10"
    // and 3 from "3 deg". The whole text has to be a plain decimal number.
    const struct {
        int column;
        const char* text;
        const char* message;
    } refused[] = {
        {ToolSelect::kDiameter, "0,25", "Tool Dia must be a number"},
        {ToolSelect::kDiameter, "0x10", "Tool Dia must be a number"},
        {ToolSelect::kRampAngle, "3 deg", "Ramp Angle must be a number"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        MessageBoxAnswerer answers;
        // The accepted run above has changed the record, so it is set back before every refusal.
        record = QuarterInch();
        EXPECT_EQ(Run(record, [&](ToolSelect& d) {
                      TypeInCell(*d.toolGrid, 0, c.column, c.text);
                      Press(d, wxID_OK);
                  }),
                  kLeftOpen);
        ASSERT_EQ(answers.Shown().size(), 1u);
        EXPECT_EQ(answers.Shown()[0].message, c.message);
        EXPECT_EQ(Line(record), Line(QuarterInch()));
    }
}

TEST_F(ToolSelectDialog, ATapIsCheckedOnlyForItsSpeeds)
{
    ToolRecord record = QuarterInch();
    const int result = Run(record, [&](ToolSelect& d) {
        // The page open at OK decides the kind of tool: the second page stores ToolType 1, and the
        // milling checks are then left out.
        d.notebook->SetSelection(1);
        Type(d.chipLoadText, "0.00005");  // a milling value a tap does not use
        Type(d.pitchText, "1.25");
        Choose(d.holderRadio, 1);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(record.ToolType, 1);
    EXPECT_EQ(record.TapPitch, 1.25);
    EXPECT_EQ(record.TapHolder, 1);
}

TEST_F(ToolSelectDialog, CancelAndTheCloseBoxLeaveTheRecordAsItWas)
{
    const auto changeEverything = [](ToolSelect& d) {
        d.toolGrid->SetCellValue(0, ToolSelect::kDiameter, "0.75");
        Type(d.rpmText, "1200");
        d.notebook->SetSelection(1);
        Choose(d.handRadio, 1);
        d.mistCheck->SetValue(true);
    };
    ToolRecord record = QuarterInch();
    EXPECT_EQ(Run(record,
                  [&](ToolSelect& d) {
                      changeEverything(d);
                      Press(d, wxID_CANCEL);
                  }),
              wxID_CANCEL);
    // The same record goes through both ways of leaving, so the comparison at the end catches a
    // change made by either. Closing the window gives the same result as Cancel.
    EXPECT_EQ(Run(record,
                  [&](ToolSelect& d) {
                      changeEverything(d);
                      d.Close();
                  }),
              wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(QuarterInch()));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ToolSelectDialog, HelpOpensTheToolTopicAndKeepsTheDialogOpen)
{
    ToolRecord record = QuarterInch();
    std::vector<std::string> topics;
    ToolSelect dialog(nullptr);
    // The handler is set before the dialog runs, which Run has no place for, so this test builds
    // the dialog itself. It records the topic asked for.
    dialog.SetHelpHandler([&](const std::string& topic) { topics.push_back(topic); });
    dialog.SetData(&record, &job);
    EXPECT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_HELP); }), kLeftOpen);
    EXPECT_EQ(topics, std::vector<std::string>{"Tool Select"});
}

}  // namespace
