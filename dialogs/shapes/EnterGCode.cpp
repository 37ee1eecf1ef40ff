/*
 * Builds a dialog of a single column: a multi-line box bound to the record's code, a caution and
 * the buttons. It makes neither a preview nor a unit label, so the base class's steps for those do
 * nothing here.
 */
#include "dialogs/shapes/EnterGCode.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

EnterGCode::EnterGCode(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                       long style)
    : ShapeDialog("User G Code")
{
    // Called from this constructor's body because CreateDialog calls the virtual BuildControls,
    // which reaches this class only once its base is constructed and its own members are
    // initialised.
    CreateDialog(parent, id, title, pos, size, style);
}

void EnterGCode::BuildControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    codeText = BindText(new wxTextCtrl(this, ID_CODE, wxEmptyString, wxDefaultPosition, wxSize(500, 200), wxTE_MULTILINE),
                        &UserGCodeParams::Code);
    column->Add(codeText, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    auto* caution = CreateText("Enter Manual G-code in the box provided above.  \n"
                               "Caution: This static code will not be checked for errors or adjust automatically.");
    caution->SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));
    column->Add(caution, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    column->Add(CreateButtons(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    // The column is set as the sizer directly, as there is no row of columns for SetColumns to
    // arrange.
    SetSizer(column);
}
