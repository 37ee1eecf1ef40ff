/*
 * Reads and writes job files, which hold one operation per line, and writes G-code programs. Read
 * checks the path, loads the lines, turns each into an Operation and sets aside those it can't
 * use, for which UnreadLinesMessage words the notice. Write and WriteProgram both replace the
 * target through TextFile::WriteAtomically. Failure is a false result with a text in message.
 */
#include "app/JobFile.h"

#include "common/TextFile.h"
#include "operations/params/EngraveParams.h"

#include <algorithm>
#include <filesystem>

namespace JobFile {
namespace {

// FixStoredPaths picks its casts by these numbers, so each must stay the type whose data is the
// class cast to there.
constexpr int kJobSettingsType = 1;
constexpr int kEngraveType = 9;

bool HasJobExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    // tolower is undefined for negative values, hence the unsigned char. "PART.JOB" passes as
    // ".job".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".job";
}

void UseSlashes(std::string& path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
}

// Job files written on Windows name files with "\".
void FixStoredPaths(Operation& op)
{
    if (op.Type() == kJobSettingsType) {
        auto* job = static_cast<JobSetup*>(op.GetData());
        UseSlashes(job->FileName);
        UseSlashes(job->ToolTableName);
    } else if (op.Type() == kEngraveType) {
        UseSlashes(static_cast<EngraveParams*>(op.GetData())->FontFile);
    }
}

}  // namespace

bool CheckPath(const std::string& path, std::string& message)
{
    // With an error code the file test reports trouble instead of throwing, so a path that can't
    // be examined counts as not found. A folder named "x.job" is refused too.
    std::error_code ec;
    if (!HasJobExtension(path))
        message = "Unknown file type error";
    else if (!std::filesystem::is_regular_file(path, ec))
        message = "File could not be found";
    else
        return true;
    return false;
}

bool Read(const std::string& path, std::vector<std::unique_ptr<Operation>>& ops, std::string& message,
          std::vector<KeptLine>* unread)
{
    if (!CheckPath(path, message)) return false;
    std::vector<std::string> lines;
    std::string error;
    if (!TextFile::ReadLines(path, lines, error)) {
        message = "File could not be opened";
        return false;
    }
    // Cleared only after the file was read: a bad path or failed read leaves the caller's lists as
    // they were, while a file without job settings empties both.
    ops.clear();
    if (unread) unread->clear();
    bool hasJob = false;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        std::string reason;
        std::unique_ptr<Operation> op = CreateOperationFromJobLine(line, &reason);
        if (!op) {
            // Blank lines are dropped unmentioned. The others keep their number, counted from 1,
            // and how many operations came before them: a bad third line after two good ones is
            // stored with 3 and 2.
            if (unread && line.find_first_not_of(" \t") != std::string::npos)
                unread->push_back({static_cast<int>(n + 1), ops.size(), line, reason});
            continue;
        }
        FixStoredPaths(*op);
        hasJob = hasJob || op->Type() == kJobSettingsType;
        ops.push_back(std::move(op));
    }
    if (!hasJob) {
        // The text depends on whether operations were read, so it is chosen before they are
        // cleared.
        message = ops.empty() ? "The file holds no job" : "The file holds no job settings";
        ops.clear();
        if (unread) unread->clear();
        return false;
    }
    return true;
}

std::string UnreadLinesMessage(const std::string& path, const std::vector<KeptLine>& unread)
{
    constexpr size_t kNumbersShown = 5;
    std::string numbers, reasons;
    // Names at most five lines. Seven unread lines give five numbers and ", ...", while the count
    // at the front still says 7.
    for (size_t i = 0; i < std::min(unread.size(), kNumbersShown); ++i) {
        numbers += (i == 0 ? "" : ", ") + std::to_string(unread[i].lineNumber);
        if (!unread[i].reason.empty())
            reasons += "\rLine " + std::to_string(unread[i].lineNumber) + ": " + unread[i].reason + ".";
    }
    if (unread.size() > kNumbersShown) numbers += ", ...";
    const bool one = unread.size() == 1;
    return std::to_string(unread.size()) + (one ? " line" : " lines") + " of \"" + path + "\" could not be read as " +
           (one ? "an operation" : "operations") + " (line" + (one ? " " : "s ") + numbers +
           ").\r" + (one ? "It is" : "They are") + " kept as written and saved back with the job." + reasons;
}

bool Write(const std::string& path, const std::vector<std::string>& lines, std::string& message)
{
    std::string bytes;
    // The last line gets its line end too.
    for (const std::string& line : lines) bytes += line + "\r\n";
    return TextFile::WriteAtomically(path, TextFile::ReadBackAsWritten(bytes), message);
}

bool WriteProgram(const std::string& path, const std::string& program, std::string& message)
{
    return TextFile::WriteAtomically(path, ProgramListing(program) + "\r\n", message);
}

}  // namespace JobFile
