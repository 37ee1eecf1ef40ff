/*
 * Moves the remembered job settings between a JobSetup record and the settings store, with each
 * value stored as text. Read and Write both switch the store to the same group, use short keys
 * inside it and put the caller's path back before returning.
 */
#include "app/JobSetupSettings.h"

#include "common/Numbers.h"

#include <wx/confbase.h>
#include <wx/filename.h>

namespace JobSetupSettings {
namespace {

constexpr const char* kGroup = "/JobSetup";

std::string Text(wxConfigBase& settings, const char* key)
{
    return settings.Read(key, wxEmptyString).utf8_string();
}

// The record holds UTF-8, so the text is converted explicitly both ways and does not depend on the
// locale.
void WriteText(wxConfigBase& settings, const char* key, const std::string& text)
{
    settings.Write(key, wxString::FromUTF8(text));
}

}  // namespace

void Read(wxConfigBase& settings, JobSetup& job)
{
    // SetPath changes the shared settings object itself: without the restore at the end, a
    // caller's later relative keys would land in this group.
    const wxString path = settings.GetPath();
    settings.SetPath(kGroup);
    job.FileName = Text(settings, "FileName");
    job.ToolTableName = Text(settings, "ToolTableName");
    if (!wxFileName::FileExists(wxString::FromUTF8(job.ToolTableName))) job.ToolTableName.clear();
    job.Material = Text(settings, "Material");
    job.CustomCode = Text(settings, "CustomCode");
    job.Strategy = Text(settings, "Strategy");
    Numbers::ParseInt(Text(settings, "Units"), job.Units);
    Numbers::ParseInt(Text(settings, "MatNum"), job.MatNum);
    Numbers::ParseDouble(Text(settings, "Rapid"), job.Rapid);
    Numbers::ParseDouble(Text(settings, "Clear"), job.Clear);
    settings.SetPath(path);
}

void Write(wxConfigBase& settings, const JobSetup& job)
{
    const wxString path = settings.GetPath();
    settings.SetPath(kGroup);
    WriteText(settings, "Units", Numbers::Int(job.Units));
    WriteText(settings, "Strategy", job.Strategy);
    WriteText(settings, "MatNum", Numbers::Int(job.MatNum));
    WriteText(settings, "FileName", job.FileName);
    WriteText(settings, "Material", job.Material);
    WriteText(settings, "CustomCode", job.CustomCode);
    // Four decimals are kept: 0.25 is stored as 0.2500, and finer digits are gone at the next
    // read.
    WriteText(settings, "Rapid", Numbers::Fixed(job.Rapid, 4));
    WriteText(settings, "Clear", Numbers::Fixed(job.Clear, 4));
    settings.SetPath(path);
}

}  // namespace JobSetupSettings
