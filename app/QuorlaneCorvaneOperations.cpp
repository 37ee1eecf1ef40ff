// The main frame's operation commands: the job-start check, the operation dialogs' runners and
// the add commands behind the operation menu items and buttons.
#include "app/DialogHelp.h"
#include "app/FrameIds.h"
#include "app/QuorlaneCorvane.h"
#include "app/RememberedValues.h"
#include "common/MessageBox.h"
#include "dialogs/holes_tools/HoleCircle.h"
#include "dialogs/holes_tools/HoleList.h"
#include "dialogs/holes_tools/LineHoles.h"
#include "dialogs/holes_tools/RectHoles.h"
#include "dialogs/holes_tools/ToolStrategy.h"
#include "dialogs/shapes/ArcSlot.h"
#include "dialogs/shapes/CutCircle.h"
#include "dialogs/shapes/CutRectangle.h"
#include "dialogs/shapes/Engrave.h"
#include "dialogs/shapes/EnterGCode.h"
#include "dialogs/shapes/Gear.h"
#include "dialogs/shapes/KeywaySlot.h"
#include "dialogs/shapes/Link.h"
#include "dialogs/shapes/PolygonW.h"
#include "dialogs/shapes/PolylineW.h"
#include "dialogs/shapes/Spline.h"
#include "dialogs/shapes/SurfaceD.h"
#include "dialogs/shapes/ThreadMill.h"
#include "operations/records/opToolStrategy.h"

#include <wx/button.h>
#include <wx/fileconf.h>
#include <wx/menu.h>

#include <algorithm>
#include <iterator>

namespace {

// An operation's menu item and button, the command both run, and whether a tap may not cut it
// (every milling operation, and the tool strategy, whose cutting data no tap reads).
struct AddCommand {
    // OnAddOperation compares an event's id with this one and with buttonId, so both must be
    // unique across the whole table; the first row that matches wins.
    int menuId;
    int buttonId;
    // A pointer to a member function that takes no event, so a listed command can't tell the menu
    // item from the button.
    void (QuorlaneCorvane::*add)();
    // Rows that leave this out keep the default, and FollowCurrentTool passes over them.
    bool millsOnly = false;
};

constexpr bool kMillsOnly = true;

// The four hole patterns and the user G-code leave out the last value, so they stay on offer with
// a tap. The polyline row names OnPolylineButton instead of AddPolyline, which makes the menu item
// show the message first as well.
const AddCommand kAddCommands[] = {
    {FrameId::MenuSurface, FrameId::SurfaceButton, &QuorlaneCorvane::AddSurface, kMillsOnly},
    {FrameId::MenuRectangle, FrameId::RectangleButton, &QuorlaneCorvane::AddRectangle, kMillsOnly},
    {FrameId::MenuCircle, FrameId::CircleButton, &QuorlaneCorvane::AddCutCircle, kMillsOnly},
    {FrameId::MenuHoleCircle, FrameId::HoleCircleButton, &QuorlaneCorvane::AddHoleCircle},
    {FrameId::MenuHoleLine, FrameId::HoleLineButton, &QuorlaneCorvane::AddHoleLine},
    {FrameId::MenuHoleRectangle, FrameId::HoleRectangleButton, &QuorlaneCorvane::AddHoleRectangle},
    {FrameId::MenuHoleList, FrameId::HoleListButton, &QuorlaneCorvane::AddHoleList},
    {FrameId::MenuPolygon, FrameId::PolygonButton, &QuorlaneCorvane::AddPolygon, kMillsOnly},
    {FrameId::MenuPolyline, FrameId::PolylineButton, &QuorlaneCorvane::OnPolylineButton, kMillsOnly},
    {FrameId::MenuKeywaySlot, FrameId::KeywaySlotButton, &QuorlaneCorvane::AddKeywaySlot, kMillsOnly},
    {FrameId::MenuArcSlot, FrameId::ArcSlotButton, &QuorlaneCorvane::AddArcSlot, kMillsOnly},
    {FrameId::MenuLink, FrameId::LinkButton, &QuorlaneCorvane::AddLink, kMillsOnly},
    {FrameId::MenuThreadMill, FrameId::ThreadMillButton, &QuorlaneCorvane::AddThreadMill, kMillsOnly},
    {FrameId::MenuEngrave, FrameId::EngraveButton, &QuorlaneCorvane::AddEngrave, kMillsOnly},
    {FrameId::MenuGear, FrameId::GearButton, &QuorlaneCorvane::AddGear, kMillsOnly},
    {FrameId::MenuSpline, FrameId::SplineButton, &QuorlaneCorvane::AddSpline, kMillsOnly},
    {FrameId::MenuUserGcode, FrameId::UserGcodeButton, &QuorlaneCorvane::AddUserGcode},
    {FrameId::MenuToolStrategy, FrameId::ToolStrategyButton, &QuorlaneCorvane::AddToolStrategy, kMillsOnly},
};

}  // namespace

// Finds the row whose menu or button id sent the event and calls its command on this frame. An id
// that is in no row does nothing.
void QuorlaneCorvane::OnAddOperation(wxCommandEvent& event)
{
    const int id = event.GetId();
    const auto command = std::find_if(std::begin(kAddCommands), std::end(kAddCommands),
                                      [id](const AddCommand& c) { return c.menuId == id || c.buttonId == id; });
    if (command != std::end(kAddCommands)) (this->*command->add)();
}

// Enables or disables the mills-only commands to suit the job's last tool. It has to run again
// whenever that tool may have changed, since it keeps no state of its own.
void QuorlaneCorvane::FollowCurrentTool()
{
    const ToolRecord* tool = jobs.LastTool();
    // Without a tool the commands count as available, because adding an operation to a new job is
    // what makes EnsureJobStarted ask for the tool. Only a tap turns them off.
    const bool mill = !tool || !tool->IsTap();
    wxMenuBar* bar = GetMenuBar();
    for (const AddCommand& c : kAddCommands) {
        if (!c.millsOnly) continue;
        // A button may be absent from operationButtons and is then skipped. One that is there also
        // needs HasCommand, so a mill alone does not enable it; the menu item below follows the
        // tool only.
        if (auto button = operationButtons.find(c.buttonId); button != operationButtons.end())
            button->second->Enable(mill && HasCommand(c.buttonId));
        // The item is looked up first because wxMenuBar::Enable expects the id to exist in the
        // bar.
        if (bar && bar->FindItem(c.menuId)) bar->Enable(c.menuId, mill);
    }
}

// A new job asks for its first tool; a job of two rows or more passes as it stands (one read
// from a file may have no tool row, and its operations are then refused for want of a tool).
bool QuorlaneCorvane::EnsureJobStarted()
{
    if (jobs.Count() == 0 && AddNewJob() != wxID_OK) return false;
    // The count is read afresh, as AddNewJob may have added rows. One row means job settings
    // without a tool, so the tool dialog opens; if it is cancelled the result is false but the job
    // row stays, and the next add command asks for the tool again.
    return jobs.Count() != 1 || AddTool(true) == wxID_OK;
}

// Shared course of the operation dialogs: create, prepare, load, show, destroy. The record is
// passed by pointer, and AddOperation takes the entered values from it once the result is wxID_OK.
// A Dialog type must offer SetHelpHandler and a SetData with these three arguments.
template <class Dialog, class Record>
int QuorlaneCorvane::RunOperationDialog(Record* record, const std::function<void(Dialog&)>& prepare)
{
    auto* dialog = new Dialog(nullptr);
    dialog->SetHelpHandler(&DialogHelp::Show);
    // Runs before SetData, so that whatever the dialog needs for loading the record is already in
    // place.
    if (prepare) prepare(*dialog);
    dialog->SetData(record, jobs.CurrentJob(), &jobs.CurrentTool());
    const int result = dialog->ShowModal();
    // The dialog has no parent that would delete it, and wxWidgets windows are released with
    // Destroy rather than delete. The result was fetched beforehand, so nothing touches the dialog
    // afterwards.
    dialog->Destroy();
    return result;
}

// This runner and those after it give each dialog a plain member function of the form
// int(Record*), which is what AddOperation takes as its argument.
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

int QuorlaneCorvane::RunHoleCircleDialog(HoleCircleParams* record)
{
    return RunOperationDialog<HoleCircle>(record);
}

int QuorlaneCorvane::RunLineHolesDialog(HoleLineParams* record)
{
    return RunOperationDialog<LineHoles>(record);
}

int QuorlaneCorvane::RunRectHolesDialog(HoleRectangleParams* record)
{
    return RunOperationDialog<RectHoles>(record);
}

int QuorlaneCorvane::RunHoleListDialog(HoleListParams* record)
{
    return RunOperationDialog<HoleList>(record);
}

int QuorlaneCorvane::RunLinkDialog(LinkParams* record)
{
    return RunOperationDialog<Link>(record);
}

int QuorlaneCorvane::RunArcSlotDialog(ArcSlotParams* record)
{
    return RunOperationDialog<ArcSlot>(record);
}

int QuorlaneCorvane::RunKeywaySlotDialog(KeywaySlotParams* record)
{
    return RunOperationDialog<KeywaySlot>(record);
}

int QuorlaneCorvane::RunPolylineWDialog(PolylineParams* record)
{
    return RunOperationDialog<PolylineW>(record);
}

int QuorlaneCorvane::RunPolygonWDialog(PolygonParams* record)
{
    return RunOperationDialog<PolygonW>(record);
}

// The fonts are the user's copies, which first start put in the user data folder.
int QuorlaneCorvane::RunEngraveDialog(EngraveParams* record)
{
    const std::string fonts = JoinPath(folders.userData, "Fonts");
    // The lambda holds fonts by reference, which works because it is called while
    // RunOperationDialog is still running, before this local goes away.
    return RunOperationDialog<Engrave>(record, [&fonts](Engrave& dialog) { dialog.SetFontFolder(fonts); });
}

int QuorlaneCorvane::RunEnterGCodeDialog(UserGCodeParams* record)
{
    return RunOperationDialog<EnterGCode>(record);
}

int QuorlaneCorvane::RunGearDialog(GearParams* record)
{
    return RunOperationDialog<Gear>(record);
}

int QuorlaneCorvane::RunSplineDialog(SplineParams* record)
{
    return RunOperationDialog<Spline>(record);
}

int QuorlaneCorvane::RunThreadMillDialog(ThreadMillParams* record)
{
    return RunOperationDialog<ThreadMill>(record);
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
    // Comes first because the dialog is given the current job and tool, and the remembered values
    // are chosen by the job's units. Rows added here stay even if the operation's dialog is then
    // cancelled.
    if (!EnsureJobStarted()) return;
    Record record;
    // Without settings the record keeps the values it was constructed with.
    if (settings) RememberedValues::Read(*settings, record, WorkingDir(), jobs.Units());
    if ((this->*run)(&record) != wxID_OK) return;
    if (settings) {
        RememberedValues::Write(*settings, record, WorkingDir(), jobs.Units());
        settings->Flush();  // kept in memory when this fails, and written again at exit
    }
    jobs.Append(std::make_unique<Op>(record));
    // The new operation is the last row: with job settings and one tool the count goes from 2 to
    // 3, and row 2 is generated. Append must therefore come before this, and RefreshList after it
    // to show the finished row.
    jobs.GenerateAt(jobs.Count() - 1);
    RefreshList(true);
}

void QuorlaneCorvane::AddCutCircle()
{
    // Only the operation class is named here and in the commands below; the record type is deduced
    // from the runner's parameter.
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

void QuorlaneCorvane::AddHoleCircle()
{
    AddOperation<opHoleCircle>(&QuorlaneCorvane::RunHoleCircleDialog);
}

void QuorlaneCorvane::AddHoleLine()
{
    AddOperation<opHoleLine>(&QuorlaneCorvane::RunLineHolesDialog);
}

void QuorlaneCorvane::AddHoleRectangle()
{
    AddOperation<opHoleRectangle>(&QuorlaneCorvane::RunRectHolesDialog);
}

void QuorlaneCorvane::AddHoleList()
{
    AddOperation<opHoleList>(&QuorlaneCorvane::RunHoleListDialog);
}

void QuorlaneCorvane::AddLink()
{
    AddOperation<opLink>(&QuorlaneCorvane::RunLinkDialog);
}

void QuorlaneCorvane::AddArcSlot()
{
    AddOperation<opSlotArc>(&QuorlaneCorvane::RunArcSlotDialog);
}

void QuorlaneCorvane::AddKeywaySlot()
{
    AddOperation<opSlotLinear>(&QuorlaneCorvane::RunKeywaySlotDialog);
}

void QuorlaneCorvane::AddPolygon()
{
    AddOperation<opPolygon>(&QuorlaneCorvane::RunPolygonWDialog);
}

void QuorlaneCorvane::AddPolyline()
{
    AddOperation<opPolyline>(&QuorlaneCorvane::RunPolylineWDialog);
}

// Serves the menu item as well as the button, through kAddCommands. The message has only an OK
// button and its result is not used, so the dialog always follows.
void QuorlaneCorvane::OnPolylineButton()
{
    MessageBox::Show("This code is in test phase, please use caution", "Message", wxOK);
    AddPolyline();
}

void QuorlaneCorvane::AddEngrave()
{
    AddOperation<opEngrave>(&QuorlaneCorvane::RunEngraveDialog);
}

void QuorlaneCorvane::AddUserGcode()
{
    AddOperation<opEnterGcode>(&QuorlaneCorvane::RunEnterGCodeDialog);
}

void QuorlaneCorvane::AddGear()
{
    AddOperation<opGear>(&QuorlaneCorvane::RunGearDialog);
}

void QuorlaneCorvane::AddSpline()
{
    AddOperation<opSpline>(&QuorlaneCorvane::RunSplineDialog);
}

void QuorlaneCorvane::AddThreadMill()
{
    AddOperation<opThreadmill>(&QuorlaneCorvane::RunThreadMillDialog);
}

void QuorlaneCorvane::AddToolStrategy()
{
    // The strategy becomes a row of the job like any operation, and its remembered values go
    // through the same Read and Write.
    AddOperation<opToolStrategy>(&QuorlaneCorvane::RunToolStrategyDialog);
}
