/*
 * Drives the machine settings dialog over a MachineLimits record: SetData fills the fields from
 * it, and OK writes them back to the same record. The tests enter text inside RunModal, press a
 * button and then look at the record, so it must outlive the dialog's run. They cover the
 * conversion between feed units, limits with more decimals than the fields show, and entries that
 * OK refuses.
 */
#include "app/MachineSettings.h"
#include "tests/app_dialogs/SmallDialogDriver.h"
#include "tests/support/CaseName.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <wx/radiobox.h>
#include <wx/textctrl.h>

namespace {

using test_cases::PrintTo;

class MachineSettingsDialog : public SmallDialogTest {};

TEST_F(MachineSettingsDialog, ShowsTheLimits)
{
    MachineLimits limits;  // 4500, 100, 60
    MachineSettings dialog(nullptr);
    dialog.SetData(&limits);
    EXPECT_EQ(dialog.maxRpmText->GetValue(), "4500.0");
    EXPECT_EQ(dialog.maxFeedText->GetValue(), "100.00");
    EXPECT_EQ(dialog.maxPlungeText->GetValue(), "60.00");
}

// A leading space and a limit of 0 are accepted. The spindle speed keeps its second decimal,
// although the field shows only one when it is filled.
TEST_F(MachineSettingsDialog, OkTakesTheEnteredLimits)
{
    MachineLimits limits;
    MachineSettings dialog(nullptr);
    dialog.SetData(&limits);
    ASSERT_EQ(RunModal(dialog, [&] {
                  dialog.maxRpmText->SetValue("3000.55");
                  dialog.maxFeedText->SetValue(" 12");
                  dialog.maxPlungeText->SetValue("0");
                  Press(dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(limits.MaxRPM, 3000.55);
    EXPECT_EQ(limits.MaxFeed, 12);
    EXPECT_EQ(limits.MaxPlunge, 0);
}

// Switching to mm/min multiplies the feeds by 25.4: 100 becomes 2540 and 60 becomes 1524, while
// the spindle speed stays. OK stores the numbers in the units chosen, together with the choice.
TEST_F(MachineSettingsDialog, TheFeedsCarryTheirUnitsAndSwitchingConvertsThem)
{
    MachineLimits limits;  // inches a minute when nothing else was stored
    MachineSettings dialog(nullptr);
    dialog.SetData(&limits);
    EXPECT_EQ(dialog.feedUnitsRadio->GetSelection(), 0);
    EXPECT_EQ(dialog.feedUnitsRadio->GetString(0), "Inch/min");
    EXPECT_EQ(dialog.feedUnitsRadio->GetString(1), "mm/min");
    ASSERT_EQ(RunModal(dialog, [&] {
                  Choose(dialog.feedUnitsRadio, 1);
                  EXPECT_EQ(dialog.maxFeedText->GetValue(), "2540.00");
                  EXPECT_EQ(dialog.maxPlungeText->GetValue(), "1524.00");
                  EXPECT_EQ(dialog.maxRpmText->GetValue(), "4500.0");
                  dialog.maxPlungeText->SetValue("1000");
                  Press(dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(limits.FeedUnits, 1);
    EXPECT_EQ(limits.MaxFeed, 2540);
    EXPECT_EQ(limits.MaxPlunge, 1000);

    // A second dialog over the same record must open in mm/min and show 1000 as it is, without
    // converting it again.
    MachineSettings again(nullptr);
    again.SetData(&limits);
    EXPECT_EQ(again.feedUnitsRadio->GetSelection(), 1);
    EXPECT_EQ(again.maxPlungeText->GetValue(), "1000.00");
}

// The fields show one or two decimals; limits stored with more come back from OK as they were,
// also after the feeds were shown in the other units and back.
TEST_F(MachineSettingsDialog, OkGivesBackTheLimitsThatWereNotEdited)
{
    for (const bool switchUnits : {false, true}) {
        MachineLimits limits;
        limits.MaxRPM = 4500.1234;
        limits.MaxFeed = 39.3701;
        limits.MaxPlunge = 23.6221;
        const MachineLimits before = limits;
        MachineSettings dialog(nullptr);
        dialog.SetData(&limits);
        // The field shows 39.37 for 39.3701. Taking the shown text back on OK would lose the last
        // two decimals.
        EXPECT_EQ(dialog.maxFeedText->GetValue(), "39.37");
        ASSERT_EQ(RunModal(dialog, [&] {
                      if (switchUnits) {
                          Choose(dialog.feedUnitsRadio, 1);
                          Choose(dialog.feedUnitsRadio, 0);
                      }
                      Press(dialog, wxID_OK);
                  }),
                  wxID_OK);
        EXPECT_EQ(limits.MaxRPM, before.MaxRPM);
        // Converting to the other units and back may change the last bits, so the feeds are
        // compared within a few units in the last place. Without a switch they must be exactly
        // equal.
        EXPECT_DOUBLE_EQ(limits.MaxFeed, before.MaxFeed);
        EXPECT_DOUBLE_EQ(limits.MaxPlunge, before.MaxPlunge);
        if (!switchUnits) {
            EXPECT_EQ(limits.MaxFeed, before.MaxFeed);
            EXPECT_EQ(limits.MaxPlunge, before.MaxPlunge);
        }
    }
}

TEST_F(MachineSettingsDialog, CancelChangesNothing)
{
    MachineLimits limits;
    MachineSettings dialog(nullptr);
    dialog.SetData(&limits);
    ASSERT_EQ(RunModal(dialog, [&] {
                  dialog.maxRpmText->SetValue("1");
                  Press(dialog, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(limits.MaxRPM, 4500);
}

// GoogleTest looks for a PrintTo in the namespace of the type, so the using declaration above has
// to stay in the same namespace as this struct.
struct BadLimitCase {
    const char* name;
    // Indexes the array of text fields in the test below, so the two orders must agree.
    int field;  // 0 spindle, 1 feed, 2 plunge
    const char* text;
    const char* message;
};

class MachineSettingsRefusal : public SmallDialogTest, public testing::WithParamInterface<BadLimitCase> {};

// The entries are taken all together or not at all: the valid 8000 must not reach the record when
// another field is refused.
TEST_P(MachineSettingsRefusal, OkKeepsTheDialogOpenAndTheLimitsUnchanged)
{
    const auto& c = GetParam();
    MachineLimits limits;
    MessageBoxAnswerer boxes;
    MachineSettings dialog(nullptr);
    dialog.SetData(&limits);
    wxTextCtrl* const fields[] = {dialog.maxRpmText, dialog.maxFeedText, dialog.maxPlungeText};
    const int result = RunModal(dialog, [&] {
        dialog.maxRpmText->SetValue("8000");
        TypeKeys(fields[c.field], c.text);
        // The field does not filter keys, so a bad entry can be typed in full and is judged only
        // when OK is pressed.
        EXPECT_EQ(fields[c.field]->GetValue(), c.text) << "every key reaches the field";
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(result, kLeftOpen);
    EXPECT_EQ(limits.MaxRPM, 4500);
    EXPECT_EQ(limits.MaxFeed, 100);
    EXPECT_EQ(limits.MaxPlunge, 60);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message, c.message);
    EXPECT_EQ(boxes.Shown()[0].caption, "Invalid Entry");
}

// Text that is not entirely a number, a negative value and an empty field share one message; a
// number that is too large gets its own. Unlike a settings file, where "12abc" reads as 12, the
// dialog refuses it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MachineSettingsRefusal,
    testing::Values(BadLimitCase{"letters", 0, "abc", "Max Spindle RPM must be a number of 0 or more"},
                    BadLimitCase{"letters after the number", 1, "12abc", "Max Feed Rate must be a number of 0 or more"},
                    BadLimitCase{"letters after the spindle speed", 0, "6000rpm",
                                 "Max Spindle RPM must be a number of 0 or more"},
                    BadLimitCase{"letter after the plunge", 2, "4x", "Max Plunge Rate must be a number of 0 or more"},
                    BadLimitCase{"negative", 2, "-5", "Max Plunge Rate must be a number of 0 or more"},
                    BadLimitCase{"empty", 1, "", "Max Feed Rate must be a number of 0 or more"},
                    // Beyond the range of every number of a job: every operation would be refused.
                    BadLimitCase{"spindle speed beyond the range", 0, "1e7", "Max Spindle RPM is out of range"},
                    BadLimitCase{"feed beyond the range", 1, "1000001", "Max Feed Rate is out of range"}),
    CaseName<BadLimitCase>);

}  // namespace
