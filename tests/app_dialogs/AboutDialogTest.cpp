/*
 * Checks the caption, id and version text of the About dialog, and that its pictures are found by
 * name.
 */
#include "app/About.h"
#include "app/SmallDialog.h"
#include "tests/app_dialogs/SmallDialogDriver.h"

#include <wx/stattext.h>

namespace {

class AboutDialog : public SmallDialogTest {};

// The checks in the lambda run while the dialog is open, and pressing OK there ends the modal loop
// with wxID_OK.
TEST_F(AboutDialog, ShowsTheVersionLineAndEndsWithOk)
{
    About dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "About DevIzev");
    EXPECT_EQ(dialog.GetId(), 10149);
    const int result = RunModal(dialog, [&] {
        EXPECT_TRUE(dialog.IsShown());
        EXPECT_EQ(dialog.versionLabel->GetLabel(), "Corvane Version 2.0.4x");
        dialog.SetVersionText("Corvane Version 2.0.4x (test)");
        EXPECT_EQ(dialog.versionLabel->GetLabel(), "Corvane Version 2.0.4x (test)");
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
}

// An unknown name must give an invalid bitmap or icon, which callers can test with IsOk, not some
// other picture.
TEST_F(AboutDialog, PicturesAreFoundByTheirNamesOnly)
{
    const wxBitmap banner = About::FindBitmap("Bitmaps/Pellora_Red.xpm");
    ASSERT_TRUE(banner.IsOk());
    EXPECT_EQ(banner.GetSize(), wxSize(310, 85));
    EXPECT_FALSE(About::FindBitmap("Bitmaps/PELLORA1.xpm").IsOk());

    const wxIcon icon = SmallDialog::FindIcon("CORVANE_ICON_V2-32.xpm");
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 32);
    EXPECT_FALSE(SmallDialog::FindIcon("other.xpm").IsOk());
}

}  // namespace
