#pragma once
// Reads a whole text file as UTF-8 lines, whatever wrote it: a UTF-8 or UTF-16 byte-order mark
// is honoured, line ends may be CRLF, LF or CR, and a line that is not valid UTF-8 is read as
// ISO-8859-1 rather than dropped.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace TextFile {

// Files larger than this are refused: no text file of the system comes near it.
inline constexpr std::size_t MaxBytes = 16 * 1024 * 1024;

// False with a message naming the file when it cannot be read or is too large.
bool ReadLines(const std::string& path, std::vector<std::string>& lines, std::string& error);

// Writes the bytes to a new file of a unique name beside the target, flushes it to disk and
// renames it over the target, so a failed write or a crash never leaves a half-written file.
// The target keeps its permissions, and a link keeps pointing at the replaced file; false with
// a message when anything fails.
bool WriteAtomically(const std::string& path, std::string_view bytes, std::string& error);

// The lines of a file's bytes, as ReadLines returns them.
std::vector<std::string> SplitLines(std::string_view bytes);

}  // namespace TextFile
