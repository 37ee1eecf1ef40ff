/*
 * Lays out the engraving form and keeps a loaded stroke font beside it, from which the text
 * preview, its length and the status line are derived. A font path arrives from the record or from
 * the picker, goes into the read-only field, is loaded by LoadFont and is then shown by
 * UpdatePreview. Typing in the text or height field enters at that last step, with the font
 * already loaded. The sketch is simply the one stored in preview, so preview must be refreshed
 * before a redraw.
 */
#include "dialogs/shapes/Engrave.h"

#include "common/NumberField.h"
#include "common/PathField.h"
#include "dialogs/shapes/BrowseFilePicker.h"
#include "operations/emitters/StrokeFont.h"

#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
constexpr const char* kDefaultFont = "default.chr";
}  // namespace

Engrave::Engrave(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                 long style)
    : ShapeDialog("Engraving")
{
    CreateDialog(parent, id, title, pos, size, style);
}

// Defined here because the header only declares StrokeFont, and unique_ptr needs the complete type
// to delete it.
Engrave::~Engrave() = default;

void Engrave::BuildControls()
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(CreatePreview(ID_PREVIEW, wxSize(EngraveSketch::kStripWidth, EngraveSketch::kStripHeight)), 0,
              wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    // The fixed width and wxST_NO_AUTORESIZE keep a long message from resizing the label as the
    // status changes.
    fontStatus = new wxStaticText(this, wxID_STATIC, wxEmptyString, wxDefaultPosition,
                                  wxSize(EngraveSketch::kStripWidth, -1), wxST_NO_AUTORESIZE);
    fontStatus->SetForegroundColour(*wxRED);
    left->Add(fontStatus, 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    left->Add(CreateUnitLabel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    // unitLabel can be used only after the CreateUnitLabel call above.
    unitLabel->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma"));
    left->Add(CreateText("Coordinates of reference Point"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    wxFlexGridSizer* grid = CreateFieldGrid();
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &EngraveParams::Xstart);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &EngraveParams::Ystart);
    heightText = BindNumber(AddNumberField(grid, ID_HEIGHT, "Text Height"), &EngraveParams::Height);
    grid->Add(CreateText("Text Length"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Not bound to the record: the length is a result, rewritten by UpdatePreview.
    lengthText = new wxTextCtrl(this, ID_LENGTH, wxEmptyString, wxDefaultPosition, wxSize(kFieldWidth, -1), wxTE_READONLY);
    WidenToNumbers(*lengthText);
    lengthText->SetBackgroundColour(wxColour(234, 234, 234));
    grid->Add(lengthText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    rotateAngleText = BindNumber(AddNumberField(grid, ID_ROTATE_ANGLE, "Rotate Angle"), &EngraveParams::RotAngle);
    left->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);

    auto* textRow = new wxBoxSizer(wxHORIZONTAL);
    textRow->Add(CreateText("Text"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    textText = BindText(new wxTextCtrl(this, ID_TEXT, wxEmptyString, wxDefaultPosition, wxSize(300, -1)),
                        &EngraveParams::Text);
    textRow->Add(textText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    left->Add(textRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    // The font file is chosen through the picker only; the field shows which one it is.
    auto* fontRow = new wxBoxSizer(wxHORIZONTAL);
    fontRow->Add(CreateText("Font File"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    fontFileText = BindText(
        new wxTextCtrl(this, ID_FONT_FILE, wxEmptyString, wxDefaultPosition, wxSize(200, -1), wxTE_READONLY),
        &EngraveParams::FontFile);
    fontRow->Add(fontFileText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    fontPicker = new BrowseFilePicker(this, ID_FONT_PICKER, "*.chr", wxFLP_OPEN | wxFLP_FILE_MUST_EXIST);
    fontRow->Add(fontPicker, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    left->Add(fontRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);

    // The engraving takes no Z step: Z Top and Z Depth share a row.
    const wxSize square(Sketch::kPanelSize, Sketch::kPanelSize);
    wxWindow* picture = CreatePicture("Bitmaps/ENGRAVEMEASURE.xpm", square, wxSUNKEN_BORDER);
    wxSizer* right = CreateSideColumn(picture, [this](wxSizer* column) {
        auto* zRow = new wxBoxSizer(wxHORIZONTAL);
        zTopText = BindNumber(AddNumberField(zRow, ID_Z_TOP, "Z Top"), &EngraveParams::Ztop);
        zDepthText = BindNumber(AddNumberField(zRow, ID_Z_DEPTH, "Z Depth"), &EngraveParams::Zdepth);
        column->Add(zRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    });
    SetColumns(left, right, false);

    // Only these two fields affect the preview or the length; position, rotation and Z levels need
    // no handler.
    textText->Bind(wxEVT_TEXT, &Engrave::OnPreviewChanged, this);
    heightText->Bind(wxEVT_TEXT, &Engrave::OnPreviewChanged, this);
    fontPicker->Bind(wxEVT_FILEPICKER_CHANGED, &Engrave::OnFontChanged, this);
}

// A record that names no font shows the default one, which OK then stores.
void Engrave::SetData(EngraveParams* r, const JobSetup* j, const ToolRecord* t)
{
    if (!r) return;
    // Has to come first: the font path read below is the one this call puts into the bound field.
    ShapeDialog::SetData(r, j, t);
    if (!fontFolder.empty()) fontPicker->SetInitialDirectory(fontFolder);
    wxString path = fontFileText->GetValue();
    if (path.empty() && !fontFolder.empty()) {
        path = wxFileName(wxString::FromUTF8(fontFolder), kDefaultFont).GetFullPath();
        // ChangeValue, unlike SetValue, sends no wxEVT_TEXT. The default path now stands in the
        // bound field as if it had been chosen.
        fontFileText->ChangeValue(path);
    }
    LoadFont(path);
    UpdatePreview();
}

void Engrave::ChooseFont(const wxString& path)
{
    // The field is set before loading, because LoadFont scrolls the field's text and does not
    // write it.
    fontFileText->ChangeValue(path);
    LoadFont(path);
    UpdatePreview();
}

// Leaves either a font and no problem text, or no font and the reason. It does not redraw, so
// callers follow it with UpdatePreview.
void Engrave::LoadFont(const wxString& path)
{
    ShowPathEnd(*fontFileText);
    auto loaded = std::make_unique<StrokeFont>(path.utf8_string());
    if (loaded->IsOpened()) {
        font = std::move(loaded);
        fontProblem.clear();
        // Set only for a font that opened, so the picker keeps its previous path after a failure.
        fontPicker->SetPath(path);
        return;
    }
    // The former font is dropped as well; otherwise the preview would show lettering from a font
    // other than the one named in the field.
    font.reset();
    fontProblem = loaded->NotOpenedReason();
}

void Engrave::UpdatePreview()
{
    // With a font loaded this starts empty, so a report of missing characters never hides a
    // loading problem.
    std::string status = fontProblem;
    if (font) {
        preview = EngraveSketch::Draw(*font, textText->GetValue().utf8_string());
        // The height is not given to Draw and serves only the length, so the strip looks the same
        // at any text height.
        lengthText->ChangeValue(EngraveSketch::LengthText(preview, SketchNumber(heightText)));
        if (!preview.missing.empty()) status = "Font does not contain " + preview.missing;
    } else {
        // Clears the old sketch and length, which would otherwise remain from the last readable
        // font.
        preview = {};
        lengthText->ChangeValue(wxEmptyString);
    }
    fontStatus->SetLabel(wxString::FromUTF8(status));
    Redraw();
}

void Engrave::OnPreviewChanged(wxCommandEvent& event)
{
    UpdatePreview();
    // Lets other handlers of the same text event run too.
    event.Skip();
}

void Engrave::OnFontChanged(wxFileDirPickerEvent& event)
{
    ChooseFont(event.GetPath());
}
