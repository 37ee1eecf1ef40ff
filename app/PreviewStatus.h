#pragma once
// The line under the preview: what the preview shows of the job's program, in the user's
// words. No window here: the frame puts the text into its label.
#include "app/JobList.h"

#include <string>

namespace PreviewStatus {

// The row of the operation whose G-code holds line `line` (1-based) of the job's program,
// the lines counted as the core counts them (text between CR and LF characters, empty pieces
// left out); -1 when no operation does.
int RowOfProgramLine(const JobList& jobs, int line);

// The core's error about the job's program, with the operation that wrote the line it names:
// "Line 7: Bad number format" becomes "Line 7 (operation 4, Circle): Bad number format". Other
// texts stay as they are.
std::string DescribeError(const JobList& jobs, const std::string& coreError);

// The enabled rows that cut nothing, each with why, as "Row 4, Engrave Text: <why>", joined
// by "; "; empty when every enabled row cuts.
std::string DescribeRowsCuttingNothing(const JobList& jobs);

}  // namespace PreviewStatus
