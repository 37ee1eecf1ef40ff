// Two file utilities kept with the profile: numbered backups of a profile file and the
// one-way conversion of an XML profile into an ini profile.
#include "common/ConfigFile.h"
#include "common/TextFile.h"
#include "core/controller/Controller.h"

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <climits>
#include <optional>

namespace {

const char* const kProfileFile = "Machine.ini";

// The number a backup's name ends in ("Machine.ini.07" is 7); none for any other name.
std::optional<long> BackupNumber(const wxString& fileName)
{
    // Only a suffix that is a number as a whole counts, so "Machine.ini.old" is no backup. The
    // upper bound leaves room for the largest number plus 1.
    const wxString suffix = fileName.AfterLast('.');
    long number = 0;
    if (suffix.empty() || !suffix.ToLong(&number) || number < 0 || number >= INT_MAX) return std::nullopt;
    return number;
}

}  // namespace

// Copies the named profile's ini file into its "Backups" folder under the next free number, or
// over the oldest backup once kProfileBackups of them exist. Each failure ends it silently, as
// there is no result to report.
void Controller::BackupProfile(const wxString& name)
{
    // The name is one folder of "Profiles": never a way out of it.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != wxString::npos) return;
    const wxDateTime now = wxDateTime::Now();
    wxFileName source = wxFileName::DirName(torvo_dir);
    source.AppendDir("Profiles");
    source.AppendDir(name);
    source.SetFullName(kProfileFile);
    // Checked before the folder is created, so a name without a profile leaves no empty "Backups"
    // behind.
    if (!source.FileExists()) return;
    wxFileName folder = wxFileName::DirName(source.GetPath());
    folder.AppendDir("Backups");
    if (!folder.DirExists() && !folder.Mkdir(0777, wxPATH_MKDIR_FULL)) return;
    wxDir listing(folder.GetPath());
    if (!listing.IsOpened()) return;

    int count = 0;
    long largest = 0;
    std::optional<wxString> oldest;
    // Starting from now, only a backup with an earlier time can become the oldest. If all are
    // stamped later, for example after the clock was set back, none is picked and a new number is
    // used even when the set is full.
    wxDateTime oldestTime = now;
    wxString file;
    for (bool more = listing.GetFirst(&file, wxString(kProfileFile) + ".*", wxDIR_FILES); more;
         more = listing.GetNext(&file)) {
        const std::optional<long> number = BackupNumber(file);
        // Files with other suffixes are neither counted nor considered as the oldest, so they are
        // not overwritten.
        if (!number) continue;
        ++count;
        largest = std::max(largest, *number);
        const wxDateTime modified = wxFileName(folder.GetPath(), file).GetModificationTime();
        if (modified.IsValid() && modified.IsEarlierThan(oldestTime)) {
            oldestTime = modified;
            oldest = file;
        }
    }
    // One above the largest, not the first gap: with 01, 02 and 07 present the next is
    // "Machine.ini.08". Two digits are a minimum, so 99 is followed by 100.
    wxFileName target(folder.GetPath(), wxString::Format("%s.%02ld", kProfileFile, largest + 1));
    // Reusing the oldest name keeps the number of backups from growing. From then on the numbers
    // no longer tell the age; only the modification time does.
    if (count >= kProfileBackups && oldest) target.SetFullName(*oldest);
    std::string error;
    // The new backup is touched after the copy so that it carries the current time. The search for
    // the oldest depends on that: with an old time the same file would be replaced again at the
    // next backup.
    if (TextFile::CopyAtomically(std::string(source.GetFullPath().fn_str()), std::string(target.GetFullPath().fn_str()),
                                 error))
        target.Touch();
}

// An existing ini file wins, so the conversion happens at most once and later edits of the ini are
// not overwritten. The XML file stays as it is.
void Controller::ConvertProfile(const wxString& base)
{
    if (!wxFileName::FileExists(base + ".xml") || wxFileName::FileExists(base + ".ini")) return;
    wxXmlDocument document;
    if (!document.Load(base + ".xml", "UTF-8") || !document.GetRoot() || document.GetRoot()->GetName() != "profile")
        return;
    ConfigFile ini(std::string((base + ".ini").fn_str()));
    // Two levels are read: a child of the root is a section, its children are the keys. A
    // LookAhead element holding 20 inside Preferences becomes "/Preferences/LookAhead" with the
    // value 20. Text and comment nodes between elements are skipped.
    for (const wxXmlNode* section = document.GetRoot()->GetChildren(); section; section = section->GetNext()) {
        if (section->GetType() != wxXML_ELEMENT_NODE) continue;
        for (const wxXmlNode* key = section->GetChildren(); key; key = key->GetNext())
            if (key->GetType() == wxXML_ELEMENT_NODE)
                ini.Write("/" + section->GetName() + "/" + key->GetName(), key->GetNodeContent());
    }
    ini.Flush();
}
