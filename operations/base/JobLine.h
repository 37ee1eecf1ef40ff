#pragma once
// The job-file line of an operation: its tag, then one "|"-separated value per record field.
// Doubles "%.4f", ints "%i", bools "1"/"0", texts escaped (see EscapeText).
// A record lists its fields with `JobLineFields(record, visitor)`, calling visitor(name, field)
// for each field in line order; the name is the field's own, for messages about it.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace JobLine {

// Value kinds of the job-file line: "%i", "%.4f", "1"/"0", and texts whose line feeds
// become '`' and carriage returns '~'; a '`', '~' or ESC of the text itself is written
// after an ESC, so every text reads back exactly.
std::string FormatInt(int v);
std::string FormatDouble(double v);
std::string FormatBool(bool v);
std::string EscapeText(std::string_view text);
std::string UnescapeText(std::string_view text);

// A zero-terminated text in a fixed byte array (the tool description), visited like a text:
// written as its bytes, read back as UTF-8 and cut on a character boundary so that it fits
// with its terminating zero.
template <class Char>
struct FixedText {
    template <size_t N>
    FixedText(Char (&array)[N]) : bytes(array), size(N)
    {
    }
    operator std::string_view() const { return {bytes, strnlen(bytes, size)}; }

    Char* bytes;
    size_t size;
};
template <class Char, size_t N>
FixedText(Char (&)[N]) -> FixedText<Char>;

// Appends each visited field to the line. With keepWhole, a number that "%.4f" would change is
// written whole instead, as the shortest text that reads back as it.
class Writer {
public:
    explicit Writer(std::string_view tag, bool keepWhole = false) : line(tag), keepWhole(keepWhole) {}
    void operator()(std::string_view, int v);
    void operator()(std::string_view, double v);
    void operator()(std::string_view, bool v);
    void operator()(std::string_view, const std::string& v);
    void operator()(std::string_view, FixedText<const char> v);
    void Add(const std::string& value);
    std::string Text() && { return std::move(line); }

private:
    std::string line;
    bool keepWhole;
};

// Reads the visited fields from the tokens of a line. A numeric token that does not begin
// with a number, or is missing, leaves its field as it was; a missing text becomes empty.
class Reader {
public:
    // tokens: the values after the tag.
    explicit Reader(std::vector<std::string_view> tokens) : tokens(std::move(tokens)) {}
    void operator()(std::string_view, int& v);
    void operator()(std::string_view, double& v);
    void operator()(std::string_view, bool& v);
    void operator()(std::string_view, std::string& v);
    void operator()(std::string_view, FixedText<char> v);
    std::string_view Next();

private:
    std::vector<std::string_view> tokens;
    size_t next = 0;
};

// Splits at every "|"; adjacent bars give an empty token.
std::vector<std::string_view> Split(std::string_view text);

}  // namespace JobLine
