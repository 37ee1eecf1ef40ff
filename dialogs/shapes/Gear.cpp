/*
 * Lays out the gear dialog in three columns, each headed by a picture, and binds each field to its
 * member of the gear record as it is created. The first column takes the run along X, the diameter
 * and the teeth, the second the set-up, the third the depths and the buttons. No preview is made,
 * so changes to the fields redraw nothing.
 */
#include "dialogs/shapes/Gear.h"

#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
// The set-ups are numbered 1 to 4, as in the picture.
constexpr int kFirstSetup = 1;
}  // namespace

Gear::Gear(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : ShapeDialog("Gear Cutting")
{
    // Must run in this constructor's body: it calls the virtual BuildControls, and the control
    // pointers have to receive their null initial values before that fills them.
    CreateDialog(parent, id, title, pos, size, style);
}

void Gear::BuildControls()
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(CreatePicture("Bitmaps/Gear.xpm", wxSize(300, 170), 0), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    left->Add(CreateUnitLabel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    // The grid has four columns, so each row holds two labelled fields: X Origin beside X End,
    // Gear Diameter beside Number Teeth.
    wxFlexGridSizer* grid = CreateFieldGrid();
    xOriginText = BindNumber(AddNumberField(grid, ID_X_ORIGIN, "X Origin"), &GearParams::Xstart);
    xEndText = BindNumber(AddNumberField(grid, ID_X_END, "X End"), &GearParams::Xend);
    diameterText = BindNumber(AddNumberField(grid, ID_DIAMETER, "Gear Diameter"), &GearParams::Diameter);
    teethText = BindCount(AddNumberField(grid, ID_TEETH, "Number Teeth"), &GearParams::NumTeeth);
    left->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);

    auto* middle = new wxBoxSizer(wxVERTICAL);
    middle->Add(CreatePicture("Bitmaps/GearAxisLocation.xpm", wxSize(133, 218), 0), 0,
                wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    // A radio box counts its buttons from 0 while the set-ups count from 1, hence the first number
    // passed along.
    setupRadio = BindChoice(CreateChoice(ID_SETUP, "Setup", {"1", "2", "3", "4"}), &GearParams::Setup, kFirstSetup);
    middle->Add(setupRadio, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);

    wxWindow* picture = CreatePicture("Bitmaps/GearCutDepth.xpm", wxSize(300, 174), 0);
    // The function runs during this call, after the picture and before the buttons, so the rows
    // stand between them.
    wxSizer* right = CreateSideColumn(picture, [this](wxSizer* column) {
        column->Add(CreateText("Set Y to  0 at surface of gear blank"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
        auto* toothRow = new wxBoxSizer(wxHORIZONTAL);
        toothDepthText = BindNumber(AddNumberField(toothRow, ID_TOOTH_DEPTH, "Tooth Depth"), &GearParams::Depth);
        column->Add(toothRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
        auto* stepRow = new wxBoxSizer(wxHORIZONTAL);
        stepDepthText = BindNumber(AddNumberField(stepRow, ID_STEP_DEPTH, "Step Depth"), &GearParams::Cut);
        column->Add(stepRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    });
    SetColumns({left, middle, right}, false);
}
