// The main frame's commands: its event table, closing, job and program files, the Config and
// Help menus. The list's own commands are in QuorlaneCorvaneList.cpp.
#include "app/About.h"
#include "app/DialogHelp.h"
#include "app/FrameIds.h"
#include "app/ListOps.h"
#include "app/MachineSettings.h"
#include "app/MaterialTable.h"
#include "app/QuorlaneCorvane.h"
#include "common/MessageBox.h"

#include <wx/fileconf.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <iterator>

// The commands of the menus and buttons. The polyline command joins this table with its dialog;
// until then its menu item is left out and its button disabled.
const QuorlaneCorvane::Command QuorlaneCorvane::kCommands[] = {
    {&wxEVT_MENU, FrameId::MenuNewJob, &QuorlaneCorvane::OnNewJob},
    {&wxEVT_MENU, FrameId::MenuOpenJob, &QuorlaneCorvane::OnOpenJob},
    {&wxEVT_MENU, FrameId::MenuSaveJob, &QuorlaneCorvane::OnSaveJob},
    {&wxEVT_MENU, FrameId::MenuSaveJobAs, &QuorlaneCorvane::OnSaveJobAs},
    {&wxEVT_MENU, FrameId::MenuExit, &QuorlaneCorvane::OnExit},
    {&wxEVT_MENU, FrameId::MenuMaterials, &QuorlaneCorvane::OnMaterials},
    {&wxEVT_MENU, FrameId::MenuMachineSettings, &QuorlaneCorvane::OnMachineSettings},
    {&wxEVT_MENU, FrameId::MenuToolTable, &QuorlaneCorvane::OnToolTable},
    {&wxEVT_MENU, FrameId::MenuToolPathColors, &QuorlaneCorvane::OnToolPathColors},
    {&wxEVT_MENU, FrameId::MenuOutputSettings, &QuorlaneCorvane::OnOutputSettings},
    {&wxEVT_MENU, FrameId::MenuHelpContents, &QuorlaneCorvane::OnHelpContents},
    {&wxEVT_MENU, FrameId::MenuAbout, &QuorlaneCorvane::OnAbout},
    {&wxEVT_MENU, FrameId::MenuSurface, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuRectangle, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuCircle, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuHoleLine, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuHoleRectangle, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuHoleList, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuHoleCircle, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuPolygon, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuPolyline, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuKeywaySlot, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuArcSlot, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuLink, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuThreadMill, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuEngrave, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuGear, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuSpline, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuUserGcode, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::MenuToolStrategy, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::NewJobButton, &QuorlaneCorvane::OnNewJob},
    {&wxEVT_BUTTON, FrameId::LoadJobButton, &QuorlaneCorvane::OnOpenJob},
    {&wxEVT_BUTTON, FrameId::SaveJobButton, &QuorlaneCorvane::OnSaveJob},
    {&wxEVT_BUTTON, FrameId::ToolChangeButton, &QuorlaneCorvane::OnToolChange},
    {&wxEVT_BUTTON, FrameId::SaveGcodeButton, &QuorlaneCorvane::OnSaveGcode},
    {&wxEVT_BUTTON, FrameId::ShowGcodeButton, &QuorlaneCorvane::OnShowGcode},
    {&wxEVT_BUTTON, FrameId::PostButton, &QuorlaneCorvane::OnPostToController},
    {&wxEVT_BUTTON, FrameId::MoveUpButton, &QuorlaneCorvane::OnMoveUpButton},
    {&wxEVT_BUTTON, FrameId::MoveDownButton, &QuorlaneCorvane::OnMoveDownButton},
    {&wxEVT_BUTTON, FrameId::ExitButton, &QuorlaneCorvane::OnExit},
    {&wxEVT_BUTTON, FrameId::HelpButton, &QuorlaneCorvane::OnHelpContents},
    {&wxEVT_BUTTON, FrameId::SurfaceButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::RectangleButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::CircleButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::HoleCircleButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::HoleLineButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::HoleRectangleButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::HoleListButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::PolygonButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::PolylineButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::KeywaySlotButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::ArcSlotButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::LinkButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::ThreadMillButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::EngraveButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::GearButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::SplineButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::UserGcodeButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_BUTTON, FrameId::ToolStrategyButton, &QuorlaneCorvane::OnAddOperation},
    {&wxEVT_MENU, FrameId::PopupEdit, &QuorlaneCorvane::OnPopupEdit},
    {&wxEVT_MENU, FrameId::PopupDelete, &QuorlaneCorvane::OnPopupDelete},
    {&wxEVT_MENU, FrameId::PopupMoveUp, &QuorlaneCorvane::OnPopupMoveUp},
    {&wxEVT_MENU, FrameId::PopupMoveDown, &QuorlaneCorvane::OnPopupMoveDown},
    {&wxEVT_MENU, FrameId::PopupCopy, &QuorlaneCorvane::OnPopupCopy},
    {&wxEVT_MENU, FrameId::PopupEnable, &QuorlaneCorvane::OnPopupEnable},
};

// Searches the same table that BindCommands binds from, so one new row in kCommands both connects
// a command and makes this answer true for its id. Menu and button ids are searched together,
// whatever the event type of the row.
bool QuorlaneCorvane::HasCommand(int id)
{
    return std::any_of(std::begin(kCommands), std::end(kCommands), [id](const Command& c) { return c.id == id; });
}

void QuorlaneCorvane::BindCommands()
{
    Bind(wxEVT_CLOSE_WINDOW, &QuorlaneCorvane::OnCloseWindow, this);
    // The table holds addresses of the event tags, whose numbers wxWidgets assigns while the
    // program starts. Reading them here, when the frame is built, avoids depending on the order in
    // which static objects are initialised. The id limits each handler to its own item or button.
    for (const Command& c : kCommands) Bind(*c.type, c.handler, this, c.id);
    Bind(wxEVT_LIST_ITEM_SELECTED, &QuorlaneCorvane::OnListSelected, this, FrameId::OperationList);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &QuorlaneCorvane::OnListRightClick, this, FrameId::OperationList);
    // A double click on a row (or Enter) activates it.
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &QuorlaneCorvane::OnEditSelected, this, FrameId::OperationList);
}

void QuorlaneCorvane::OnCloseWindow(wxCloseEvent& event)
{
    // Both answers are taken before the question is shown, as together they choose its wording.
    // The job and its program are judged apart: after a row is only disabled, the program source
    // differs from the saved one through its row of digits.
    const bool jobSaved = JobSaved(), gcodeSaved = GcodeSaved();
    // A saved job with an unsaved program asks about Gcode alone; with both saved the user is
    // still asked "Are you sure?".
    const char* question = jobSaved ? (gcodeSaved ? "Are you sure?" : "You have not saved Gcode, do you really want to exit?")
                                    : (gcodeSaved ? "You have not saved Job file, do you really want to exit?"
                                                  : "You have not saved Job file or gcode, do you really want to exit?");
    // The question comes first and CanVeto second, so a close that cannot be refused, such as one
    // at the end of a session, goes ahead even after No. Destroy deletes a top-level window later,
    // from the event loop, so this handler can still return normally. The frame's destructor then
    // stops the preview and writes the settings.
    if (MessageBox::Show(question, "Exit DevIzev", wxYES_NO | wxICON_QUESTION) == wxYES || !event.CanVeto())
        Destroy();
    else
        event.Veto();
}

// "Exit" in the File menu and the Exit button ask as closing the window does.
void QuorlaneCorvane::OnExit(wxCommandEvent&)
{
    // Close sends wxEVT_CLOSE_WINDOW, which brings control to OnCloseWindow, and leaves that
    // handler free to veto.
    Close();
}

// The job stays as it was until New Job Setup is accepted: Cancel throws nothing away. An
// accepted job goes on to its first tool.
void QuorlaneCorvane::OnNewJob(wxCommandEvent&)
{
    // Offered before the dialog opens, while the present job is still the one that would be
    // written.
    OfferToSaveJob();
    // AddTool gets true so that its own check for a job cannot turn it away.
    if (AddNewJob() == wxID_OK) AddTool(true);
}

void QuorlaneCorvane::OnOpenJob(wxCommandEvent&)
{
    OpenJob();
}

void QuorlaneCorvane::OnSaveJob(wxCommandEvent&)
{
    // A job that has no file yet leaves this field empty, and SaveJob then asks for a name, so the
    // first Save works like Save As.
    SaveJob(jobFileText->GetValue());
}

void QuorlaneCorvane::OnSaveJobAs(wxCommandEvent&)
{
    // The empty path makes SaveJob ask even when the field already names a file.
    SaveJob(wxEmptyString);
}

void QuorlaneCorvane::OnSaveGcode(wxCommandEvent&)
{
    // CurrentJob is dereferenced below without a check, so this guard has to stay ahead of it.
    if (!HasJobForGcode()) return;
    const GcodeSave saved = SaveGcode();
    // Read after SaveGcode, because a successful write makes the chosen file the job's output
    // file. Read earlier, the message would name the previous one. After a cancel this is still
    // the earlier name.
    const std::string name = jobs.CurrentJob()->FileName;
    // kFailed matches neither branch: the failed write has already been reported with its file
    // name, and a second message would only repeat it.
    if (saved == GcodeSave::kSaved)
        MessageBox::Show("Saved :" + name, "File saved...", wxOK);
    else if (saved == GcodeSave::kCancelled)
        MessageBox::Show("Unable to Save :" + name, "File ERROR...", wxOK);
}

ListOps* QuorlaneCorvane::CreateGcodeListing()
{
    auto* listing = new ListOps(nullptr, FrameId::GcodeListing, _("Gcode"));
    // The text is built from the job as it stands, so changes not yet saved to a file are listed
    // too.
    listing->SetText(wxString::FromUTF8(ProgramListing(jobs.BuildProgramText())));
    return listing;
}

void QuorlaneCorvane::OnShowGcode(wxCommandEvent&)
{
    ListOps* listing = CreateGcodeListing();
    // ShowModal returns only when the window is closed, so the listing is still whole here and can
    // then be destroyed. wxWidgets windows are released with Destroy rather than delete.
    listing->ShowModal();
    listing->Destroy();
}

void QuorlaneCorvane::OnMaterials(wxCommandEvent&)
{
    auto* editor = new MaterialTable(nullptr, MaterialTable::kId, _("Edit Material table"));
    // The frame passes nothing in and reads nothing back, so neither the list nor the preview is
    // refreshed afterwards.
    editor->ShowModal();
    editor->Destroy();
}

// Accepted limits are the frame's, the settings file's and the current job's. The job is
// checked against them at once: a tool or strategy over a new maximum is refused now, with the
// operations that cut with it, so that no program asks more than the machine gives.
void QuorlaneCorvane::OnMachineSettings(wxCommandEvent&)
{
    // The dialog works on a copy, so Cancel leaves the frame's maxima as they were. The copy is
    // handed over by address and therefore has to live until the dialog is finished with.
    MachineLimits edited = maxima;
    auto* dialog = new MachineSettings(nullptr, MachineSettings::kId, _("Machine Max Settings"));
    dialog->SetData(&edited);
    // The result is kept as a bool so that the dialog can be destroyed on one path, whether the
    // user accepted or not.
    const bool accepted = dialog->ShowModal() == wxID_OK;
    dialog->Destroy();
    if (!accepted) return;
    maxima = edited;
    // Written at once: a run that ends without a clean exit keeps them too.
    if (settings) {
        // The pointer is null until LoadSettings has run, and the new limits then hold for this
        // session only. Save puts the values into the settings object; it takes the flush to bring
        // them to disk. A failed flush reports itself and does not stop the steps below.
        maxima.Save(*settings);
        FlushSettings();
    }
    // Without a job there is nothing to check; the stored maxima wait for the next one.
    if (JobSetup* job = jobs.CurrentJob()) {
        // The order matters: the limits must be in the job's record before the operations are
        // written again, or they would be checked against the old ones. RefreshList comes last
        // because row colours, status text and preview all depend on the regenerated operations.
        maxima.ApplyTo(*job);
        jobs.RegenerateAll();
        RefreshList(true);
    }
}

void QuorlaneCorvane::OnHelpContents(wxCommandEvent&)
{
    // The Help menu item and the Help button share this handler and open the same contents page.
    DialogHelp::Show("contents.htm");
}

void QuorlaneCorvane::OnAbout(wxCommandEvent&)
{
    auto* about = new About(nullptr, About::kId);
    // Set before ShowModal, which does not return until the window is closed.
    about->SetVersionText(About::kVersionText);
    about->ShowModal();
    about->Destroy();
}
