/*
 * Checks that the colour dialog changes the preview while it is open and settles the matter when
 * it closes. The dialog reads its opening colours from the preview, a picked colour goes straight
 * back to it, OK writes six words to the settings and Cancel restores the preview without writing.
 * A fake preview and a settings file in a temporary folder stand in for the program's own, and
 * both outlive a single Run.
 */
#include "dialogs/holes_tools/ToolpathColors.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/clrpicker.h>
#include <wx/fileconf.h>

namespace {

// The preview's colours as the core keeps them.
class FakePreview : public PreviewColours {
public:
    Background GetBackground() const override { return background; }
    void SetBackground(const Background& b) override { background = b; }
    Path GetPath() const override { return path; }
    void SetPath(const Path& p) override { path = p; }

    // The values differ, so a colour landing in the wrong field shows. The low byte is red, then
    // green, then blue: 0x502828 is red 40, green 40, blue 80.
    Background background{0x502828, 0};
    Path path{0xFF, 0xFF00, 0xFFC800, 0xFFFF};
};

class ToolpathColorsDialog : public testing::Test {
protected:
    ToolpathColorsDialog()
        : settings(wxEmptyString, wxEmptyString, wxString::FromUTF8((folder.Path() / "DevIzev.ini").string()),
                   wxEmptyString, wxCONFIG_USE_LOCAL_FILE)
    {
    }

    int Run(const std::function<void(ToolpathColors&)>& actions)
    {
        ToolpathColors dialog(nullptr, preview, settings);
        return RunModal(dialog, [&] { actions(dialog); });
    }

    // Picks the colour as the user does, its event included.
    static void Pick(ToolpathColors& d, int picker, const wxColour& colour)
    {
        // SetColour sends no event of its own, so the change event is built here and given to the
        // picker's handler.
        d.pickers[picker]->SetColour(colour);
        wxColourPickerEvent event(d.pickers[picker], d.pickers[picker]->GetId(), colour);
        d.pickers[picker]->GetEventHandler()->ProcessEvent(event);
    }

    // Must stay declared before settings: the constructor needs the folder's path, and
    // wxFileConfig may still write its file when destroyed, so the folder has to go last.
    TempDir folder;
    FakePreview preview;
    wxFileConfig settings;
};

TEST_F(ToolpathColorsDialog, ColourWordsHoldRedGreenAndBlueInTheirBytes)
{
    EXPECT_EQ(ToolpathColors::Word(*wxRED), 255u);
    EXPECT_EQ(ToolpathColors::Word(wxColour(0, 255, 0)), 255u * 256);
    EXPECT_EQ(ToolpathColors::Word(*wxBLUE), 255u * 65536);
    EXPECT_EQ(ToolpathColors::Word(wxColour(1, 2, 3, 4)), 0x030201u);  // alpha dropped
    EXPECT_EQ(ToolpathColors::Colour(0xFF030201), wxColour(1, 2, 3));
}

// The preview takes a group as one structure, so changing the arc must carry rapid, line and
// highlight along unchanged.
TEST_F(ToolpathColorsDialog, APickedColourIsAppliedAtOnceAndAloneInItsGroup)
{
    Run([&](ToolpathColors& d) {
        EXPECT_EQ(d.GetTitle(), "Toolpath Colors");
        EXPECT_EQ(d.pickers[ToolpathColors::kBackgroundTop]->GetColour(), ToolpathColors::Colour(0x502828));
        EXPECT_EQ(d.pickers[ToolpathColors::kArc]->GetColour(), ToolpathColors::Colour(0xFFC800));
        Pick(d, ToolpathColors::kArc, *wxBLUE);
        EXPECT_EQ(preview.path.arc, 255u * 65536);
        EXPECT_EQ(preview.path.rapid, 0xFFu);
        EXPECT_EQ(preview.path.line, 0xFF00u);
        EXPECT_EQ(preview.path.highlight, 0xFFFFu);
        Pick(d, ToolpathColors::kBackgroundBottom, *wxRED);
        EXPECT_EQ(preview.background.bottom, 255u);
        EXPECT_EQ(preview.background.top, 0x502828u);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(preview.path.arc, 255u * 65536);  // OK keeps them
}

TEST_F(ToolpathColorsDialog, OkStoresAllSixColoursEvenUnchanged)
{
    EXPECT_EQ(Run([](ToolpathColors& d) { Press(d, wxID_OK); }), wxID_OK);
    const std::pair<const char*, long> keys[] = {
        {"/Colors/TPbackgroundTop", 0x502828}, {"/Colors/TPbackgroundBot", 0}, {"/Colors/TPrapColor", 0xFF},
        {"/Colors/TPlinColor", 0xFF00},        {"/Colors/TParcColor", 0xFFC800}, {"/Colors/TPhighColor", 0xFFFF},
    };
    // The default of -1 tells a missing key from a stored 0, which is the bottom background's
    // value.
    for (const auto& [key, value] : keys) EXPECT_EQ(settings.ReadLong(key, -1), value) << key;
}

TEST_F(ToolpathColorsDialog, CancelPutsBackTheOpeningColoursAndStoresNothing)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        EXPECT_EQ(Run([&](ToolpathColors& d) {
                      for (int p = 0; p < ToolpathColors::kPickers; ++p) Pick(d, p, wxColour(10, 20, 30));
                      // The picks left highlight at 0x1E140A. Cancel may put back a colour only
                      // where the preview still holds the picked one, so this later change
                      // survives.
                      preview.path.highlight = 0x123456;  // changed meanwhile: it stays
                      if (closeBox) d.Close();
                      else Press(d, wxID_CANCEL);
                  }),
                  wxID_CANCEL);
        EXPECT_EQ(preview.background.top, 0x502828u);
        EXPECT_EQ(preview.background.bottom, 0u);
        EXPECT_EQ(preview.path.rapid, 0xFFu);
        EXPECT_EQ(preview.path.line, 0xFF00u);
        EXPECT_EQ(preview.path.arc, 0xFFC800u);
        EXPECT_EQ(preview.path.highlight, 0x123456u);
        EXPECT_FALSE(settings.HasGroup("/Colors"));
    }
}

}  // namespace
