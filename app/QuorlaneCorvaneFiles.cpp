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

namespace {

// Asks before a save replaces an existing file; true when the path is free or may be replaced.
bool MayReplace(const wxString& path)
{
    return !wxFileName::FileExists(path) ||
           MessageBox::Show("\"" + path.utf8_string() + "\" already exists.\rDo you want to replace it?",
                            "Confirm Save", wxYES_NO | wxICON_QUESTION) == wxYES;
}

bool HasExtension(const wxString& path, const char* ext)
{
    return wxFileName(path).GetExt().IsSameAs(ext, false);
}

}  // namespace

bool QuorlaneCorvane::SaveJob(const wxString& given)
{
    wxString path = given;
    if (path.empty()) {
        path = chooseFile(_("Select Job File"), wxString::FromUTF8(folders.JobsDir()), wxEmptyString,
                          "JOB files (*.job)|*.job", wxFD_SAVE);
        // Without its extension the file would be hidden by the Open dialog and refused by it.
        if (!path.empty() && !HasExtension(path, "job")) {
            path += ".job";
            if (!MayReplace(path)) path.clear();
        }
        if (path.empty()) {
            MessageBox::Show("File was not saved", "File...", wxOK);
            return false;
        }
    }
    std::vector<std::string> lines = jobs.JobLines();
    std::string error;
    if (!JobFile::Write(path.utf8_string(), lines, error)) {
        MessageBox::Show("Unable to Save :" + path.utf8_string(), "File ERROR...", wxOK);
        return false;
    }
    jobFileText->SetValue(path);
    savedJobLines = std::move(lines);
    return true;
}

// The question about unsaved work comes before the file is read: a Yes may write this very
// file, and the job shown afterwards must be the one on disk. A name that is no job file is
// refused before asking.
bool QuorlaneCorvane::LoadJob(const wxString& path)
{
    std::vector<std::unique_ptr<Operation>> loaded;
    std::vector<KeptLine> unread;
    std::string message;
    bool read = JobFile::CheckPath(path.utf8_string(), message);
    if (read) {
        OfferToSaveJob();
        read = JobFile::Read(path.utf8_string(), loaded, message, &unread);
    }
    if (!read) {
        MessageBox::Show(message, JobFile::kFileError, wxOK);
        return false;
    }
    // What reading and checking the job has to say comes once its list is on screen.
    MessageBox::Hold news;
    jobs.Clear();
    jobFileText->SetValue(path);
    jobs.Load(std::move(loaded), maxima, unread);
    savedJobLines = jobs.JobLines();
    savedProgramSource = ProgramSource();
    ShowCurrentJobLabels();
    RefreshList(true);
    FitPreview();
    if (!unread.empty())
        MessageBox::Show(JobFile::UnreadLinesMessage(path.utf8_string(), unread), JobFile::kFileError,
                         wxOK | wxICON_WARNING);
    Update();
    news.ShowHeld();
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

QuorlaneCorvane::GcodeSave QuorlaneCorvane::SaveGcode()
{
    // The dialog proposes the job's program file, in its own folder; a job that has none yet
    // proposes its job file's name.
    std::string folder = folders.GcodeDir();
    wxString name;
    if (const JobSetup* job = jobs.CurrentJob(); job && !job->FileName.empty()) {
        const wxFileName last(wxString::FromUTF8(job->FileName));
        if (last.IsAbsolute() && last.DirExists()) folder = last.GetPath().utf8_string();
        name = last.GetFullName();
    } else if (!jobFileText->GetValue().empty()) {
        name = wxFileName(jobFileText->GetValue()).GetName() + ".tap";
    }
    for (;;) {
        const wxString path = chooseFile(_("Save Gcode File"), wxString::FromUTF8(folder), name,
                                         "Gcode files (*.tap)|*.tap", wxFD_SAVE);
        if (path.empty()) return GcodeSave::kCancelled;
        // The name is stored in the job's line, whose fields "|" separates.
        if (path.Contains("|")) {
            MessageBox::Show(JobFile::kBarInNameMessage, "File ERROR...", wxOK | wxICON_EXCLAMATION);
            continue;
        }
        if (MayReplace(path)) return WriteGcodeFile(path) ? GcodeSave::kSaved : GcodeSave::kFailed;
    }
}

// The job keeps its program's file name; a new name alone is no unsaved work, since the user
// changed nothing in the job.
bool QuorlaneCorvane::WriteGcodeFile(const wxString& path)
{
    std::string error;
    if (!JobFile::WriteProgram(path.utf8_string(), jobs.BuildProgramText(), error)) {
        MessageBox::Show("Unable to Create :" + path.utf8_string(), "File ERROR...", wxOK);
        return false;
    }
    const bool unsaved = HasUnsavedJob();
    if (JobSetup* job = jobs.CurrentJob()) job->FileName = path.utf8_string();
    if (!unsaved) savedJobLines = jobs.JobLines();
    savedProgramSource = ProgramSource();
    return true;
}
