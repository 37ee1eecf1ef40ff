#pragma once
// Reads a whole text file as UTF-8 lines, whatever wrote it: a UTF-8 or UTF-16 byte-order mark
// is honoured, line ends may be CRLF, LF or CR, and a line that is not valid UTF-8 is read as
// ISO-8859-1 rather than dropped.
#include <chrono>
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
// The bytes without their mark, as UTF-8; a line of UTF-8 text that is not valid UTF-8 is read
// as ISO-8859-1, and what UTF-16 text cannot hold (an unpaired surrogate, an odd last byte)
// becomes U+FFFD.
std::string DecodeText(std::string_view bytes);
// As DecodeText for a file that is saved back whole (the ini files): false with the reason
// where the text would not keep every character, when the UTF-16 holds an unpaired surrogate
// or an odd last byte, or when it holds a NUL, which no text of the program does.
bool DecodeExactly(std::string_view bytes, std::string& text, std::string& why);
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
// folder where the file lives (a link to it is followed), from the reading to the renaming:
// such saves follow each other. In a folder the user may write but not read, which cannot be
// opened, a file ".NAME.lock" beside the file stands in for the folder and stays there; saves
// that can open the folder take that file's lock too once it is there. The lock waits for
// another save at most LockWait(); when it cannot be taken, Held() is false and Error() names
// the file and why, and the save must not go on. Released when the object goes.
class FolderLock {
public:
    explicit FolderLock(const std::string& path);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return held; }
    const std::string& Error() const { return error; }

private:
    int fd = -1;       // the folder
    int standIn = -1;  // the file beside the saved one
    bool held = false;
    std::string error;
};

// How long a FolderLock waits for another program's save: far longer than any save takes, so
// that only a holder that stopped is given up on.
std::chrono::milliseconds LockWait();
// Tests shorten the wait; a zero duration brings the usual one back.
void SetLockWait(std::chrono::milliseconds wait);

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
