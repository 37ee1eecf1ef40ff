// The main frame's job commands: New Job Setup and the edit command with its dialog runners.
#include "app/JobSetupSettings.h"
#include "app/NewJob.h"
#include "app/QuorlaneCorvane.h"
#include "operations/opJobSettings.h"
#include "operations/opTool.h"
#include "operations/opToolStrategy.h"

#include <wx/fileconf.h>

#include <algorithm>
#include <iterator>

namespace {

// A dialog runner on an operation's own record.
using EditDialog = int (*)(QuorlaneCorvane& frame, void* record);

struct EditDialogRow {
    int type;
    EditDialog run;
};

// The operation types that have a dialog; the others join as their dialogs are built.
const EditDialogRow kEditDialogs[] = {
    {opJobSettings::kType,
     [](QuorlaneCorvane& frame, void* record) { return frame.RunNewJobDialog(static_cast<JobSetup*>(record)); }},
};

EditDialog FindEditDialog(int type)
{
    const auto row = std::find_if(std::begin(kEditDialogs), std::end(kEditDialogs),
                                  [type](const EditDialogRow& r) { return r.type == type; });
    return row == std::end(kEditDialogs) ? nullptr : row->run;
}

// Editing these changes what every later operation is written with.
bool EditRegeneratesAll(int type)
{
    return type == opJobSettings::kType || type == opTool::kType || type == opToolStrategy::kType;
}

}  // namespace

bool QuorlaneCorvane::HasEditDialog(int type)
{
    return FindEditDialog(type) != nullptr;
}

int QuorlaneCorvane::RunNewJobDialog(JobSetup* job)
{
    auto* dialog = new NewJob(nullptr, NewJob::kId, _("New Job Setup"));
    dialog->SetData(job);
    const int result = dialog->ShowModal();
    dialog->Destroy();
    if (result == wxID_OK) ShowJobLabels(*job);
    return result;
}

int QuorlaneCorvane::AddNewJob()
{
    JobSetup fresh;
    fresh.UseGcodeComments = true;  // a new job starts with comments, as the dialog always offered
    if (settings) JobSetupSettings::Read(*settings, fresh);
    const int result = RunNewJobDialog(&fresh);
    if (result != wxID_OK) return result;
    if (settings) JobSetupSettings::Write(*settings, fresh);
    jobs.Clear();
    maxima.ApplyTo(fresh);
    jobs.Append(std::make_unique<opJobSettings>(fresh));
    jobs.GenerateAt(0);
    RefreshList(true);
    FitPreview();
    return result;
}

int QuorlaneCorvane::EditOp(int row)
{
    Operation* op = jobs.FindOp(row);
    if (!op) return JobList::kNoRow;
    const EditDialog run = FindEditDialog(op->Type());
    if (!run) return kNoDialog;
    jobs.ActivateToolAt(row);
    if (run(*this, op->GetData()) != wxID_OK) return 0;
    if (EditRegeneratesAll(op->Type()))
        jobs.RegenerateAll();
    else
        jobs.GenerateAt(row);
    RefreshList(true);
    return 0;
}
