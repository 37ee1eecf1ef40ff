#include "app/JobFile.h"

#include "common/TextFile.h"
#include "operations/EngraveParams.h"

#include <algorithm>
#include <filesystem>

namespace JobFile {
namespace {

constexpr int kJobSettingsType = 1;
constexpr int kEngraveType = 9;

bool HasJobExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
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

bool Read(const std::string& path, std::vector<std::unique_ptr<Operation>>& ops, std::string& message)
{
    if (!HasJobExtension(path)) {
        message = "Unknown file type error";
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        message = "File could not be found";
        return false;
    }
    std::vector<std::string> lines;
    std::string error;
    if (!TextFile::ReadLines(path, lines, error)) {
        message = "File could not be opened";
        return false;
    }
    ops.clear();
    bool hasJob = false;
    for (const std::string& line : lines) {
        std::unique_ptr<Operation> op = CreateOperationFromJobLine(line);
        if (!op) continue;
        FixStoredPaths(*op);
        hasJob = hasJob || op->Type() == kJobSettingsType;
        ops.push_back(std::move(op));
    }
    if (!ops.empty() && !hasJob) {
        ops.clear();
        message = "The file holds no job settings";
        return false;
    }
    return true;
}

bool Write(const std::string& path, const std::vector<std::string>& lines, std::string& message)
{
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return TextFile::WriteAtomically(path, bytes, message);
}

bool WriteProgram(const std::string& path, const std::string& program, std::string& message)
{
    return TextFile::WriteAtomically(path, ProgramListing(program) + "\r\n", message);
}

}  // namespace JobFile
