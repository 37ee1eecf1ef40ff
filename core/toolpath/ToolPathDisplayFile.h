#pragma once
// The display file of one controller, "Display%d.dat" in the user data directory: the
// display records of the last generation, written one by one on the worker and read back
// through a read-only mapping.
//
// A new generation never truncates the file in place: the old file is unlinked and a new one
// created, so a mapping of the old records (ours or a peer's) never loses its pages.
#include "core/MemoryMappedFile.h"
#include "core/toolpath/ToolPathDisplayRecord.h"

#include <string>

class ToolPathDisplayFile {
public:
    explicit ToolPathDisplayFile(int instance);
    ~ToolPathDisplayFile();
    ToolPathDisplayFile(const ToolPathDisplayFile&) = delete;
    ToolPathDisplayFile& operator=(const ToolPathDisplayFile&) = delete;

    // The user data directory joined with "Display%d.dat".
    static std::string PathFor(int instance);

    // Unmaps, then replaces the file with a new empty one (mode 0600, creating the user data
    // directory when needed). False when it cannot be created; nothing is written then.
    bool Restart();
    bool IsWriting() const { return writer >= 0; }
    // Appends one record; false (and writing stops) when the write fails.
    bool Append(const ToolPathDisplayRecord& record);
    void FinishWriting();

    // The mapped records: maps the file read-only on first use. Null with count 0 when the
    // file does not exist, is empty or cannot be mapped (a failure to map is shown in a
    // message box).
    const ToolPathDisplayRecord* Records(int& count);
    void Unmap() { mapping.Close(); }

    const std::string& Path() const { return path; }

private:
    std::string path;
    int writer = -1;
    wxMemoryMappedFile mapping;
};
