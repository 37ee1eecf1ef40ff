#include "common/NumberField.h"

#include "common/Numbers.h"

#include <wx/textctrl.h>
#include <wx/validate.h>

#include <algorithm>
#include <cmath>
#include <utility>

// Before the field is first shown the toolkit does not know the theme's inner border yet: two
// characters more leave room for it and the cursor.
void WidenToNumbers(wxTextCtrl& field)
{
    const wxString room = wxString(kWidestUsualNumber) + "00";
    const int needed = field.GetSizeFromTextSize(field.GetTextExtent(room).x).x;
    const wxSize least = field.GetMinSize();
    field.SetMinSize(wxSize(std::max(least.x, needed), least.y));
}

// A value that is no finite number is not kept: its text ("nan", "inf") is refused as any other.
ShownNumber::ShownNumber(double number, int decimals) : text(Numbers::Fixed(number, decimals))
{
    if (std::isfinite(number)) value = number;
}

bool ShownNumber::Read(std::string_view typed, double& number) const
{
    if (value && typed == text) {
        number = *value;
        return true;
    }
    return Numbers::ParseWholeDouble(typed, number);
}

namespace {

// Keeps the number shown with its field. It filters no keystrokes and checks nothing on the
// toolkit's behalf: the dialogs' OK handlers read and check every field themselves.
class ShownNumberKeeper : public wxValidator {
public:
    explicit ShownNumberKeeper(ShownNumber shown) : shown(std::move(shown)) {}
    ShownNumberKeeper(const ShownNumberKeeper& other) : wxValidator(), shown(other.shown) { Copy(other); }

    wxObject* Clone() const override { return new ShownNumberKeeper(*this); }
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override { return true; }
    bool TransferFromWindow() override { return true; }

    ShownNumber shown;
};

}  // namespace

namespace NumberField {

void Show(wxTextCtrl& field, double value, int decimals)
{
    ShownNumber shown(value, decimals);
    field.ChangeValue(wxString::FromUTF8(shown.Text()));
    field.SetValidator(ShownNumberKeeper(std::move(shown)));
}

bool Read(wxTextCtrl& field, double& value)
{
    const auto* keeper = dynamic_cast<const ShownNumberKeeper*>(field.GetValidator());
    return (keeper ? keeper->shown : ShownNumber()).Read(field.GetValue().utf8_string(), value);
}

}  // namespace NumberField
