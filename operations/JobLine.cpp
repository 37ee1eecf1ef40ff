/*
 * Turns the fields of an operation into the text of a job line and back. The writer puts a bar
 * before each value and the reader takes tokens in sequence, so both must visit the fields in the
 * same order. Line breaks within a text are swapped for marks that keep the record on one line.
 */
#include "operations/JobLine.h"

#include "common/Numbers.h"
#include "common/Text.h"
#include "operations/Operation.h"

std::string Operation::FormatInt(int v)
{
    return Numbers::Int(v);
}

std::string Operation::FormatDouble(double v)
{
    return Numbers::Fixed(v, 4);
}

std::string Operation::FormatBool(bool v)
{
    return v ? "1" : "0";
}

std::string Operation::EscapeText(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c == '\n') c = '`';
        else if (c == '\r') c = '~';
    }
    return out;
}

std::string Operation::UnescapeText(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c == '`') c = '\n';
        else if (c == '~') c = '\r';
    }
    return out;
}

namespace JobLine {

void Writer::operator()(int v)
{
    Add(Operation::FormatInt(v));
}

void Writer::operator()(double v)
{
    Add(Operation::FormatDouble(v));
}

void Writer::operator()(bool v)
{
    Add(Operation::FormatBool(v));
}

void Writer::operator()(const std::string& v)
{
    Add(Operation::EscapeText(v));
}

void Reader::operator()(std::string& v)
{
    v = Operation::UnescapeText(Next());
}

void Writer::operator()(FixedText<const char> v)
{
    Add(Operation::EscapeText(v));
}

void Reader::operator()(FixedText<char> v)
{
    const std::string text = Text::ToUtf8(Operation::UnescapeText(Next()));
    // One byte is held back for the closing zero, so a field of 8 bytes keeps at most 7; v.size
    // must be at least 1.
    const std::string_view kept = Text::Utf8Prefix(text, v.size - 1);
    std::memcpy(v.bytes, kept.data(), kept.size());
    // Clearing the whole remainder ends the text and wipes what a longer earlier value left
    // behind.
    std::memset(v.bytes + kept.size(), 0, v.size - kept.size());
}

void Writer::Add(const std::string& value)
{
    line += '|';
    line += value;
}

std::string_view Reader::Next()
{
    // Past the last token the reader gets empty text, so a line with too few fields never reads
    // out of range.
    return next < tokens.size() ? tokens[next++] : std::string_view();
}

void Reader::operator()(int& v)
{
    Numbers::ParseInt(Next(), v);
}

void Reader::operator()(double& v)
{
    Numbers::ParseDouble(Next(), v);
}

void Reader::operator()(bool& v)
{
    long long n = 0;
    // A token that does not parse leaves v at its former value.
    if (Numbers::ParseInt(Next(), n)) v = n > 0;
}

std::vector<std::string_view> Split(std::string_view text)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t bar; (bar = text.find('|', start)) != std::string_view::npos; start = bar + 1)
        out.push_back(text.substr(start, bar - start));
    // The rest is added even when empty: "5||2" gives three tokens, and an empty text gives one
    // empty token.
    out.push_back(text.substr(start));
    return out;
}

}  // namespace JobLine
