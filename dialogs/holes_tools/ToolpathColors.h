#pragma once
// "Toolpath Colors": the colours of the preview's background gradient and of its rapid, straight
// and arc moves, each applied to the preview as soon as it is picked. OK keeps them and stores
// them, with the highlight colour, in the settings' "/Colors" group; Cancel, Escape and the
// close box put back the colours the preview had when the dialog opened and store nothing.
#include "dialogs/shapes/OperationDialog.h"

#include <array>

class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxConfigBase;

// The preview's colours as words: red + green x 256 + blue x 65536.
class PreviewColours {
public:
    struct Background {
        unsigned top = 0, bottom = 0;
    };
    struct Path {
        unsigned rapid = 0, line = 0, arc = 0, highlight = 0;
    };
    virtual ~PreviewColours() = default;
    virtual Background GetBackground() const = 0;
    virtual void SetBackground(const Background& colours) = 0;
    virtual Path GetPath() const = 0;
    virtual void SetPath(const Path& colours) = 0;
};

class ToolpathColors : public OperationDialog {
public:
    static constexpr int kId = 10159;
    enum Picker { kBackgroundTop, kBackgroundBottom, kRapid, kLine, kArc, kPickers };
    static constexpr int kFirstPickerId = 10160;  // one id a picker, in the order above
    static constexpr long kResizableStyle = kStyle | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

    // A toolkit colour as a word (its alpha dropped), and a word as an opaque colour.
    static unsigned Word(const wxColour& colour);
    static wxColour Colour(unsigned word);

    // The colours are read from the preview while the dialog is built; neither the preview nor
    // the settings are owned, and both outlive the dialog.
    ToolpathColors(wxWindow* parent, PreviewColours& preview, wxConfigBase& settings, wxWindowID id = kId,
                   const wxString& title = "Toolpath Colors", const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxSize(400, 300), long style = kResizableStyle);

    Sketch BuildSketch() const override { return {}; }

    // The colours Cancel puts back, in picker order.
    void SetInitialColours(const std::array<wxColour, kPickers>& colours) { initial = colours; }

    std::array<wxColourPickerCtrl*, kPickers> pickers{};

private:
    void BuildControls() override;
    // Stores the preview's six colours; the settings are not flushed here.
    bool AcceptValues() override;
    void OnColourChanged(wxColourPickerEvent& event);
    void OnCancel(wxCommandEvent& event);

    PreviewColours& preview;
    wxConfigBase& settings;
    std::array<wxColour, kPickers> initial;
};
