#pragma once
// The dialog of a text engraving: where the text starts, its height and rotation, the text, the
// stroke font it is cut with and the two Z levels. The text is previewed with its font at a fixed
// size, with the length it will have when engraved. A font that cannot be read, or that lacks
// characters of the text, is named under the preview; the dialog works on without it.
#include "dialogs/shapes/EngraveSketch.h"
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/records/opEngrave.h"

#include <memory>
#include <string>

class StrokeFont;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxStaticText;

class Engrave : public ShapeDialog<opEngrave> {
public:
    static constexpr int kId = 10128;
    enum ControlId {
        ID_PREVIEW = 10148,
        ID_X = 10062,
        ID_Y = 10063,
        ID_HEIGHT = 10065,
        ID_LENGTH = 10095,
        ID_ROTATE_ANGLE = 10194,
        ID_TEXT = 10129,
        ID_FONT_FILE = 10130,
        ID_FONT_PICKER = 10131,
        ID_Z_TOP = 10041,
        ID_Z_DEPTH = 10042,
    };

    Engrave(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Engrave Text",
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);
    ~Engrave() override;

    // The user's fonts: where browsing starts, and where "default.chr" is taken from for a
    // record that names no font. Set before SetData.
    void SetFontFolder(const std::string& folder) { fontFolder = folder; }
    // Shows the record and loads its font.
    void SetData(EngraveParams* record, const JobSetup* job, const ToolRecord* tool);

    Sketch BuildSketch() const override { return preview.sketch; }

    // Takes the font file chosen through the picker (as "Browse" does).
    void ChooseFont(const wxString& path);

    wxTextCtrl* xText = nullptr;
    wxTextCtrl* yText = nullptr;
    wxTextCtrl* heightText = nullptr;
    wxTextCtrl* lengthText = nullptr;
    wxTextCtrl* rotateAngleText = nullptr;
    wxTextCtrl* textText = nullptr;
    wxTextCtrl* fontFileText = nullptr;
    wxFilePickerCtrl* fontPicker = nullptr;
    wxTextCtrl* zTopText = nullptr;
    wxTextCtrl* zDepthText = nullptr;
    // Why the preview is empty or incomplete; empty when it is whole.
    wxStaticText* fontStatus = nullptr;

private:
    void BuildControls() override;
    // Loads the font the field names (its file's name brought into view).
    void LoadFont(const wxString& path);
    void UpdatePreview();
    void OnPreviewChanged(wxCommandEvent& event);
    void OnFontChanged(wxFileDirPickerEvent& event);

    std::unique_ptr<StrokeFont> font;
    std::string fontProblem;
    std::string fontFolder;
    EngraveSketch::Preview preview;
};
