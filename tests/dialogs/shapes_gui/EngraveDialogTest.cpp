/*
 * Drives the engraving dialog against a small test font and checks the stored record, the preview,
 * the engraved length and the messages about the font. Run opens a modal dialog over a record,
 * with the font folder set before the data. Tests of the live preview skip the modal loop and read
 * the controls after each change. Font trouble shows up first in the status text under the
 * preview, and becomes a message box only when OK is pressed.
 */
#include "dialogs/shapes/Engrave.h"
#include "tests/dialogs/shapes/SketchPrinting.h"
#include "tests/dialogs/shapes_gui/ShapeDialogFixture.h"

#include <wx/filepicker.h>
#include <wx/stattext.h>

namespace {

// The fonts folder holds "default.chr", a font of A (advance 20) and B (advance 22) only, and an
// empty file.
const std::string kFonts = DEVIZEV_TEST_DATA_DIR "/Fonts";
// The font a record without one gets when the folder is kFonts.
const std::string kDefaultFont = kFonts + "/default.chr";

// Height 2.1 makes the lengths easy to follow: A and B advance 20 + 22 = 42 font units and engrave
// 4.2 long, so one unit is 0.1.
EngraveParams Engraving()
{
    EngraveParams e;
    e.Xstart = 1;
    e.Ystart = 2;
    e.Height = 2.1;
    e.Text = "AB";
    e.Ztop = 0;
    e.Zdepth = -0.01;
    e.FontFile = kDefaultFont;
    e.RotAngle = 0;
    return e;
}

std::string Line(const EngraveParams& e)
{
    return opEngrave(e).GetJobLine();
}

class EngraveDialog : public ShapeDialogTest {
protected:
    int Run(EngraveParams& record, const std::function<void(Engrave&)>& actions)
    {
        Engrave dialog(nullptr);
        // The folder is set before the record arrives, because a record with no font opens with
        // the default.chr of this folder.
        dialog.SetFontFolder(kFonts);
        dialog.SetData(&record, &job, &tool);
        return RunModal(dialog, [&] { actions(dialog); });
    }
};

TEST_F(EngraveDialog, OkWritesAllEightFields)
{
    EngraveParams record = Engraving();
    const int result = Run(record, [](Engrave& d) {
        Type(d.xText, "-1");
        Type(d.yText, "0.5");
        Type(d.heightText, "0.25");
        Type(d.rotateAngleText, "30");
        Type(d.textText, "BA (x)");
        Type(d.zTopText, "0.1");
        Type(d.zDepthText, "-0.02");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // The font was not edited, so the path the record came with must be written back unchanged
    // among the new values.
    EngraveParams expected{-1, 0.5, 0.25, "BA (x)", 0.1, -0.02, kDefaultFont, 30};
    EXPECT_EQ(Line(record), Line(expected));
}

TEST_F(EngraveDialog, PreviewsTheTextWithItsFontAndShowsItsEngravedLength)
{
    EngraveParams record = Engraving();
    Engrave dialog(nullptr);
    dialog.SetFontFolder(kFonts);
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(dialog.fontFileText->GetValue(), kDefaultFont);
    EXPECT_EQ(dialog.lengthText->GetValue(), "4.2000");
    EXPECT_EQ(dialog.BuildSketch().Shapes().size(), 7u);  // the mark and the strokes of A and B
    EXPECT_EQ(dialog.fontStatus->GetLabel(), "");
    Type(dialog.textText, "A B");
    // The space adds 1.05, half the height of 2.1, to the 4.2 of the two letters. It has no
    // strokes, so the shape count below stays at 7.
    EXPECT_EQ(dialog.lengthText->GetValue(), "5.2500");
    Type(dialog.heightText, "0");
    EXPECT_EQ(dialog.lengthText->GetValue(), "0.0000");
    EXPECT_EQ(dialog.BuildSketch().Shapes().size(), 7u);  // drawn at its fixed size all the same
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(EngraveDialog, NamesTheCharactersTheFontLacksUnderThePreviewWithoutABox)
{
    EngraveParams record = Engraving();
    Engrave dialog(nullptr);
    dialog.SetFontFolder(kFonts);
    dialog.SetData(&record, &job, &tool);
    // The font has B but not b, and the last two bytes are one accented letter in UTF-8. Both are
    // named in the status, and the length counts the A alone: 20 units at 0.1 make 2.0.
    Type(dialog.textText, "Ab\xC3\xA9");
    EXPECT_EQ(dialog.fontStatus->GetLabel().utf8_string(), "Font does not contain b\xC3\xA9");
    EXPECT_EQ(dialog.lengthText->GetValue(), "2.0000");
    Type(dialog.textText, "A");
    EXPECT_EQ(dialog.fontStatus->GetLabel(), "");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(EngraveDialog, ARecordWithoutAFontOpensWithTheDefaultOneWhichOkStores)
{
    EngraveParams record = Engraving();
    record.FontFile.clear();
    // The first run cancels and must leave the font empty, which is what lets the second run start
    // from the same missing font and show that OK stores the default.
    EXPECT_EQ(Run(record, [](Engrave& d) {
                  EXPECT_EQ(d.fontFileText->GetValue(), kDefaultFont);
                  EXPECT_EQ(d.lengthText->GetValue(), "4.2000");
                  Press(d, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(record.FontFile, "") << "Cancel changes nothing";
    EXPECT_EQ(Run(record, [](Engrave& d) { Press(d, wxID_OK); }), wxID_OK);
    EXPECT_EQ(record.FontFile, kDefaultFont);
}

TEST_F(EngraveDialog, AFontThatCannotBeReadIsNamedAndOkRefusesItForTheReasonShown)
{
    // Three ways to fail: a file that does not exist, a file with nothing in it, and a folder in
    // place of a file.
    for (const std::string& path : {kFonts + "/missing.chr", kFonts + "/empty.chr", kFonts}) {
        EngraveParams record = Engraving();
        record.FontFile = path;
        // The fixture's boxes pile up over the loop, so each pass counts from here.
        const size_t before = boxes.Shown().size();
        std::string shown;
        EXPECT_EQ(Run(record, [&](Engrave& d) {
                      shown = d.fontStatus->GetLabel().utf8_string();
                      // Only the fixed start of the message, 21 characters long, is compared here.
                      // The whole text is kept in shown and must return word for word in the box
                      // after OK.
                      EXPECT_EQ(shown.substr(0, 21), "Cannot find font file") << path;
                      EXPECT_EQ(d.BuildSketch().Shapes().size(), 0u);
                      // Without a font the length is blank, unlike the "0.0000" that a height of
                      // zero gives with a good font.
                      EXPECT_EQ(d.lengthText->GetValue(), "");
                      Type(d.textText, "AB\xC3\xA9");  // no font: nothing to compare with
                      Press(d, wxID_OK);
                  }),
                  kLeftOpen);
        EXPECT_EQ(record.Text, "AB") << "nothing written";
        // The engraving would cut nothing: validation says why, once, and the dialog shows it.
        ASSERT_EQ(boxes.Shown().size(), before + 1) << path;
        EXPECT_EQ(boxes.Shown().back().caption, "Invalid Entry");
        EXPECT_EQ(boxes.Shown().back().message, shown);
    }
}

TEST_F(EngraveDialog, AFontPickedThroughBrowseReplacesTheFontOrIsNamedWhenItCannotBeRead)
{
    EngraveParams record = Engraving();
    record.FontFile = kFonts + "/missing.chr";
    EXPECT_EQ(Run(record, [](Engrave& d) {
                  // ChooseFont is called directly, with no file dialog to answer. An unreadable
                  // choice still replaces the path shown, and the preview must be emptied each
                  // time, even right after a good font, so that no strokes of the previous font
                  // stay on view.
                  d.ChooseFont(kFonts + "/empty.chr");
                  EXPECT_EQ(d.fontFileText->GetValue(), kFonts + "/empty.chr");
                  EXPECT_NE(d.fontStatus->GetLabel(), "");
                  EXPECT_EQ(d.BuildSketch().Shapes().size(), 0u);
                  d.ChooseFont(kDefaultFont);
                  EXPECT_EQ(d.fontStatus->GetLabel(), "");
                  EXPECT_EQ(d.fontPicker->GetPath(), kDefaultFont);
                  EXPECT_EQ(d.BuildSketch().Shapes().size(), 7u);
                  d.ChooseFont(kFonts + "/empty.chr");
                  EXPECT_EQ(d.BuildSketch().Shapes().size(), 0u);
                  d.ChooseFont(kDefaultFont);
                  Press(d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(record.FontFile, kDefaultFont);
}

TEST_F(EngraveDialog, RefusesWithTheEngravingsMessagesInTheirOrder)
{
    struct Case {
        const char* zTop;
        const char* zDepth;
        const char* height;
        const char* message;
    };
    // Each row breaks one rule and keeps the other values good: a top of 2 above the rapid height,
    // a depth of 0.01 above the top of 0, and a height of zero, which the preview tolerates but OK
    // does not.
    const Case cases[] = {
        {"2", "-0.01", "2.1", "Rapid height is below top of work"},
        {"0", "0.01", "2.1", "Zdepth is below top of work"},
        {"0", "-0.01", "0", "Height must be larger than Zero"},
    };
    for (const Case& c : cases) {
        EngraveParams record = Engraving();
        const size_t seen = boxes.Shown().size();
        EXPECT_EQ(Run(record, [&](Engrave& d) {
                      Type(d.zTopText, c.zTop);
                      Type(d.zDepthText, c.zDepth);
                      Type(d.heightText, c.height);
                      Press(d, wxID_OK);
                  }),
                  kLeftOpen);
        // Boxes from earlier rows are still in the list, so only what was shown after seen is
        // looked at.
        EXPECT_EQ(BoxSince(seen), c.message);
        EXPECT_EQ(Line(record), Line(Engraving()));
    }
}

}  // namespace
