/*
 * Keeps the display records of one controller in a file of its own and hands them back in two
 * ways: whole, through a mapping made on first demand, or in chunks, through a reader with its own
 * descriptor. Records pass from Append into a pending batch, from there to the file in
 * WritePending, and count as written only once their batch is out in full. Restart must succeed
 * before Append takes anything, and FinishWriting pushes out the last partial batch. Since Restart
 * unlinks the file before it creates another, a descriptor opened earlier still reads the old
 * records.
 */
#include "core/toolpath/ToolPathDisplayFile.h"

#include "common/MessageBox.h"
#include "core/platform/qlThread.h"

#include <wx/app.h>
#include <wx/defs.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(std::endian::native == std::endian::little,
              "display records are written in the machine's byte order, which must be little-endian");

namespace {

void ShowMappingError(const std::string& text)
{
    MessageBox::Show(text, "Memory Mapped File Error", wxOK | wxCENTRE);
}

// The user data directory of the application "DevIzev". The toolkit answers only once an
// application object exists; a host without one (and the tests) gets its Unix layout, ~/.DevIzev.
// The toolkit reads the environment through one shared buffer, and controllers are set up on
// several threads at once: its lookup runs under a lock, and without it HOME is read directly.
wxString UserDataDir()
{
    static qlMutex guard;
    const qlMutexLocker lock(&guard);
    if (wxTheApp) return wxStandardPaths::Get().GetUserDataDir();
    const char* home = std::getenv("HOME");
    return wxFileName(wxString::FromUTF8(home ? home : "/"), ".DevIzev").GetFullPath();
}

// Returns a write descriptor on a brand-new file, or -1. A name that did not exist is fine; O_EXCL
// makes the open fail if the name has come back since the unlink, so an existing file is never
// written into.
int CreateEmpty(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

}  // namespace

ToolPathRecordReader::ToolPathRecordReader(const std::string& path, std::size_t count)
    : file(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    Extend(count);
}

void ToolPathRecordReader::Extend(std::size_t wanted)
{
    // The division drops a record that is only partly in the file: a size of two and a half
    // records gives 2. When the file is not open or cannot be queried, count keeps its earlier
    // value, which is 0 in a new reader.
    struct stat info {};
    if (file >= 0 && ::fstat(file, &info) == 0)
        count = std::min(wanted, static_cast<std::size_t>(info.st_size) / sizeof(ToolPathDisplayRecord));
}

ToolPathRecordReader::~ToolPathRecordReader()
{
    if (file >= 0) ::close(file);
}

// The source is left with descriptor -1, so its destructor does not close the file now owned here.
ToolPathRecordReader::ToolPathRecordReader(ToolPathRecordReader&& other) noexcept
    : file(std::exchange(other.file, -1)), count(std::exchange(other.count, 0)), chunk(std::move(other.chunk))
{
}

// The span points into `chunk`, which the next call overwrites. With 10,000 records, Read(8192)
// gives the last 1,808.
std::span<const ToolPathDisplayRecord> ToolPathRecordReader::Read(std::size_t first)
{
    if (first >= count) return {};
    chunk.resize(std::min(kChunk, count - first));
    char* bytes = reinterpret_cast<char*>(chunk.data());
    const std::size_t wanted = chunk.size() * sizeof(ToolPathDisplayRecord);
    std::size_t got = 0;
    while (got < wanted) {
        // The offset is explicit, so a short read simply goes on at `got` and the descriptor's own
        // position plays no part.
        const ssize_t read = ::pread(file, bytes + got, wanted - got,
                                     static_cast<off_t>(first * sizeof(ToolPathDisplayRecord) + got));
        if (read < 0 && errno == EINTR) continue;
        // An error or an early end of file discards the whole chunk, so a caller never sees
        // records that were only partly read.
        if (read <= 0) return {};
        got += static_cast<std::size_t>(read);
    }
    return chunk;
}

ToolPathDisplayFile::ToolPathDisplayFile(int instance) : path(PathFor(instance)) {}

ToolPathDisplayFile::~ToolPathDisplayFile()
{
    FinishWriting();
    mapping.Close();
    ::unlink(path.c_str());
}

std::string ToolPathDisplayFile::PathFor(int instance)
{
    // Drawn once, so the same instance number gives the same path for the life of the process.
    static const unsigned mark = std::random_device()();
    char name[64];
    std::snprintf(name, sizeof name, "Display%d-%ld-%08x.dat", instance, static_cast<long>(::getpid()), mark);
    return wxFileName(UserDataDir(), name).GetFullPath().utf8_string();
}

bool ToolPathDisplayFile::Restart()
{
    // Records() reuses a mapping that is open, so without this it would go on serving the old
    // generation.
    mapping.Close();
    // Pending records go to the old file here; left in the batch, they would end up at the head of
    // the new one.
    FinishWriting();
    const wxString dir = wxFileName(wxString::FromUTF8(path)).GetPath();
    if (!wxFileName::DirExists(dir)) wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    written = 0;
    writer = CreateEmpty(path);
    if (writer < 0) writer = CreateEmpty(path);  // one more try
    return writer >= 0;
}

bool ToolPathDisplayFile::Append(const ToolPathDisplayRecord& record)
{
    if (writer < 0) return false;
    pending.push_back(record);
    // The first 1,023 records of a batch only go to memory; the 1,024th triggers the write, so a
    // write error shows up in the call that fills the batch.
    return pending.size() < kBatch || WritePending();
}

bool ToolPathDisplayFile::WritePending()
{
    const char* bytes = reinterpret_cast<const char*>(pending.data());
    std::size_t left = pending.size() * sizeof(ToolPathDisplayRecord);
    while (left > 0) {
        // This `written` counts bytes and hides the member of the same name inside the loop; after
        // the loop the name means the member again, which counts records.
        const ssize_t written = ::write(writer, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        bytes += written;
        left -= std::size_t(written);
    }
    if (left == 0) written += pending.size();
    pending.clear();
    if (left == 0) return true;
    // Writing stops; the reader takes only the whole records the file holds.
    ::close(writer);
    writer = -1;
    return false;
}

void ToolPathDisplayFile::FinishWriting()
{
    // On failure WritePending has already closed the descriptor, hence the close only after
    // success.
    if (writer >= 0 && WritePending()) ::close(writer);
    writer = -1;
    pending.clear();
}

const ToolPathDisplayRecord* ToolPathDisplayFile::Records(int& count)
{
    count = 0;
    if (!mapping.IsOpen()) {
        struct stat info {};
        // Missing or empty: no records, which is no failure (a program without motion).
        if (::stat(path.c_str(), &info) != 0 || info.st_size == 0) return nullptr;
        const std::string quoted = "\"" + path + "\"";
        try {
            if (!mapping.Open(path, true)) return nullptr;
        } catch (const wxMemoryMappedFileNotFound&) {
            return nullptr;  // vanished since the test above
        } catch (const wxMemoryMappedFileException& e) {
            ShowMappingError("General mem map file exception: " + quoted + "\n" + e.Message());
            return nullptr;
        } catch (const wxMemoryMappedFileEmptyException&) {
            ShowMappingError("Mem map file empty exception: " + quoted);
            return nullptr;
        } catch (const wxMemoryMappedFileShareViolationException&) {
            ShowMappingError("Mem map file sharing exception: " + quoted);
            return nullptr;
        } catch (const wxMemoryMappedInvalidFileType&) {
            ShowMappingError("Mem map file invalid exception: " + quoted);
            return nullptr;
        } catch (const wxMemoryMappedInvalidFileSize&) {
            ShowMappingError("Mem map file size exception: " + quoted);
            return nullptr;
        }
    }
    // Whole records only; a partial one at the end is left out by the division.
    count = static_cast<int>(mapping.GetSize() / sizeof(ToolPathDisplayRecord));
    return static_cast<const ToolPathDisplayRecord*>(mapping.GetData());
}
