#include "common/NumberField.h"

#include <wx/textctrl.h>

#include <algorithm>

// Before the field is first shown the toolkit does not know the theme's inner border yet: two
// characters more leave room for it and the cursor.
void WidenToNumbers(wxTextCtrl& field)
{
    const wxString room = wxString(kWidestUsualNumber) + "00";
    const int needed = field.GetSizeFromTextSize(field.GetTextExtent(room).x).x;
    const wxSize least = field.GetMinSize();
    field.SetMinSize(wxSize(std::max(least.x, needed), least.y));
}
