#pragma once
// ".job" files (one line per operation) and ".tap" program files.
#include "app/JobList.h"

#include <memory>
#include <string>
#include <vector>

namespace JobFile {

// Captions and texts of the messages a job file gives.
inline constexpr const char* kFileError = "File Error...";
// A file name the job stores (its program file) cannot hold the job line's separator.
inline constexpr const char* kBarInNameMessage = "File names cannot contain the character |";

// False with the message to show when the name is not a ".job" file or no such file exists.
bool CheckPath(const std::string& path, std::string& message);

// Reads a job file into operations without touching the current job, so that a wrong file
// loses nothing: false with the message to show when the name is not a ".job" file, the file
// is missing or cannot be read, or it holds no job settings (an empty file holds no job at
// all). Lines that give no operation go to `unread` when given (blank lines are dropped);
// Windows paths ("\") in the stored file names become "/".
bool Read(const std::string& path, std::vector<std::unique_ptr<Operation>>& ops, std::string& message,
          std::vector<KeptLine>* unread = nullptr);

// What opening a file with unread lines tells the user: how many, and the first line numbers
// with the reason of each that has one.
std::string UnreadLinesMessage(const std::string& path, const std::vector<KeptLine>& unread);

// Writes the lines with "\r\n" after each, through a temporary file; false with a message when
// the file could not be written.
bool Write(const std::string& path, const std::vector<std::string>& lines, std::string& message);

// Writes a program as the ".tap" file holds it: the listing and one more "\r\n".
bool WriteProgram(const std::string& path, const std::string& program, std::string& message);

}  // namespace JobFile
