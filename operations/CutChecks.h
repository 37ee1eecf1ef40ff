#pragma once
// The depth checks that most operations make, in the order they make them.
#include "operations/JobSetup.h"

#include <string>

// The message of the first failing depth check, or empty.
std::string CheckCutDepths(const JobSetup& job, double Ztop, double Zdepth, double Zstep);
