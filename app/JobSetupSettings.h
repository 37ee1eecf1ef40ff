#pragma once
// The job settings that New Job Setup remembers in "/JobSetup" of "DevIzev.ini": a new job
// opens with the values of the last one accepted.
#include "operations/params/JobSetup.h"

class wxConfigBase;

namespace JobSetupSettings {

// Reads the remembered values into the record. A missing key, or a number or integer that the
// text does not begin with, leaves its field as it was. A tool-table name that names no
// existing file (as stored, "%WORKING_DIR%" included) is emptied.
void Read(wxConfigBase& settings, JobSetup& job);

// Writes Units, Strategy, MatNum, FileName, Material, CustomCode, Rapid and Clear, in this
// order (not flushed). The tool-table name is the Tool Table command's, and the machine limits
// are the Machine Max Settings dialog's: neither is written here.
void Write(wxConfigBase& settings, const JobSetup& job);

}  // namespace JobSetupSettings
