#include "core/program/GcodeStringArray.h"

#include "core/platform/MemoryMappedFile.h"

bool GcodeStringArray::SplitLines()
{
    // A carriage return alone ends a line as a line feed does; the one before a line feed
    // stays in its line.
    wxString split = text;
    for (size_t i = 0; i < split.length(); ++i)
        if (split[i] == '\r' && (i + 1 == split.length() || split[i + 1] != '\n')) split[i] = '\n';
    lines = NonEmptyPieces(split, "\n");
    ProgramReplaced();
    return true;
}

int GcodeStringArray::Open(const wxString& path)
{
    // The bytes are only copied, so the file is mapped for reading.
    wxMemoryMappedFile mapping;
    const int result = MapProgramFile(mapping, path, true);
    if (result != 0) return result;
    const std::string_view bytes(static_cast<const char*>(mapping.GetData()), mapping.GetSize());
    text.clear();
    for (size_t start = 0; start < bytes.size();) {
        const size_t next = FindLineEnd(bytes, start).next;
        text += DecodeLine(bytes.substr(start, next - start));
        start = next;
    }
    mapping.Close();
    SplitLines();
    return 0;
}

int GcodeStringArray::ReadLine(int index, wxString& out) const
{
    return ReadListed(lines, index, out);
}
