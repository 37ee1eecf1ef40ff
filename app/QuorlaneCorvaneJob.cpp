// The main frame's job commands: New Job Setup and the edit command with its dialog runners.
#include "app/JobSetupSettings.h"
#include "app/NewJob.h"
#include "app/QuorlaneCorvane.h"
#include "common/MessageBox.h"
#include "operations/records/opCircle.h"
#include "operations/records/opEngrave.h"
#include "operations/records/opEnterGcode.h"
#include "operations/records/opGear.h"
#include "operations/records/opHolePatterns.h"
#include "operations/records/opJobSettings.h"
#include "operations/records/opLink.h"
#include "operations/records/opPolygon.h"
#include "operations/records/opPolyline.h"
#include "operations/records/opRectangle.h"
#include "operations/records/opSlotArc.h"
#include "operations/records/opSlotLinear.h"
#include "operations/records/opSpline.h"
#include "operations/records/opSurface.h"
#include "operations/records/opThreadmill.h"
#include "operations/records/opTool.h"
#include "operations/records/opToolStrategy.h"

#include <wx/fileconf.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <iterator>

namespace {

// A dialog runner on an operation's own record.
using EditDialog = int (*)(QuorlaneCorvane& frame, void* record);

// One pairing of an operation type with the function that opens its dialog. The runner takes an
// untyped record, so a row is only right when its runner casts to the record type that this
// operation's GetData() points to; the compiler cannot check that.
struct EditDialogRow {
    int type;
    EditDialog run;
};

// Changing a job's units converts only its heights (in the dialog, as the units are switched)
// and the machine's feed limits: the tools and operations keep their numbers, read in the new
// units from then on.
int EditJobSettings(QuorlaneCorvane& frame, void* record)
{
    auto* job = static_cast<JobSetup*>(record);
    // Remembered before the dialog runs, because the dialog edits the job's record in place and
    // the old units are gone afterwards.
    const int units = job->Units;
    const int result = frame.RunNewJobDialog(job);
    if (result != wxID_OK || job->Units == units) return result;
    // This happens before EditOp regenerates the job, so the new code is written with limits in
    // the new units.
    frame.Maxima().ApplyTo(*job);
    // The job settings are themselves an operation, at row 0. A count of 1 therefore means there
    // is no tool or operation to warn about.
    if (frame.Jobs().Count() > 1) {
        const std::string now = job->Units == 0 ? "inches" : "millimetres";
        MessageBox::Show("No tool or operation of the job was converted to the new units: each keeps its "
                         "numbers, now read in " + now + ". Check each of them.",
                         "Units Changed", wxOK | wxICON_WARNING);
    }
    return result;
}

// The runner of the operation's dialog on the operation's record.
template <class Record, int (QuorlaneCorvane::*run)(Record*)>
int EditWith(QuorlaneCorvane& frame, void* record)
{
    // The method is a template argument, not a stored value, so each instantiation is a plain
    // function that fits EditDialog. The cast is unchecked: Record must match the operation's
    // data.
    return (frame.*run)(static_cast<Record*>(record));
}

// The operation types that have a dialog; the others join as their dialogs are built.
const EditDialogRow kEditDialogs[] = {
    {opJobSettings::kType, EditJobSettings},
    {opCircle::kType, EditWith<CircleParams, &QuorlaneCorvane::RunCutCircleDialog>},
    {opRectangle::kType, EditWith<RectangleParams, &QuorlaneCorvane::RunCutRectangleDialog>},
    {opSurface::kType, EditWith<SurfaceParams, &QuorlaneCorvane::RunSurfaceDDialog>},
    {opLink::kType, EditWith<LinkParams, &QuorlaneCorvane::RunLinkDialog>},
    {opSlotArc::kType, EditWith<ArcSlotParams, &QuorlaneCorvane::RunArcSlotDialog>},
    {opSlotLinear::kType, EditWith<KeywaySlotParams, &QuorlaneCorvane::RunKeywaySlotDialog>},
    {opPolygon::kType, EditWith<PolygonParams, &QuorlaneCorvane::RunPolygonWDialog>},
    {opPolyline::kType, EditWith<PolylineParams, &QuorlaneCorvane::RunPolylineWDialog>},
    {opEngrave::kType, EditWith<EngraveParams, &QuorlaneCorvane::RunEngraveDialog>},
    {opEnterGcode::kType, EditWith<UserGCodeParams, &QuorlaneCorvane::RunEnterGCodeDialog>},
    {opGear::kType, EditWith<GearParams, &QuorlaneCorvane::RunGearDialog>},
    {opSpline::kType, EditWith<SplineParams, &QuorlaneCorvane::RunSplineDialog>},
    {opThreadmill::kType, EditWith<ThreadMillParams, &QuorlaneCorvane::RunThreadMillDialog>},
    {opHoleCircle::kType, EditWith<HoleCircleParams, &QuorlaneCorvane::RunHoleCircleDialog>},
    {opHoleList::kType, EditWith<HoleListParams, &QuorlaneCorvane::RunHoleListDialog>},
    {opHoleLine::kType, EditWith<HoleLineParams, &QuorlaneCorvane::RunLineHolesDialog>},
    {opHoleRectangle::kType, EditWith<HoleRectangleParams, &QuorlaneCorvane::RunRectHolesDialog>},
    {opTool::kType, EditWith<ToolRecord, &QuorlaneCorvane::RunToolSelectDialog>},
    {opToolStrategy::kType, EditWith<ToolStrategyRecord, &QuorlaneCorvane::RunToolStrategyDialog>},
};

// Searches the table from the top and returns null for a type without a row. HasEditDialog turns
// that null into false, and EditOp into kNoDialog.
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

// Runs the dialog on the caller's record and returns ShowModal's result. The labels change only on
// OK, so a cancelled dialog leaves the shown job's labels alone.
int QuorlaneCorvane::RunNewJobDialog(JobSetup* job)
{
    auto* dialog = new NewJob(nullptr, NewJob::kId, _("New Job Setup"));
    dialog->SetData(job);
    const int result = dialog->ShowModal();
    dialog->Destroy();
    if (result == wxID_OK) ShowJobLabels(*job);
    return result;
}

// The dialog works on a local record, and the current job is cleared only after OK, so cancelling
// keeps the job that is open.
int QuorlaneCorvane::AddNewJob()
{
    JobSetup fresh;
    fresh.UseGcodeComments = true;  // a new job starts with comments, as the dialog always offered
    if (settings) JobSetupSettings::Read(*settings, fresh);
    const int result = RunNewJobDialog(&fresh);
    if (result != wxID_OK) return result;
    // Stored before the machine limits are applied below, so the settings receive the values as
    // the dialog left them.
    if (settings) {
        JobSetupSettings::Write(*settings, fresh);
        FlushSettings();
    }
    jobs.Clear();
    savedJobLines.clear();
    savedProgramSource.clear();
    // SaveGcode proposes a program name from this field when the job has none, so the previous
    // job's path must not stay here.
    jobFileText->SetValue(wxEmptyString);
    // The limits must be in the record before it goes into the operation and row 0 is generated
    // from it.
    maxima.ApplyTo(fresh);
    jobs.Append(std::make_unique<opJobSettings>(fresh));
    jobs.GenerateAt(0);
    RefreshList(true);
    FitPreview();
    return result;
}

// Returns kNoRow or kNoDialog when nothing could be opened, and 0 otherwise, whether the user
// pressed OK or cancelled.
int QuorlaneCorvane::EditOp(int row)
{
    Operation* op = jobs.FindOp(row);
    if (!op) return JobList::kNoRow;
    const EditDialog run = FindEditDialog(op->Type());
    if (!run) return kNoDialog;
    // Runs before the dialog opens, so it takes effect even when the edit is cancelled.
    jobs.ActivateToolAt(row);
    if (run(*this, op->GetData()) != wxID_OK) return 0;
    // Editing a circle at row 3 generates row 3 alone; editing a tool at row 3 regenerates the
    // whole job, since later rows depend on it.
    if (EditRegeneratesAll(op->Type()))
        jobs.RegenerateAll();
    else
        jobs.GenerateAt(row);
    RefreshList(true);
    return 0;
}
