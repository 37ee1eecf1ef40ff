// The main frame's operation commands: the job-start check, the operation dialogs' runners and
// the add commands behind the operation menu items and buttons.
#include "app/DialogHelp.h"
#include "app/FrameIds.h"
#include "app/QuorlaneCorvane.h"
#include "app/RememberedValues.h"
#include "dialogs/shapes/CutCircle.h"
#include "dialogs/shapes/CutRectangle.h"
#include "dialogs/holes_tools/ToolStrategy.h"
#include "dialogs/shapes/SurfaceD.h"
#include "operations/opToolStrategy.h"

#include <wx/fileconf.h>

#include <algorithm>
#include <iterator>

namespace {

// An operation's menu item and button, and the command both run.
struct AddCommand {
    int menuId;
    int buttonId;
    void (QuorlaneCorvane::*add)();
};

const AddCommand kAddCommands[] = {
    {FrameId::MenuSurface, FrameId::SurfaceButton, &QuorlaneCorvane::AddSurface},
    {FrameId::MenuRectangle, FrameId::RectangleButton, &QuorlaneCorvane::AddRectangle},
    {FrameId::MenuCircle, FrameId::CircleButton, &QuorlaneCorvane::AddCutCircle},
    {FrameId::MenuToolStrategy, FrameId::ToolStrategyButton, &QuorlaneCorvane::AddToolStrategy},
};

}  // namespace

void QuorlaneCorvane::OnAddOperation(wxCommandEvent& event)
{
    const int id = event.GetId();
    const auto command = std::find_if(std::begin(kAddCommands), std::end(kAddCommands),
                                      [id](const AddCommand& c) { return c.menuId == id || c.buttonId == id; });
    if (command != std::end(kAddCommands)) (this->*command->add)();
}

// A new job asks for its first tool; a job of two rows or more passes as it stands (one read
// from a file may have no tool row, and its operations are then refused for want of a tool).
bool QuorlaneCorvane::EnsureJobStarted()
{
    if (jobs.Count() == 0 && AddNewJob() != wxID_OK) return false;
    return jobs.Count() != 1 || AddTool(true) == wxID_OK;
}

template <class Dialog, class Record>
int QuorlaneCorvane::RunOperationDialog(Record* record)
{
    auto* dialog = new Dialog(nullptr);
    dialog->SetHelpHandler(&DialogHelp::Show);
    dialog->SetData(record, jobs.CurrentJob(), &jobs.CurrentTool());
    const int result = dialog->ShowModal();
    dialog->Destroy();
    return result;
}

int QuorlaneCorvane::RunCutCircleDialog(CircleParams* record)
{
    return RunOperationDialog<CutCircle>(record);
}

int QuorlaneCorvane::RunCutRectangleDialog(RectangleParams* record)
{
    return RunOperationDialog<CutRectangle>(record);
}

int QuorlaneCorvane::RunSurfaceDDialog(SurfaceParams* record)
{
    return RunOperationDialog<SurfaceD>(record);
}

int QuorlaneCorvane::RunToolStrategyDialog(ToolStrategyRecord* record)
{
    return RunOperationDialog<ToolStrategy>(record);
}

// Nothing changes unless the dialog is accepted: then the values are remembered for the next
// operation of the kind, and the operation is written with the last tool of the job and appended.
template <class Op, class Record>
void QuorlaneCorvane::AddOperation(int (QuorlaneCorvane::*run)(Record*))
{
    if (!EnsureJobStarted()) return;
    Record record;
    if (settings) RememberedValues::Read(*settings, record, WorkingDir());
    if ((this->*run)(&record) != wxID_OK) return;
    if (settings) {
        RememberedValues::Write(*settings, record, WorkingDir());
        settings->Flush();  // kept in memory when this fails, and written again at exit
    }
    jobs.Append(std::make_unique<Op>(record));
    jobs.GenerateAt(jobs.Count() - 1);
    RefreshList(true);
}

void QuorlaneCorvane::AddCutCircle()
{
    AddOperation<opCircle>(&QuorlaneCorvane::RunCutCircleDialog);
}

void QuorlaneCorvane::AddRectangle()
{
    AddOperation<opRectangle>(&QuorlaneCorvane::RunCutRectangleDialog);
}

void QuorlaneCorvane::AddSurface()
{
    AddOperation<opSurface>(&QuorlaneCorvane::RunSurfaceDDialog);
}

void QuorlaneCorvane::AddToolStrategy()
{
    AddOperation<opToolStrategy>(&QuorlaneCorvane::RunToolStrategyDialog);
}
