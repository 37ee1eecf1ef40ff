/*
 * Converts numbers to and from text with to_chars and from_chars, which ignore the locale. The
 * parsers first drop what from_chars refuses at the start, then parse into a local variable, so
 * the caller's value changes only on success.
 */
#include "common/Numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace Numbers {

std::string Fixed(double value, int decimals)
{
    // The largest double has 309 digits before the point, which with sign and point leaves room
    // for 89 decimals; a longer text does not fit and comes back as "nan".
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return "nan";
    return std::string(buf, res.ptr);
}

std::string Exact(double value)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    if (res.ec != std::errc()) return "nan";
    return std::string(buf, res.ptr);
}

double Rounded(double value, int decimals)
{
    double shown = value;
    // 1.26 with one decimal becomes "1.3" and reads back as 1.3. When the parse refuses the text,
    // as for "nan" or "inf", shown keeps the value itself.
    ParseWholeDouble(Fixed(value, decimals), shown);
    return shown;
}

std::string Int(long long value)
{
    return std::to_string(value);
}

namespace {

// Skips leading white space and a '+' sign (from_chars accepts neither).
std::string_view NumberStart(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    text.remove_prefix(i);
    // The plus stays before a minus, so "+-5" is refused rather than read as -5.
    if (!text.empty() && text[0] == '+' && (text.size() < 2 || text[1] != '-')) text.remove_prefix(1);
    return text;
}

}  // namespace

bool ParseDouble(std::string_view text, double& value)
{
    text = NumberStart(text);
    double v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // from_chars reports "1e999" as out of range but accepts "inf" and "nan", hence the separate
    // finite check.
    if (res.ec != std::errc() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ParseWholeDouble(std::string_view text, double& value)
{
    text = NumberStart(text);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    double v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // For "12abc" the parse stops at the "a", short of the end, and the text is refused.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ParseInt(std::string_view text, long long& value)
{
    text = NumberStart(text);
    long long v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (res.ec != std::errc()) return false;
    value = v;
    return true;
}

bool ParseInt(std::string_view text, int& value)
{
    long long v = 0;
    // 3000000000 parses as a long long but exceeds a 32-bit int, so it is refused instead of being
    // cut by the cast.
    if (!ParseInt(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace Numbers
