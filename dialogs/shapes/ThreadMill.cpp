/*
 * Builds the thread milling dialog and binds its fields and choices to members of a
 * ThreadMillParams record. The constructor starts creation, BuildControls lays out two columns and
 * stores the control pointers, and SetData later passes a record to the base class and renames the
 * pitch label.
 */
#include "dialogs/shapes/ThreadMill.h"

#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

ThreadMill::ThreadMill(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                       long style)
    : ShapeDialog("Thread Milling")
{
    // Called from this constructor's body, where virtual calls already resolve to this class's
    // BuildControls.
    CreateDialog(parent, id, title, pos, size, style);
}

void ThreadMill::BuildControls()
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* pictures = new wxBoxSizer(wxHORIZONTAL);
    pictures->Add(CreatePicture("Bitmaps/Inside_Thread.xpm", wxSize(199, 300), 0), 0, wxALL, kBorder);
    pictures->Add(CreatePicture("Bitmaps/Outside_Thread.xpm", wxSize(224, 300), 0), 0, wxALL, kBorder);
    left->Add(pictures, 0, wxALIGN_CENTER_HORIZONTAL);
    left->Add(CreateUnitLabel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    left->Add(CreateText("Coordinates of Hole Center"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    wxFlexGridSizer* grid = CreateFieldGrid();
    xText = BindNumber(AddNumberField(grid, ID_X, "X"), &ThreadMillParams::Xcen);
    yText = BindNumber(AddNumberField(grid, ID_Y, "Y"), &ThreadMillParams::Ycen);
    diameterText = BindNumber(AddNumberField(grid, ID_DIAMETER, "Thread Diameter"), &ThreadMillParams::Diameter);
    pitchText = BindNumber(AddNumberField(grid, ID_PITCH, "Pitch/TPI"), &ThreadMillParams::Pitch);
    // Kept because SetData rewrites this caption; "Pitch/TPI" stands only until then.
    pitchLabel = LabelOf(pitchText);
    left->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);

    wxSizer* right = CreateSideColumn(nullptr, [this](wxSizer* column) {
        auto* zGrid = new wxFlexGridSizer(2, 0, 0);
        zTopText = BindNumber(AddNumberField(zGrid, ID_Z_TOP, "Z Top of Thread"), &ThreadMillParams::Ztop);
        // The bottom field is bound to Zdepth, not to a member named after its caption.
        zBottomText = BindNumber(AddNumberField(zGrid, ID_Z_BOTTOM, "Z Bottom of Thread"), &ThreadMillParams::Zdepth);
        column->Add(zGrid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
        inOutRadio = BindChoice(CreateChoice(ID_IN_OUT, "Inside/Outside", {"In", "Out"}), &ThreadMillParams::InOut);
        handRadio = BindChoice(CreateChoice(ID_HAND, "Hand", {"Right", "Left"}), &ThreadMillParams::Hand);
        millingRadio = BindChoice(CreateChoice(ID_MILLING, "Dizi", {"Climb", "Conventional"}), &ThreadMillParams::Dizi);
        // The list copies the pointers, so all three must be assigned before this loop.
        for (wxRadioBox* radio : {inOutRadio, handRadio, millingRadio})
            column->Add(radio, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    });
    SetColumns(left, right, false);
}

void ThreadMill::SetData(ThreadMillParams* r, const JobSetup* j, const ToolRecord* t)
{
    // A null record leaves the fields and the pitch caption as they were.
    if (!r) return;
    ShapeDialog::SetData(r, j, t);
    // Units 0 or a null job gives "TPI", any other value "Pitch"; only the caption changes here,
    // the number is not converted.
    pitchLabel->SetLabel(j && j->Units != 0 ? "Pitch" : "TPI");
}
