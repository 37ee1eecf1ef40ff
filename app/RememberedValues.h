#pragma once
// The values an operation dialog opens with for a new operation: the ones last accepted in it,
// one group of "DevIzev.ini" per dialog. An add command reads the group into its fresh record
// before the dialog and writes the record back after OK. A missing key, or a number the text
// does not begin with, leaves its field as it was; a flag is set unless stored as "0".
// Lengths mean nothing across unit systems, so every group is kept once per system: inch jobs
// use the group by its own name ("/CutCircle"), metric jobs the same name followed by "MM"
// ("/CutCircleMM").
#include "operations/base/UnitSystem.h"

#include <string>

class wxConfigBase;

namespace RememberedValues {

// What a stored file name holds in place of the working directory.
inline constexpr const char* kWorkingDirMark = "%WORKING_DIR%";
// What the name of a metric job's group ends in.
inline constexpr const char* kMetricGroupSuffix = "MM";

// For every record an add command fills: the shape, hole and 4th-axis operations, the engraving
// (whose font file is stored with "%WORKING_DIR%" in place of the working directory), the
// user's G-code, the tool and the tool strategy (which share "/Tool"). `units` are the job's.
template <class Record>
void Read(wxConfigBase& settings, Record& record, const std::string& workingDir = {},
          int units = UnitSystem::kInch);
// Writes every key of the group, in the group's order; the settings are not flushed.
template <class Record>
void Write(wxConfigBase& settings, const Record& record, const std::string& workingDir = {},
           int units = UnitSystem::kInch);

}  // namespace RememberedValues
