#pragma once
// Reads a whole text file as UTF-8 lines, whatever wrote it: a UTF-8 or UTF-16 byte-order mark
// is honoured, line ends may be CRLF, LF or CR, and a line that is not valid UTF-8 is read as
// ISO-8859-1 rather than dropped.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace TextFile {

// Files larger than this are refused: no text file of the system comes near it.
inline constexpr std::size_t MaxBytes = 16 * 1024 * 1024;

// False with a message naming the file when it cannot be read or is too large.
bool ReadLines(const std::string& path, std::vector<std::string>& lines, std::string& error);

// The file's bytes as they stand; false with a message as ReadLines.
bool ReadBytes(const std::string& path, std::string& bytes, std::string& error);

// How a file's text is stored, told by its byte-order mark; a file without one is UTF-8.
enum class Encoding { Utf8, Utf8WithMark, Utf16Le, Utf16Be };
Encoding EncodingOf(std::string_view bytes);
// The bytes without their mark, as UTF-8.
std::string DecodeText(std::string_view bytes);
// UTF-8 text stored as `encoding`, with its mark.
std::string EncodeText(std::string_view utf8, Encoding encoding);

// Writes the bytes to a new file of a unique name beside the target, flushes it to disk and
// renames it over the target, so a failed write or a crash never leaves a half-written file.
// The target keeps its permissions, and a link keeps pointing at the replaced file; false with
// a message when anything fails. A temporary of this target that a killed process left beside
// it ten minutes or more ago goes once the new file is in place.
bool WriteAtomically(const std::string& path, std::string_view bytes, std::string& error);

// Copies the file's bytes into a new file or over one, as WriteAtomically replaces a file;
// false with a message when the source cannot be read or the copy written.
bool CopyAtomically(const std::string& source, const std::string& target, std::string& error);

// Saves that reread a file and merge what another program saved into it take this lock on the
// file's folder, from the reading to the renaming: such saves follow each other. Released
// when the object goes; without effect when the folder cannot be opened.
class FolderLock {
public:
    explicit FolderLock(const std::string& path);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd = -1;
};

// Tests stand in for a process killed after the new file is written and before it is renamed
// over the old one: while the hook answers false, WriteAtomically stops there as such a
// process would, leaving the old file and the new one beside it, and answers false. An empty
// hook ends the stand-in.
void SetReplaceHook(std::function<bool(const std::string& temporary)> hook);

// UTF-8 text as bytes that SplitLines gives back as this text: a text that starts with U+FEFF
// gets a byte-order mark before it, which the reading takes away in its place.
std::string ReadBackAsWritten(std::string text);

// The lines of a file's bytes, as ReadLines returns them.
std::vector<std::string> SplitLines(std::string_view bytes);

}  // namespace TextFile
