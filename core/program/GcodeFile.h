#pragma once
// A G-code file mapped into memory and indexed line by line without copying: the controller's
// file source and every sub-program file. A line is a run of bytes up to a line feed (or the
// end of the file) holding at least one byte; a line feed right after another makes no line.
#include "core/program/GcodeContainer.h"
#include "core/platform/MemoryMappedFile.h"

#include <cstdint>
#include <vector>

class GcodeFile : public GcodeContainer {
public:
    explicit GcodeFile(GcodeSourceOwner* owner) : GcodeContainer(owner) {}

    // Maps the file at `path` and indexes its lines, replacing a loaded file. 0, or a
    // failure code of MapProgramFile. Program files are mapped read-only.
    int Open(const wxString& path, bool read_only);
    int Close();  // 0

    int ReadLine(int index, wxString& out) const override;
    // A line of ASCII bytes is handed out as it is, without a wide copy.
    int ReadLineUtf8(int index, std::string& out) const override;
    int CountLines() const override { return line_count; }
    bool IsLoaded() const override { return loaded; }
    bool IsFile() const override { return true; }
    wxString GetFileName() const override;

    // Writes `text` (as 8-bit text) over the start of line `index` and flushes; the rest of
    // the old line stays. -1 when nothing is loaded, the mapping is read-only, the index is
    // out of range or the text is longer than the line.
    int ReplaceLine(int index, const wxString& text);

private:
    // The bytes of line `index` without its line end.
    std::string_view LineBytes(int index) const;

    wxString file_name;
    bool loaded = false;
    int line_count = 0;
    const char* text = nullptr;
    std::vector<uint64_t> line_index;  // start of each line in the mapping
    wxMemoryMappedFile mapping;
};
