#include "core/platform/MemoryMappedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

wxMemoryMappedFileException::wxMemoryMappedFileException(int errorCode)
    : message("error " + std::to_string(errorCode) + ": " + std::strerror(errorCode))
{
}

wxMemoryMappedFile::~wxMemoryMappedFile()
{
    Close();
}

bool wxMemoryMappedFile::Open(const std::string& path, bool readOnly)
{
    if (isOpen || file >= 0)
        return false;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT)
        throw wxMemoryMappedFileNotFound();
    this->readOnly = readOnly;
    fileName = path;

    // Opened without O_CREAT: a file that vanished since the check is "not found", not an
    // empty stray file. O_NONBLOCK keeps a named pipe from blocking the open.
    file = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0) {
        const int error = errno;
        Reset();
        if (error == ENOENT)
            throw wxMemoryMappedFileNotFound();
        if (error == EISDIR)
            throw wxMemoryMappedInvalidFileType();
        throw wxMemoryMappedFileException(error);
    }
    // Readers share a file; a writer holds it alone.
    if (::flock(file, (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        const int error = errno;
        Close();
        if (error == EWOULDBLOCK)
            throw wxMemoryMappedFileShareViolationException();
        throw wxMemoryMappedFileException(error);
    }
    if (::fstat(file, &info) != 0) {
        Close();
        throw wxMemoryMappedInvalidFileSize();
    }
    if (!S_ISREG(info.st_mode)) {
        Close();
        throw wxMemoryMappedInvalidFileType();
    }
    if (info.st_size == 0) {
        Close();
        throw wxMemoryMappedFileEmptyException();
    }
    // Sizes are kept in 32 bits; a larger file is refused rather than mapped in part.
    if (static_cast<uint64_t>(info.st_size) > UINT32_MAX) {
        Close();
        throw wxMemoryMappedFileException(EFBIG);
    }
    size = static_cast<uint32_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, readOnly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (mapped == MAP_FAILED)
        return false;
    view = mapped;
    isOpen = true;
    return true;
}

void wxMemoryMappedFile::Flush()
{
    if (view && !readOnly)
        ::msync(view, size, MS_SYNC);
}

void wxMemoryMappedFile::Close()
{
    Flush();
    if (view)
        ::munmap(view, size);
    if (file >= 0)
        ::close(file);  // also releases the lock
    Reset();
}

void wxMemoryMappedFile::Reset()
{
    file = -1;
    view = nullptr;
    size = 0;
    fileName.clear();
    isOpen = false;
    readOnly = false;
}
