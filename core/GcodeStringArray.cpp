/*
 * Maps a program file, decodes it line by line into one text and splits that into the listed
 * lines.
 */
#include "core/GcodeStringArray.h"

#include "core/MemoryMappedFile.h"

bool GcodeStringArray::SplitLines()
{
    lines = NonEmptyPieces(text, "\n");
    ProgramReplaced();
    return true;
}

int GcodeStringArray::Open(const wxString& path)
{
    // The bytes are only copied, so the file is mapped for reading.
    wxMemoryMappedFile mapping;
    const int result = MapProgramFile(mapping, path, true);
    // Returning here leaves the previous program in place, as the text is cleared only after a
    // successful mapping.
    if (result != 0) return result;
    const std::string_view bytes(static_cast<const char*>(mapping.GetData()), mapping.GetSize());
    text.clear();
    for (size_t start = 0; start < bytes.size();) {
        const size_t feed = bytes.find('\n', start);
        // The piece keeps its line feed, which SplitLines needs later; a last line without one
        // runs to the end.
        const size_t end = feed == std::string_view::npos ? bytes.size() : feed + 1;
        text += DecodeLine(bytes.substr(start, end - start));
        start = end;
    }
    mapping.Close();
    SplitLines();
    return 0;
}

int GcodeStringArray::ReadLine(int index, wxString& out) const
{
    return ReadListed(lines, index, out);
}
