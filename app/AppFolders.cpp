/*
 * Works out where the program's files live and builds paths inside those folders. Standard fills
 * in the three folders; the const methods then join names to them and create nothing. Only
 * HelpBook looks at the disk, the others return a path whether or not it exists. Paths are held as
 * UTF-8 and converted at the toolkit's calls.
 */
#include "app/AppFolders.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace {

std::string ProgramDir()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath().utf8_string();
}

// The data folder: installed beside "bin" as "share/devizev", else the source tree's resources/
// at the place the build recorded relative to the program.
std::string LocateDataDir()
{
    const std::string program = ProgramDir();
    std::string found;
    for (const char* relative : {"../share/devizev", DEVIZEV_RESOURCES_FROM_PROGRAM}) {
        // DirName takes the whole text as a folder; otherwise the last part would count as a file
        // name and GetPath would drop it. Normalizing turns "/opt/x/bin/../share/devizev" into
        // "/opt/x/share/devizev".
        wxFileName dir = wxFileName::DirName(wxString::FromUTF8(program + "/" + relative));
        dir.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        found = dir.GetPath().utf8_string();
        if (dir.DirExists()) break;
    }
    // When neither folder exists this is the last one tried, not an empty text, so a caller can't
    // tell from the result that the search failed.
    return found;
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name)
{
    return wxFileName(wxString::FromUTF8(folder), wxString::FromUTF8(name)).GetFullPath().utf8_string();
}

AppFolders AppFolders::Standard(const std::string& dataOverride)
{
    // An override is taken as given, neither normalized nor checked for existence.
    return {dataOverride.empty() ? LocateDataDir() : dataOverride, StandardUserData(),
            wxStandardPaths::Get().GetDocumentsDir().utf8_string()};
}

std::string AppFolders::StandardUserData()
{
    return wxStandardPaths::Get().GetUserDataDir().utf8_string();
}

std::string AppFolders::StandardMaterialsFile()
{
    return JoinPath(StandardUserData(), "Materials.txt");
}

std::string AppFolders::JobsDir() const
{
    return JoinPath(JoinPath(documents, "QLS_Mill"), "Jobs");
}

std::string AppFolders::GcodeDir() const
{
    return JoinPath(JoinPath(documents, "QLS_Mill"), "Gcode");
}

std::string AppFolders::SettingsFile() const
{
    return JoinPath(userData, "DevIzev.ini");
}

std::string AppFolders::ProfileName() const
{
    return JoinPath(userData, "Qls");
}

std::string AppFolders::HelpBook() const
{
    for (const std::string& dir : {ProgramDir(), data}) {
        const std::string book = JoinPath(dir, "LqsMillHelp.htb");
        if (wxFileName::FileExists(wxString::FromUTF8(book))) return book;
    }
    return {};
}
