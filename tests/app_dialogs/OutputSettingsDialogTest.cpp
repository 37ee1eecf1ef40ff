/*
 * Checks that OutputSettings carries a folder both ways: SetPath fills the picker before the
 * dialog opens, and GetPath returns the picker's text after OK. Clearing is tested separately,
 * with Cancel as the closing button.
 */
#include "app/OutputSettings.h"
#include "tests/app_dialogs/SmallDialogDriver.h"
#include "tests/support/TempDir.h"

#include <wx/filepicker.h>
#include <wx/textctrl.h>

namespace {

class OutputSettingsDialog : public SmallDialogTest {};

TEST_F(OutputSettingsDialog, ShowsTheFolderAndTakesTheOneChosen)
{
    TempDir first, second;
    OutputSettings dialog(nullptr);
    EXPECT_EQ(dialog.GetId(), OutputSettings::kId);
    EXPECT_EQ(dialog.GetTitle(), "Output Settings");
    dialog.SetPath(first.Path().string());
    EXPECT_EQ(dialog.dirPicker->GetPath(), first.Path().string());
    ASSERT_EQ(RunModal(dialog, [&] {
                  dialog.dirPicker->GetTextCtrl()->SetValue(second.Path().string());
                  Press(dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(dialog.GetPath(), second.Path().string());
}

TEST_F(OutputSettingsDialog, ClearPathEmptiesTheFolderAndThePicker)
{
    TempDir folder;
    OutputSettings dialog(nullptr);
    dialog.SetPath(folder.Path().string());
    ASSERT_EQ(RunModal(dialog, [&] {
                  // Clearing takes effect at once and Cancel does not bring the folder back, so a
                  // caller must look at the modal result before using GetPath.
                  Press(dialog, OutputSettings::ID_CLEAR_PATH);
                  Press(dialog, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(dialog.GetPath(), "");
    EXPECT_EQ(dialog.dirPicker->GetPath(), "");
}

}  // namespace
