/*
 * Converts between the text of a field and its value without touching any window. The readers
 * check the text first and the range second, put the reason for a refusal in the message, and
 * write the caller's value only after both checks have passed.
 */
#include "dialogs/shapes/FieldText.h"

#include "common/Numbers.h"
#include "operations/base/Limits.h"

#include <cmath>
#include <limits>

namespace FieldText {

std::string NotANumber(std::string_view label)
{
    return std::string(label) + " must be a number";
}

std::string OutOfRange(std::string_view label, double value)
{
    // Written so that NaN, which fails every such comparison, is refused as well.
    if (std::fabs(value) <= kMaxMagnitude) return {};
    return std::string(label) + kOutOfRange;
}

bool ReadNumber(std::string_view text, std::string_view label, double& value, std::string& message,
                const ShownNumber& shown)
{
    double number = 0;
    if (!shown.Read(text, number)) {
        message = NotANumber(label);
        return false;
    }
    // This also empties the message when the number is accepted.
    message = OutOfRange(label, number);
    if (!message.empty()) return false;
    value = number;
    return true;
}

bool ReadCount(std::string_view text, std::string_view label, int& value, std::string& message)
{
    double number = 0;
    if (!Numbers::ParseWholeDouble(text, number) || std::trunc(number) != number) {
        message = std::string(label) + " must be a whole number";
        return false;
    }
    // Checked before the cast, because converting a double beyond the range of an int is
    // undefined.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        message = std::string(label) + " is too large";
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

int StepOverPosition(double stepOver)
{
    if (!(stepOver >= kStepOverMin)) return kStepOverMin;  // NaN as well
    if (stepOver >= kStepOverMax) return kStepOverMax;
    // By now the number lies from 1 to below 99, so the cast cannot overflow: 37.8 gives 37, while
    // 0.4 was already raised to 1.
    return static_cast<int>(stepOver);
}

}  // namespace FieldText
