#pragma once
// Number text that never depends on the user's locale: G-code, job files, ini files and
// tool tables are read on machines with any decimal separator, so the point is fixed.
#include <string>
#include <string_view>

namespace Numbers {

// printf("%.<decimals>f") with a point, whatever the locale.
std::string Fixed(double value, int decimals);

// The shortest text that reads back as exactly the same double ("0.1", "1e-07", "-2.5"),
// with a point whatever the locale; for values stored in files and read again.
std::string Exact(double value);

// The number Fixed(value, decimals) reads back as: value rounded as a field shows it. A value
// that is not finite is returned as it is.
double Rounded(double value, int decimals);

// printf("%i").
std::string Int(long long value);

// The leading number of the text, as strtod reads it in the C locale: leading blanks are
// skipped, trailing characters ignored. False (value untouched) when the text does not begin
// with a number or the number is out of range.
bool ParseDouble(std::string_view text, double& value);

// The whole text as one number, blanks around it allowed: for fields where trailing letters are
// a typing error rather than a unit. False (value untouched) otherwise.
bool ParseWholeDouble(std::string_view text, double& value);

// The leading base-10 integer, as strtol reads it; false (value untouched) as above.
bool ParseInt(std::string_view text, long long& value);
bool ParseInt(std::string_view text, int& value);

}  // namespace Numbers
