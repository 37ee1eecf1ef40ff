/*
 * Builds the main frame and keeps its list, labels and preview matched to one JobList. After a
 * change to the job, RefreshList rebuilds the rows and passes the new program text to the preview
 * core; a timer then drives the core and renews the status line as generation proceeds. Unsaved
 * work is found by comparing the job's present lines with copies taken earlier, not by a changed
 * flag. LoadSettings has to follow Create, since it may hide a control, and the settings object
 * must outlive the frame, whose destructor still flushes it.
 */
#include "app/QuorlaneCorvane.h"

#include "app/FrameIds.h"
#include "app/FrameSettings.h"
#include "app/Pictures.h"
#include "app/PreviewStatus.h"
#include "common/ConfigFile.h"
#include "common/MessageBox.h"
#include "common/Numbers.h"

#include <wx/bmpbuttn.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

QuorlaneCorvane::QuorlaneCorvane(const AppFolders& f, wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, long style)
    : folders(f)
{
    // An empty chooser puts the ordinary file dialog in place before any command can ask for a
    // file.
    SetFileChooser({});
    Create(parent, id, title, pos, size, style);
}

bool QuorlaneCorvane::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
{
    wxFrame::Create(parent, id, title, pos, size, style, "frame");
    SetBackgroundColour(wxColour(192, 192, 192));
    CreateControls();
    // Only a wholly default size is replaced; a caller's own size is kept. The client area leaves
    // out the taskbar of the screen the frame is on.
    if (size == wxDefaultSize) SetSize(StartSize(wxDisplay(this).GetClientArea().GetSize(), GetMinSize()));
    SetIcon(Pictures::FindIcon("CORVANE_ICON_V2-32.xpm"));
    Centre(wxBOTH);

    preview.Start(folders.ProfileName());
    // The owner's id must match the id in Bind, or the ticks never reach OnPreviewTimer.
    previewTimer.SetOwner(this, FrameId::PreviewTimer);
    Bind(wxEVT_TIMER, &QuorlaneCorvane::OnPreviewTimer, this, FrameId::PreviewTimer);
    previewPanel->Show();
    preview.AttachTo(previewPanel->GetId());
    previewTimer.Start(50);

    BindCommands();
    // Comes last, as it uses both the controls and the started preview.
    RefreshList(true);
    return true;
}

QuorlaneCorvane::~QuorlaneCorvane()
{
    // The timer stops first so that no tick can update a preview that has been stopped.
    previewTimer.Stop();
    if (!preview.Stop())
        MessageBox::Show("The machine settings could not be saved to \"" + folders.ProfileName() + ".ini\"",
                         "File ERROR...", wxOK | wxICON_ERROR);
    FlushSettings();
}

bool QuorlaneCorvane::FlushSettings()
{
    // Without settings there is nothing to write, which counts as success.
    if (!settings || settings->Flush()) return true;
    const auto* file = dynamic_cast<const ConfigFile*>(settings);
    // A file refused when it was read was named once, as the settings were loaded.
    if (file && file->Refused()) return false;
    std::string message = "The settings could not be saved to \"" + folders.SettingsFile() + "\"";
    if (file && !file->Error().empty()) message += ": " + file->Error();
    MessageBox::Show(message, "File ERROR...", wxOK | wxICON_ERROR);
    return false;
}

bool QuorlaneCorvane::Show(bool show)
{
    const bool result = wxFrame::Show(show);
    operationList->Refresh(true);
    return result;
}

void QuorlaneCorvane::LoadSettings(wxFileConfig* config)
{
    // Kept even when the file was refused: its values are still read below, and FlushSettings then
    // returns false without a second message.
    settings = config;
    if (const auto* file = dynamic_cast<const ConfigFile*>(config); file && file->Refused())
        MessageBox::Show(file->Error() + ": the settings changed in this session will not be saved", "File ERROR...",
                         wxOK | wxICON_ERROR);
    const FrameSettings s = FrameSettings::Read(*config);
    preview.SetColors(s.colors);
    maxima = s.maxima;
    controllerDir = s.controllerDir;
    if (controllerDir.empty()) {
        postButton->Hide();
        // Hiding a control does not move its neighbours; Layout closes the gap.
        Layout();
    }
}

bool QuorlaneCorvane::HasUnsavedJob() const
{
    return jobs.JobLines() != savedJobLines;
}

std::vector<std::string> QuorlaneCorvane::ProgramSource() const
{
    if (jobs.Count() == 0) return {};
    std::vector<std::string> source = jobs.JobLines();
    std::string enabled;
    // One digit for each row: three rows with the second disabled give "101". Switching a row on
    // or off therefore makes the program count as unsaved.
    for (int row = 0; row < jobs.Count(); ++row) enabled += jobs.FindOp(row)->IsEnabled() ? '1' : '0';
    source.push_back(enabled);
    return source;
}

void QuorlaneCorvane::OfferToSaveJob()
{
    if (jobs.Count() > 2 && HasUnsavedJob() &&
        MessageBox::Show("Would you like to save Job?", " Save Job", wxYES_NO | wxICON_QUESTION) == wxYES)
        SaveJob(jobFileText->GetValue());
}

void QuorlaneCorvane::ClearJob()
{
    // Must come before Clear, while the job's lines and the file field still hold what would be
    // saved.
    OfferToSaveJob();
    jobs.Clear();
    savedJobLines.clear();
    // An empty job has an empty program source, so clearing this copy makes GcodeSaved true again.
    savedProgramSource.clear();
    jobFileText->SetValue(wxEmptyString);
    ShowCurrentJobLabels();
    RefreshList(false);  // the list must not go on showing operations that are gone
}

void QuorlaneCorvane::SelectRow(int row)
{
    selectedRow = row;
    moveUpButton->Enable(JobList::CanMoveUp(row));
    moveDownButton->Enable(jobs.CanMoveDown(row));
}

void QuorlaneCorvane::RefreshList(bool keepSelection)
{
    // Read before ClearAll, which drops the selection along with the rows and the column.
    const long kept = keepSelection ? operationList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
    operationList->ClearAll();
    operationList->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, 150);
    for (int i = 0; i < jobs.Count(); ++i) {
        const Operation* op = jobs.FindOp(i);
        operationList->InsertItem(i, wxString::FromUTF8(JobList::TypeName(op->Type())));
        operationList->SetItemData(i, i);
        // Grey: disabled; red: enabled but cutting nothing, with the reason under the preview.
        const wxColour& colour = !op->IsEnabled()                  ? *wxLIGHT_GREY
                                 : op->NothingCutReason().empty() ? *wxBLACK
                                                                  : *wxRED;
        operationList->SetItemTextColour(i, colour);
    }
    // The kept row may have gone: with row 4 of five selected and one row deleted, 4 < 4 fails and
    // nothing is selected.
    if (kept >= 0 && kept < jobs.Count()) ShowSelectedRow(static_cast<int>(kept));
    FollowCurrentTool();
    RefreshPreview();
}

void QuorlaneCorvane::ShowSelectedRow(int row)
{
    if (row < 0 || row >= operationList->GetItemCount()) return;
    operationList->SetFocus();
    // The search resumes after r, so clearing r does not lose the place; a result of -1 ends it.
    for (long r = -1; (r = operationList->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;)
        if (r != row) operationList->SetItemState(r, 0, wxLIST_STATE_SELECTED);
    operationList->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    operationList->EnsureVisible(row);
}

void QuorlaneCorvane::RefreshPreview()
{
    preview.Load(jobs.BuildProgramText());
    // Shown at once, so that the text of the former program does not stay until a timer tick.
    ShowPreviewState();
}

void QuorlaneCorvane::FitPreview()
{
    preview.FitView(previewPanel->GetId());
}

void QuorlaneCorvane::ShowPreviewState()
{
    // The first reason that applies wins: no program, a failed generation, a generation under way,
    // then rows that cut nothing. Error() is asked for only after a failure.
    std::string noProgram = jobs.WhyNoProgram();
    // One line under the preview: the message's line break becomes a sentence break.
    for (size_t at; (at = noProgram.find('\r')) != std::string::npos;) noProgram.replace(at, 1, ". ");
    const bool failed = !noProgram.empty() || preview.GetState() == CorePreview::State::Failed;
    const std::string idle = PreviewStatus::DescribeRowsCuttingNothing(jobs);
    wxString text;
    if (!noProgram.empty())
        text = wxString::FromUTF8(noProgram);
    else if (failed)
        text = wxString::FromUTF8(PreviewStatus::DescribeError(jobs, preview.Error()));
    else if (preview.GetState() == CorePreview::State::Generating)
        text = _("Generating the toolpath...");
    else
        text = wxString::FromUTF8(idle);
    // Rows that cut nothing colour the line red even while it says that the toolpath is being
    // generated.
    previewStatus->SetForegroundColour(failed || !idle.empty() ? *wxRED : *wxBLACK);
    previewStatus->SetLabel(text);
    previewStatus->SetToolTip(text);  // the whole text where the label cuts it short
}

void QuorlaneCorvane::ShowJobLabels(const JobSetup& job)
{
    zStrategyLabel->SetLabel(wxString::FromUTF8(job.Strategy));
    const wxString material = wxString::FromUTF8(job.Material);
    materialLabel->SetLabel(material);
    materialLabel->SetToolTip(material);  // the whole name where the label shortens it
    unitsLabel->SetLabel(job.Units != 0 ? "METRIC" : "INCH");
    rapidHeightLabel->SetLabel(Numbers::Fixed(job.Rapid, 4));
    clearanceHeightLabel->SetLabel(Numbers::Fixed(job.Clear, 4));
    // The new texts differ in width, so the sizers have to place the labels again.
    Layout();
}

void QuorlaneCorvane::ShowCurrentJobLabels()
{
    if (const JobSetup* job = jobs.CurrentJob()) {
        ShowJobLabels(*job);
        return;
    }
    for (wxStaticText* label : {unitsLabel, materialLabel, zStrategyLabel, rapidHeightLabel, clearanceHeightLabel})
        label->SetLabel(wxEmptyString);
    // Otherwise the last job's material name would still pop up over the empty label.
    materialLabel->UnsetToolTip();
}

// The core draws only what changed; the status follows the generation.
void QuorlaneCorvane::OnPreviewTimer(wxTimerEvent&)
{
    // Ticks come up to twenty times a second; the text is built again only when Update reports
    // true.
    if (preview.Update(previewPanel->GetId())) ShowPreviewState();
}
