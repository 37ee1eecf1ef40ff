/*
 * Ties messages about the job's program back to the rows the user sees. The operations' G-code is
 * read in row order as one text, so a program line number can be traced to the row that began it.
 */
#include "app/PreviewStatus.h"

#include <charconv>
#include <string_view>

namespace PreviewStatus {

int RowOfProgramLine(const JobList& jobs, int line)
{
    // CR LF counts as one break, since an empty piece adds nothing: "G0\r\n\r\nG1" holds two
    // lines. A line that runs on into the next row belongs to the row where it began.
    int seen = 0;
    bool inLine = false;  // a piece may run on from one operation's text into the next
    for (int row = 0; row < jobs.Count(); ++row) {
        for (const char c : jobs.FindOp(row)->GetGcodeText()) {
            if (c == '\r' || c == '\n') {
                inLine = false;
            } else if (!inLine) {
                inLine = true;
                if (++seen == line) return row;
            }
        }
    }
    return -1;
}

std::string DescribeError(const JobList& jobs, const std::string& coreError)
{
    constexpr std::string_view kPrefix = "Line ";
    if (coreError.rfind(kPrefix, 0) != 0) return coreError;
    const char* end = coreError.data() + coreError.size();
    int line = 0;
    const auto [next, error] = std::from_chars(coreError.data() + kPrefix.size(), end, line);
    // A number too large for int, a missing number or a missing colon leaves the text unchanged.
    if (error != std::errc() || next == end || *next != ':') return coreError;
    const int row = RowOfProgramLine(jobs, line);
    if (row < 0) return coreError;
    const std::size_t colon = next - coreError.data();
    return coreError.substr(0, colon) + " (operation " + std::to_string(row + 1) + ", " +
           JobList::TypeName(jobs.FindOp(row)->Type()) + ")" + coreError.substr(colon);
}

std::string DescribeRowsCuttingNothing(const JobList& jobs)
{
    std::string text;
    for (int row = 0; row < jobs.Count(); ++row) {
        const Operation& op = *jobs.FindOp(row);
        if (const std::string why = op.NothingCutReason(); !why.empty())
            text += (text.empty() ? "" : "; ") + ("Row " + std::to_string(row + 1) + ", " + JobList::TypeName(op.Type()) +
                                                 ": " + why);
    }
    return text;
}

}  // namespace PreviewStatus
