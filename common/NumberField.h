#pragma once
// Numeric fields: wide enough for the numbers they show ("%.4f" values of up to four digits
// before the point, with their sign, under whatever font and theme the machine has), and read
// back as the numbers they were shown for.
#include <optional>
#include <string>
#include <string_view>

class wxTextCtrl;

// The widest number such a field shows whole.
inline constexpr const char* kWidestUsualNumber = "-9999.9999";

// Widens the field's least width (never narrows it) to show kWidestUsualNumber whole.
void WidenToNumbers(wxTextCtrl& field);

// A number as a field shows it: its text with a point and the decimals given, and the value
// behind the text. Fields show fewer decimals than values may hold (a pitch of 1.25 as "1.2"),
// so a text left as shown reads back as the value itself, not as its rounding: OK changes
// nothing the user did not edit.
class ShownNumber {
public:
    // Nothing shown: every text is read as typed.
    ShownNumber() = default;
    // A value that is not finite is shown but not kept.
    ShownNumber(double value, int decimals);

    const std::string& Text() const { return text; }
    // The value while the text is as shown; otherwise the whole text as one finite number with
    // a point, blanks around it allowed (Numbers::ParseWholeDouble). False, with value
    // untouched, for any other text: "12abc" is no number.
    bool Read(std::string_view typed, double& value) const;

private:
    std::string text;
    std::optional<double> value;
};

namespace NumberField {

// Shows the number in the field as ShownNumber does, remembered with the field. The field takes
// every character typed: a number typed with letters stays as typed for OK to refuse, rather
// than being shortened by a keystroke filter to a number nobody typed.
void Show(wxTextCtrl& field, double value, int decimals);
// The field's number as ShownNumber::Read gives it (a field never shown reads its text).
bool Read(wxTextCtrl& field, double& value);

}  // namespace NumberField
