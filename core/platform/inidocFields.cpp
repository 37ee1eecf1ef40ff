// Field helpers of the ini-document library: delimited fields and named values in a text.
#include "core/platform/inidoc.h"

#include <algorithm>
#include <cctype>

namespace {

// The text up to its end: the terminator, or, when terminator and delimiter are the same
// character, two delimiters in a row.
std::string_view UpToEnd(std::string_view text, char delimiter, char terminator)
{
    // A failed find gives npos, the largest size_t, so the minimum falls back to the text's own
    // size. With ',' as both characters, "a,b,,c" is cut to "a,b".
    size_t end = text.size();
    if (terminator != delimiter)
        end = std::min(end, text.find(terminator));
    else
        end = std::min(end, text.find(std::string{delimiter, delimiter}));
    return text.substr(0, end);
}

// Where field n begins, or npos when the text has fewer fields.
size_t FieldStart(std::string_view text, char delimiter, int n)
{
    if (n < 0)
        return std::string_view::npos;
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        start = text.find(delimiter, start);
        if (start == std::string_view::npos)
            return start;
        // Steps past the delimiter, which may land on the text's end: in "a," field 1 starts at 2,
        // which is valid and empty.
        ++start;
    }
    return start;
}

int Field(std::string_view text, char delimiter, int n, bool rest, std::string& field)
{
    // Cleared before the text is read, so the text must not be a view of this same string.
    field.clear();
    const size_t start = FieldStart(text, delimiter, n);
    if (start == std::string_view::npos)
        return INIDOC_NOT_FOUND;
    text.remove_prefix(start);
    field = rest ? text : text.substr(0, text.find(delimiter));
    // An empty field and a missing one give the same result: in "a,,b" field 1 is not found, as is
    // field 3.
    return field.empty() ? INIDOC_NOT_FOUND : INIDOC_OK;
}

bool StartsWithName(std::string_view text, std::string_view name)
{
    // The size test comes first because std::equal would otherwise read past a shorter text. The
    // lambda takes unsigned char since tolower is undefined for negative values.
    return text.size() >= name.size() &&
           std::equal(name.begin(), name.end(), text.begin(), [](unsigned char a, unsigned char b) {
               return std::tolower(a) == std::tolower(b);
           });
}

}  // namespace

int inidoc_get_field(std::string_view text, char delimiter, char terminator, int n, std::string& field)
{
    return Field(UpToEnd(text, delimiter, terminator), delimiter, n, false, field);
}

int inidoc_get_field_in(std::string_view text, char delimiter, size_t length, int n, std::string& field)
{
    // A length beyond the text is clamped by substr. No terminator applies, so doubled delimiters
    // don't end the text: field 2 of "a,,b" is "b".
    return Field(text.substr(0, length), delimiter, n, false, field);
}

int inidoc_get_field_rest(std::string_view text, char delimiter, char terminator, int n, std::string& field)
{
    return Field(UpToEnd(text, delimiter, terminator), delimiter, n, true, field);
}

int inidoc_count_fields(std::string_view text, char delimiter, char terminator)
{
    const auto counted = std::ranges::count(UpToEnd(text, delimiter, terminator), delimiter);
    // Capped while still wide, before the narrowing to int. Delimiters are counted, so "a,b,c"
    // gives 2.
    return static_cast<int>(std::min<std::ptrdiff_t>(counted, 30001));
}

int inidoc_get_named_value(std::string_view text, std::string_view name, std::string& value, char valueDelimiter,
                           char entryDelimiter)
{
    value.clear();
    while (true) {
        const size_t end = text.find(entryDelimiter);
        std::string entry(text.substr(0, end));
        inidoc_trim(entry);
        // The entry is trimmed first, or the blank in "a=1; B = 2" would hide "B" from the name
        // "b". Only a prefix is compared, so "b" also matches "Bore=3". An empty name would match
        // the first entry, hence the test.
        if (!name.empty() && StartsWithName(entry, name)) {
            const size_t at = entry.find(valueDelimiter);
            if (at != std::string::npos) {
                value = entry.substr(at + 1);
                inidoc_trim(value);
            }
            return INIDOC_OK;
        }
        if (end == std::string_view::npos)
            return INIDOC_OK;
        text.remove_prefix(end + 1);
    }
}
