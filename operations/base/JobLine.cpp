/*
 * Turns the fields of a record into the texts of a job line and back. Each Writer overload formats
 * or escapes its value and passes it to Add, which puts the bar in front. Split cuts a line at its
 * bars, and a Reader hands the tokens out through Next as fields are visited. No name is written,
 * so both sides must visit the fields in the same order.
 */
#include "operations/base/JobLine.h"

#include "common/Numbers.h"
#include "common/Text.h"

namespace JobLine {

std::string FormatInt(int v)
{
    return Numbers::Int(v);
}

std::string FormatDouble(double v)
{
    return Numbers::Fixed(v, 4);
}

std::string FormatBool(bool v)
{
    return v ? "1" : "0";
}

namespace {
// Marks the next character as itself. Job files written before it existed never hold it (it
// cannot be typed), so in them every '`' and '~' still reads as the line break it stood for.
constexpr char kLiteral = '\x1b';
}  // namespace

std::string EscapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') {
            out += '`';
        } else if (c == '\r') {
            out += '~';
        } else {
            if (c == '`' || c == '~' || c == kLiteral) out += kLiteral;
            out += c;
        }
    }
    return out;
}

std::string UnescapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A marked character is copied unread, so ESC and '`' give '`', not a line feed; an ESC
        // ending the text marks nothing and is kept.
        if (c == kLiteral && i + 1 < text.size()) out += text[++i];
        else if (c == '`') out += '\n';
        else if (c == '~') out += '\r';
        else out += c;
    }
    return out;
}

void Writer::operator()(std::string_view, int v)
{
    Add(FormatInt(v));
}

void Writer::operator()(std::string_view, double v)
{
    std::string text = FormatDouble(v);
    double back = v;
    // For 0.12345 the four decimals read back as another number, so the exact text replaces them;
    // 0.5 stays "0.5000".
    if (keepWhole && Numbers::ParseDouble(text, back) && back != v) text = Numbers::Exact(v);
    Add(text);
}

void Writer::operator()(std::string_view, bool v)
{
    Add(FormatBool(v));
}

void Writer::operator()(std::string_view, const std::string& v)
{
    Add(EscapeText(v));
}

void Reader::operator()(std::string_view, std::string& v)
{
    v = UnescapeText(Next());
}

void Writer::operator()(std::string_view, FixedText<const char> v)
{
    Add(EscapeText(v));
}

void Reader::operator()(std::string_view, FixedText<char> v)
{
    const std::string text = Text::ToUtf8(UnescapeText(Next()));
    const std::string_view kept = Text::Utf8Prefix(text, v.size - 1);
    std::memcpy(v.bytes, kept.data(), kept.size());
    // Zeroing the rest ends the text and clears what a longer one left behind.
    std::memset(v.bytes + kept.size(), 0, v.size - kept.size());
}

void Writer::Add(const std::string& value)
{
    line += '|';
    line += value;
}

std::string_view Reader::Next()
{
    return next < tokens.size() ? tokens[next++] : std::string_view();
}

void Reader::operator()(std::string_view, int& v)
{
    Numbers::ParseInt(Next(), v);
}

void Reader::operator()(std::string_view, double& v)
{
    Numbers::ParseDouble(Next(), v);
}

void Reader::operator()(std::string_view, bool& v)
{
    long long n = 0;
    // Any positive number counts as true; a token that fails to parse leaves v alone.
    if (Numbers::ParseInt(Next(), n)) v = n > 0;
}

// The tokens are views into text, which must outlive them and any Reader holding them.
std::vector<std::string_view> Split(std::string_view text)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t bar; (bar = text.find('|', start)) != std::string_view::npos; start = bar + 1)
        out.push_back(text.substr(start, bar - start));
    // The piece after the last bar is added even when empty: "a|" gives "a" and "".
    out.push_back(text.substr(start));
    return out;
}

}  // namespace JobLine
