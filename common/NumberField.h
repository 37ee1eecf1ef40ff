#pragma once
// Numeric fields wide enough for the numbers they show: "%.4f" values of up to four digits
// before the point, with their sign, under whatever font and theme the machine has.
class wxTextCtrl;

// The widest number such a field shows whole.
inline constexpr const char* kWidestUsualNumber = "-9999.9999";

// Widens the field's least width (never narrows it) to show kWidestUsualNumber whole.
void WidenToNumbers(wxTextCtrl& field);
