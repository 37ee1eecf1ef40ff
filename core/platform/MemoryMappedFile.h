#pragma once
// Maps a whole existing disk file into memory, read-only or read-write, so program files can
// be scanned without copying them and display files read back record by record. Open is the
// only call in the core that reports failures by throwing; every user catches around it.
#include <cstdint>
#include <exception>
#include <string>

// The path names no existing file.
class wxMemoryMappedFileNotFound : public std::exception {
public:
    const char* what() const noexcept override { return "file not found"; }
};

// Another mapping of the file excludes this one: a writer excludes every other mapping,
// readers share.
class wxMemoryMappedFileShareViolationException : public std::exception {
public:
    const char* what() const noexcept override { return "file is in use"; }
};

// Any other failure to open or map the file; the message is "error %d: %s" with the
// system's error code and its text.
class wxMemoryMappedFileException : public std::exception {
public:
    explicit wxMemoryMappedFileException(int errorCode);
    const char* what() const noexcept override { return message.c_str(); }
    const std::string& Message() const { return message; }

private:
    std::string message;
};

// The path is not a regular disk file (a folder, a device, a pipe).
class wxMemoryMappedInvalidFileType : public std::exception {
public:
    const char* what() const noexcept override { return "not a disk file"; }
};

// The size of the file cannot be read.
class wxMemoryMappedInvalidFileSize : public std::exception {
public:
    const char* what() const noexcept override { return "file size cannot be read"; }
};

// The file holds no bytes: there is nothing to map.
class wxMemoryMappedFileEmptyException : public std::exception {
public:
    const char* what() const noexcept override { return "file is empty"; }
};

class wxMemoryMappedFile {
public:
    wxMemoryMappedFile() = default;
    ~wxMemoryMappedFile();
    wxMemoryMappedFile(const wxMemoryMappedFile&) = delete;
    wxMemoryMappedFile& operator=(const wxMemoryMappedFile&) = delete;

    // True when the file is mapped; false when this object is already open or the view
    // cannot be mapped (Close then releases the file). Throws the exceptions above. The file
    // is never created here.
    bool Open(const std::string& path, bool readOnly);
    void Close();  // flushes and unmaps; harmless when closed
    void Flush();

    bool IsOpen() const { return isOpen; }
    bool IsReadOnly() const { return readOnly; }
    const std::string& GetFileName() const { return fileName; }
    void* GetData() const { return view; }
    uint32_t GetSize() const { return size; }

private:
    void Reset();

    int file = -1;
    void* view = nullptr;
    uint32_t size = 0;
    std::string fileName;
    bool isOpen = false;
    bool readOnly = false;
};
