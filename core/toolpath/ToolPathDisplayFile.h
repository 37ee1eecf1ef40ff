#pragma once
// The display file of one controller in the user data directory: the display records of the
// last generation, appended one by one on the worker (written to the file in batches, and all
// of them once writing finishes) and read back through a read-only mapping.
//
// Its name, "Display%d-<process>.dat", carries the instance number and a mark of the process:
// two processes of one user (one home) each write and read their own records. The file goes
// with the controller.
//
// A new generation never truncates the file in place: the old file is unlinked and a new one
// created, so a mapping of the old records (ours or a peer's) never loses its pages.
#include "core/platform/MemoryMappedFile.h"
#include "core/machine/ToolPathDisplayRecord.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// The records of a finished display file read by chunks through a descriptor of their own:
// the vertex-array build reads them on its own thread without holding them in memory, and a
// new generation (which replaces the file) leaves the records it reads as they were.
class ToolPathRecordReader {
public:
    // Reads the first `count` records of the file at the path; Count() is 0 when it cannot be
    // opened.
    ToolPathRecordReader(const std::string& path, std::size_t count);
    ~ToolPathRecordReader();
    ToolPathRecordReader(ToolPathRecordReader&& other) noexcept;
    ToolPathRecordReader& operator=(ToolPathRecordReader&&) = delete;
    ToolPathRecordReader(const ToolPathRecordReader&) = delete;
    ToolPathRecordReader& operator=(const ToolPathRecordReader&) = delete;

    std::size_t Count() const { return count; }
    // Reads the first `count` records as far as the file holds them now: a file still written.
    void Extend(std::size_t count);
    // The records from `first` on, as many as the chunk holds; empty past the end or when the
    // file cannot be read.
    std::span<const ToolPathDisplayRecord> Read(std::size_t first);

private:
    static constexpr std::size_t kChunk = 4096;  // records a read
    int file = -1;
    std::size_t count = 0;
    std::vector<ToolPathDisplayRecord> chunk;
};

class ToolPathDisplayFile {
public:
    explicit ToolPathDisplayFile(int instance);
    ~ToolPathDisplayFile();
    ToolPathDisplayFile(const ToolPathDisplayFile&) = delete;
    ToolPathDisplayFile& operator=(const ToolPathDisplayFile&) = delete;

    // The user data directory joined with "Display%d-<process>.dat": the process's process id
    // and a random number drawn once a process (processes of one home in two process-id
    // namespaces may have the same id).
    static std::string PathFor(int instance);

    // Unmaps, then replaces the file with a new empty one (mode 0600, creating the user data
    // directory when needed). False when it cannot be created; nothing is written then.
    bool Restart();
    bool IsWriting() const { return writer >= 0; }
    // Appends one record; false (and writing stops) when a write fails.
    bool Append(const ToolPathDisplayRecord& record);
    // Writes what is pending and closes the file.
    void FinishWriting();
    // Records of this file that have reached it (not those still pending): a reader may take
    // them while writing goes on.
    std::size_t Written() const { return written; }

    // The mapped records: maps the file read-only on first use. Null with count 0 when the
    // file does not exist, is empty or cannot be mapped (a failure to map is shown in a
    // message box).
    const ToolPathDisplayRecord* Records(int& count);
    void Unmap() { mapping.Close(); }
    // A reader of the first `count` records; writing must be finished.
    ToolPathRecordReader Reader(std::size_t count) const { return {path, count}; }

    const std::string& Path() const { return path; }

private:
    static constexpr std::size_t kBatch = 1024;  // records per write
    bool WritePending();

    std::string path;
    int writer = -1;
    std::size_t written = 0;
    std::vector<ToolPathDisplayRecord> pending;
    wxMemoryMappedFile mapping;
};
