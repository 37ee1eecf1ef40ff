// The main frame's tool commands: Select a New Tool (from New Job, the job-start check, the
// Tool Change button and the tool rows), the tool table editor and the toolpath colours.
#include "app/DialogHelp.h"
#include "app/JobSetupSettings.h"
#include "app/QuorlaneCorvane.h"
#include "app/RememberedValues.h"
#include "common/MessageBox.h"
#include "common/Text.h"
#include "core/tvApi.h"
#include "dialogs/holes_tools/ToolSelect.h"
#include "dialogs/holes_tools/ToolTable.h"
#include "dialogs/holes_tools/ToolTableFolder.h"
#include "dialogs/holes_tools/ToolpathColors.h"
#include "operations/records/opTool.h"

#include <wx/fileconf.h>

namespace {

// The preview's colours, those of controller 0. The preview draws a new background at its next
// look; a new path colour only once the path is built again, so the program is handed to the
// core once more.
class CoreColours : public PreviewColours {
public:
    explicit CoreColours(QuorlaneCorvane& frame) : frame(frame) {}

    Background GetBackground() const override
    {
        Background b;
        tvToolPathGetBackColor(kInstance, &b.top, &b.bottom);
        return b;
    }
    void SetBackground(const Background& b) override
    {
        tvToolPathSetBackColor(kInstance, static_cast<int>(b.top), static_cast<int>(b.bottom));
    }
    Path GetPath() const override
    {
        Path p;
        tvToolPathGetPathColor(kInstance, &p.rapid, &p.line, &p.arc, &p.highlight);
        return p;
    }
    void SetPath(const Path& p) override
    {
        tvToolPathSetPathColor(kInstance, static_cast<int>(p.rapid), static_cast<int>(p.line),
                               static_cast<int>(p.arc), static_cast<int>(p.highlight));
        frame.RefreshPreview();
    }

private:
    static constexpr int kInstance = 0;
    QuorlaneCorvane& frame;
};

}  // namespace

int QuorlaneCorvane::RunToolSelectDialog(ToolRecord* record)
{
    // The job keeps the expanded name, so that the dialog and later saves see the real file.
    JobSetup* job = jobs.CurrentJob();
    if (job) Text::ReplaceAll(job->ToolTableName, RememberedValues::kWorkingDirMark, WorkingDir());
    auto* dialog = new ToolSelect(nullptr);
    dialog->SetHelpHandler(&DialogHelp::Show);
    dialog->SetData(record, job);
    const int result = dialog->ShowModal();
    dialog->Destroy();
    return result;
}

int QuorlaneCorvane::AddTool(bool force)
{
    if (jobs.Count() == 0 && !force) {
        MessageBox::Show("New Job must be started to add operations\n\ror open an existing file",
                         "Error Adding Operation", wxOK | wxICON_EXCLAMATION);
        return 0;
    }
    // A tool not yet given is in the job's units until the user says otherwise.
    ToolRecord record;
    record.ToolUnits = UnitSystem::IsMetric(jobs.Units()) ? UnitSystem::kMetric : UnitSystem::kInch;
    if (settings) RememberedValues::Read(*settings, record, {}, jobs.Units());
    const int result = RunToolSelectDialog(&record);
    if (result != wxID_OK) return result;
    if (settings) {
        RememberedValues::Write(*settings, record, {}, jobs.Units());
        settings->Flush();  // kept in memory when this fails, and written again at exit
    }
    jobs.SetCurrentTool(&record);
    jobs.Append(std::make_unique<opTool>(record));
    jobs.GenerateAt(jobs.Count() - 1);
    RefreshList(true);
    return result;
}

void QuorlaneCorvane::OnToolChange(wxCommandEvent&)
{
    AddTool(false);
}

// The table in use: the job's, or the one last chosen when there is no job; without a name, the
// default table of the job's units (or of the units New Job remembers), as the tool dialog
// offers. On OK the table chosen becomes the job's and is remembered for the next job.
void QuorlaneCorvane::OnToolTable(wxCommandEvent&)
{
    JobSetup* job = jobs.CurrentJob();
    JobSetup remembered;
    if (!job && settings) {
        JobSetupSettings::Read(*settings, remembered);
        remembered.ToolTableName = settings->Read("/JobSetup/ToolTableName", wxEmptyString).utf8_string();
    }
    const JobSetup& inUse = job ? *job : remembered;
    std::string name = ToolTableFolder::TableInUse(inUse.ToolTableName, inUse.Units);
    Text::ReplaceAll(name, RememberedValues::kWorkingDirMark, WorkingDir());
    auto* editor = new ToolTable(nullptr, ToolTable::kId, _("Edit Tool table"));
    editor->SetFileChooser([this](const wxString& title, const wxString& folder, const wxString& wildcard, long style) {
        return chooseFile(title, folder, wxEmptyString, wildcard, style);
    });
    editor->SetFileName(name);
    editor->LoadToolFile();
    if (editor->ShowModal() == wxID_OK) {
        name = editor->GetFileName();
        // The default table stays unnamed, so that the job keeps following its units' default
        // and names no file of this machine's home.
        if (name == ToolTableFolder::DefaultTable(inUse.Units)) name.clear();
        Text::ReplaceAll(name, WorkingDir(), RememberedValues::kWorkingDirMark);
        if (job) job->ToolTableName = name;
        if (settings) {
            settings->Write("/JobSetup/ToolTableName", wxString::FromUTF8(name));
            FlushSettings();
        }
    }
    editor->Destroy();
}

// The dialog applies the colours as they are picked and stores them on OK.
void QuorlaneCorvane::OnToolPathColors(wxCommandEvent&)
{
    if (!settings) return;
    CoreColours colours(*this);
    auto* dialog = new ToolpathColors(this, colours, *settings, ToolpathColors::kId, _("Toolpath Colors"));
    if (dialog->ShowModal() == wxID_OK) FlushSettings();
    dialog->Destroy();
}
