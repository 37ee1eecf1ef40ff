/*
 * Converts interface texts from UTF-8 to wxString and back into a caller's fixed buffer.
 */
#include "core/api/ApiFrame.h"

#include "common/Text.h"

#include <algorithm>
#include <cstring>

namespace ApiFrame {

wxString TextIn(const char* text)
{
    // FromUTF8 answers an empty text for invalid UTF-8.
    return text ? wxString::FromUTF8(text) : wxString();
}

void CopyOut(const wxString& text, char* buffer, int length)
{
    std::memset(buffer, 0, size_t(length));
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const std::string_view whole(utf8.data(), utf8.length());
    // One byte is held back so a zero always ends the text: length 8 leaves room for 7 bytes.
    const std::string_view fitting = Text::Utf8Prefix(whole, size_t(length) - 1);
    std::memcpy(buffer, fitting.data(), fitting.size());
}

}  // namespace ApiFrame
