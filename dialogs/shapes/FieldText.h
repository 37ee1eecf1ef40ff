#pragma once
// The texts of a dialog's fields: numbers shown with four decimals and read back as one whole
// number with a point, whatever the user's locale; the step-over slider's position.
#include "common/NumberField.h"

#include <string>
#include <string_view>

namespace FieldText {

// The decimals a field shows a number with.
inline constexpr int kDecimals = 4;

// Why a field's text was refused: "Z Step must be a number".
std::string NotANumber(std::string_view label);
// Why a number beyond kMaxMagnitude is refused, naming the field ("X is out of range"), where
// the operation would name its record's field; empty for a number within the range.
std::string OutOfRange(std::string_view label, double value);
// The text as the number shown (ShownNumber::Read: the value itself while the text is as
// shown, else the whole text as one finite number, blanks around it allowed) within the range
// of OutOfRange. Otherwise the message names the field (NotANumber or OutOfRange) and value is
// untouched.
bool ReadNumber(std::string_view text, std::string_view label, double& value, std::string& message,
                const ShownNumber& shown = {});
// The whole text as one whole number (a count typed as 3.0 is 3). A fraction or a text that is
// no number is refused ("Number of Holes must be a whole number"), a number beyond an int with
// "... is too large"; the value is untouched then.
bool ReadCount(std::string_view text, std::string_view label, int& value, std::string& message);

// The step-over slider's range, in percent.
inline constexpr int kStepOverMin = 1;
inline constexpr int kStepOverMax = 99;
// A stored step-over as the slider shows it: truncated to a whole number and held in the range.
int StepOverPosition(double stepOver);

}  // namespace FieldText
