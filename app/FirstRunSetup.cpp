#include "app/FirstRunSetup.h"

#include "common/MessageBox.h"
#include "common/TextFile.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace {

wxString Wx(const std::string& s)
{
    return wxString::FromUTF8(s);
}

void MakeDir(const std::string& dir)
{
    if (!wxFileName::DirExists(Wx(dir))) wxFileName::Mkdir(Wx(dir), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
}

// Copies the file unless the user already has one; true when the user has one afterwards.
bool CopyIfMissing(const AppFolders& folders, const std::string& name)
{
    const std::string target = JoinPath(folders.userData, name);
    if (wxFileName::FileExists(Wx(target))) return true;
    const std::string source = JoinPath(folders.data, name);
    std::string error;
    return wxFileName::FileExists(Wx(source)) && TextFile::CopyAtomically(source, target, error);
}

// A missing folder is made and filled with the files (not the folders) of the shipped one.
void CopyFolderIfMissing(const AppFolders& folders, const std::string& name)
{
    const std::string target = JoinPath(folders.userData, name);
    if (wxFileName::DirExists(Wx(target))) return;
    MakeDir(target);
    const std::string source = JoinPath(folders.data, name);
    if (!wxDir::Exists(Wx(source))) return;
    wxDir dir(Wx(source));
    if (!dir.IsOpened()) return;
    wxString file;
    std::string error;  // a copy that fails is left out, as the setup says
    for (bool more = dir.GetFirst(&file, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&file))
        TextFile::CopyAtomically(JoinPath(source, file.utf8_string()), JoinPath(target, file.utf8_string()), error);
}

}  // namespace

bool RunFirstRunSetup(const AppFolders& folders)
{
    wxLogNull quiet;  // copies other than the settings file fail silently
    MakeDir(folders.userData);
    if (!CopyIfMissing(folders, "DevIzev.ini")) {
        MessageBox::Show("Unable to copy INI", "Message", wxOK);
        return false;
    }
    CopyIfMissing(folders, "Materials.txt");
    CopyFolderIfMissing(folders, "ToolTable");
    CopyFolderIfMissing(folders, "Fonts");
    MakeDir(folders.JobsDir());
    MakeDir(folders.GcodeDir());
    return true;
}
