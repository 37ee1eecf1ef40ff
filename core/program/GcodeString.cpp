#include "core/program/GcodeString.h"

#include "common/Text.h"
#include "core/ApiResult.h"

#include <wx/strconv.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The first `c` in [from, to); `to` when there is none.
const char* Find(const char* from, const char* to, char c)
{
    const void* found = std::memchr(from, c, static_cast<std::size_t>(to - from));
    return found ? static_cast<const char*>(found) : to;
}

// Calls piece(start, end) with the byte range of every line: the pieces between carriage
// returns and line feeds, empty ones left out (a CR-LF pair leaves one). The next carriage
// return is looked for again only once it is passed, so a text without one is searched for it
// once, and line feeds are looked for no further than it.
template <class Piece>
void ForEachLine(std::string_view bytes, Piece&& piece)
{
    if (bytes.empty()) return;
    const char* const first = bytes.data();
    const char* const last = first + bytes.size();
    const char* cr = Find(first, last, '\r');
    for (const char* start = first; start < last;) {
        if (cr < start) cr = Find(start, last, '\r');
        const char* end = Find(start, cr, '\n');
        if (end > start) piece(static_cast<std::size_t>(start - first), static_cast<std::size_t>(end - first));
        start = end + 1;
    }
}

}  // namespace

int GcodeString::SetText(const wxString& text)
{
    return SetUtf8(text.utf8_string());
}

int GcodeString::SetUtf8(std::string_view bytes)
{
    bytes = Text::WithoutUtf8ByteOrderMark(bytes);
    if (bytes.size() >= std::numeric_limits<std::uint32_t>::max()) return ApiResult::BadArgument;
    text.clear();
    text.shrink_to_fit();
    starts.clear();
    starts.shrink_to_fit();
    ProgramReplaced();
    // The converter of wxString::FromUTF8 decides which texts have no lines.
    if (!Text::IsAscii(bytes) && wxMBConvUTF8().ToWChar(nullptr, 0, bytes.data(), bytes.size()) == wxCONV_FAILED)
        return 0;

    std::size_t kept = 0;
    std::size_t lines = 0;
    ForEachLine(bytes, [&](std::size_t start, std::size_t end) {
        kept += end - start + 1;
        ++lines;
    });
    text.reserve(kept);
    starts.reserve(lines);
    ForEachLine(bytes, [&](std::size_t start, std::size_t end) {
        starts.push_back(static_cast<std::uint32_t>(text.size()));
        text.append(bytes.substr(start, end - start)).push_back('\n');
    });
    return 0;
}

std::string_view GcodeString::LineBytes(int index) const
{
    const auto i = static_cast<std::size_t>(index);
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    return std::string_view(text).substr(starts[i], end - starts[i] - 1);  // without its line feed
}

int GcodeString::ReadLine(int index, wxString& out) const
{
    if (index < 0 || index >= CountLines()) return -2;
    const std::string_view line = LineBytes(index);
    out = wxString::FromUTF8(line.data(), line.size());
    return 0;
}

int GcodeString::ReadLineUtf8(int index, std::string& out) const
{
    if (index < 0 || index >= CountLines()) return -2;
    out.assign(LineBytes(index));
    return 0;
}
