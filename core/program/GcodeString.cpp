#include "core/program/GcodeString.h"

#include "core/ApiResult.h"

#include <wx/strconv.h>

#include <limits>

int GcodeString::SetText(const wxString& text)
{
    return SetUtf8(text.utf8_string());
}

int GcodeString::SetUtf8(std::string_view bytes)
{
    if (bytes.size() >= std::numeric_limits<std::uint32_t>::max()) return ApiResult::BadArgument;
    text.clear();
    text.shrink_to_fit();
    starts.clear();
    starts.shrink_to_fit();
    ProgramReplaced();
    // The converter of wxString::FromUTF8 decides which texts have no lines.
    if (wxMBConvUTF8().ToWChar(nullptr, 0, bytes.data(), bytes.size()) == wxCONV_FAILED) return 0;

    std::size_t kept = 0;
    std::size_t lines = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        const LineEnd line = FindLineEnd(bytes, start);
        if (line.end > start) {
            kept += line.end - start + 1;
            ++lines;
        }
        start = line.end + 1;  // a CR-LF pair leaves an empty piece, which is dropped
    }
    text.reserve(kept);
    starts.reserve(lines);
    for (std::size_t start = 0; start < bytes.size();) {
        const LineEnd line = FindLineEnd(bytes, start);
        if (line.end > start) {
            starts.push_back(static_cast<std::uint32_t>(text.size()));
            text.append(bytes.substr(start, line.end - start)).push_back('\n');
        }
        start = line.end + 1;
    }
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
