// The main frame's job and G-code files.
#include "app/JobFile.h"
#include "app/QuorlaneCorvane.h"
#include "common/MessageBox.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

void QuorlaneCorvane::SetFileChooser(FileChooser chooser)
{
    if (chooser) {
        chooseFile = std::move(chooser);
        return;
    }
    chooseFile = [this](const wxString& message, const wxString& folder, const wxString& name,
                        const wxString& wildcard, long style) {
        wxFileDialog dialog(this, message, folder, name, wildcard, style, wxDefaultPosition, wxDefaultSize,
                            "File Dialog");
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    };
}

bool QuorlaneCorvane::SaveJob(const wxString& given)
{
    wxString path = given;
    if (path.empty()) {
        path = chooseFile(_("Select Job File"), wxString::FromUTF8(folders.JobsDir()), wxEmptyString,
                          "JOB files (*.job)|*.job", wxFD_SAVE);
        if (path.empty()) {
            MessageBox::Show("File was not saved", "File...", wxOK);
            return false;
        }
    }
    std::string error;
    if (!JobFile::Write(path.utf8_string(), jobs.JobLines(), error)) {
        MessageBox::Show("Unable to Save :" + path.utf8_string(), "File ERROR...", wxOK);
        return false;
    }
    jobFileText->SetValue(path);
    jobSaved = true;
    return true;
}

bool QuorlaneCorvane::LoadJob(const wxString& path)
{
    std::vector<std::unique_ptr<Operation>> loaded;
    std::string message;
    if (!JobFile::Read(path.utf8_string(), loaded, message)) {
        MessageBox::Show(message, JobFile::kFileError, wxOK);
        return false;
    }
    ClearJob();
    jobFileText->SetValue(path);
    jobs.Load(std::move(loaded), maxima);
    ShowCurrentJobLabels();
    RefreshList(true);
    FitPreview();
    return true;
}

bool QuorlaneCorvane::OpenJob()
{
    const wxString path = chooseFile(_("Select Job File"), wxString::FromUTF8(folders.JobsDir()), wxEmptyString,
                                     "JOB files (*.job)|*.job", wxFD_OPEN);
    return !path.empty() && LoadJob(path);
}

bool QuorlaneCorvane::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    if (!files.empty()) LoadJob(files[0]);
    return true;
}

bool QuorlaneCorvane::SaveGcode()
{
    // The dialog proposes the job's last program file, in its own folder.
    std::string folder = folders.GcodeDir();
    wxString name;
    if (const JobSetup* job = jobs.CurrentJob(); job && !job->FileName.empty()) {
        const wxFileName last(wxString::FromUTF8(job->FileName));
        if (last.DirExists()) folder = last.GetPath().utf8_string();
        name = last.GetFullName();
    }
    const wxString path =
        chooseFile(_("Save Gcode File"), wxString::FromUTF8(folder), name, "Gcode files (*.tap)|*.tap", wxFD_SAVE);
    return !path.empty() && WriteGcodeFile(path);
}

bool QuorlaneCorvane::WriteGcodeFile(const wxString& path)
{
    if (JobSetup* job = jobs.CurrentJob()) job->FileName = path.utf8_string();
    std::string error;
    if (!JobFile::WriteProgram(path.utf8_string(), jobs.BuildProgramText(), error)) {
        MessageBox::Show("Unable to Create :" + path.utf8_string(), "File ERROR...", wxOK);
        return false;
    }
    gcodeSaved = true;
    return true;
}
