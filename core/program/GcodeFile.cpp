#include "core/program/GcodeFile.h"

#include "common/Text.h"

#include <cstring>

int GcodeFile::Open(const wxString& path, bool read_only)
{
    Close();
    ProgramReplaced();
    const int result = MapProgramFile(mapping, path, read_only);
    if (result != 0) return result;

    file_name = path;
    text = static_cast<const char*>(mapping.GetData());
    const size_t size = mapping.GetSize();
    // One pass over the bytes: every line end starts a line, but a line feed alone right
    // after another line end makes none (an empty line ended by a carriage return stays, as
    // the empty lines of CR-LF text do); a final run without a line end is the last line. A
    // byte-order mark before the first line is no part of it (it stays in the file).
    const std::string_view bytes(text, size);
    for (size_t start = size - Text::WithoutUtf8ByteOrderMark(bytes).size(); start < size;) {
        const LineEnd line = FindLineEnd(bytes, start);
        if (line.end > start || bytes[start] == '\r') line_index.push_back(start);
        start = line.next;
    }
    line_count = static_cast<int>(line_index.size());
    loaded = true;
    return 0;
}

int GcodeFile::Close()
{
    mapping.Close();
    file_name.clear();
    loaded = false;
    line_count = 0;
    text = nullptr;
    line_index.clear();
    return 0;
}

std::string_view GcodeFile::LineBytes(int index) const
{
    // A line holds no line end: back from where the next line starts (or the file ends) over the
    // line ends between them, it ends where its first line end stands. A line or two is read
    // so for every line of a generation, where a search forward would cross the whole line.
    const std::size_t start = line_index[index];
    std::size_t end = index + 1 < line_count ? line_index[index + 1] : mapping.GetSize();
    while (end > start && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
    return {text + start, end - start};
}

int GcodeFile::ReadLine(int index, wxString& out) const
{
    if (!loaded || index < 0 || index >= line_count) return -2;
    out = DecodeLine(LineBytes(index));
    return 0;
}

int GcodeFile::ReadLineUtf8(int index, std::string& out) const
{
    if (!loaded || index < 0 || index >= line_count) return -2;
    const std::string_view line = LineBytes(index);
    if (!Text::IsAscii(line)) return GcodeContainer::ReadLineUtf8(index, out);
    out.assign(line);
    return 0;
}

wxString GcodeFile::GetFileName() const
{
    if (active && active != this) return GcodeContainer::GetFileName();
    return mapping.IsOpen() ? file_name : wxString();
}

int GcodeFile::ReplaceLine(int index, const wxString& new_text)
{
    if (!loaded || mapping.IsReadOnly() || index < 0 || index >= line_count) return -1;
    const std::string_view line = LineBytes(index);  // the line end stays
    const std::string bytes = new_text.utf8_string();
    if (bytes.size() > line.size()) return -1;
    std::memcpy(static_cast<char*>(mapping.GetData()) + line_index[index], bytes.data(), bytes.size());
    mapping.Flush();
    return 0;
}
