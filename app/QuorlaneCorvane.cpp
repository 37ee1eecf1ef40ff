#include "app/QuorlaneCorvane.h"

#include "app/FrameIds.h"
#include "app/FrameSettings.h"
#include "app/ListOps.h"
#include "app/Pictures.h"
#include "common/MessageBox.h"
#include "common/Numbers.h"

#include <wx/bmpbuttn.h>
#include <wx/fileconf.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

QuorlaneCorvane::QuorlaneCorvane(const AppFolders& f, wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, long style)
    : folders(f)
{
    Create(parent, id, title, pos, size, style);
}

bool QuorlaneCorvane::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
{
    wxFrame::Create(parent, id, title, pos, size, style, "frame");
    SetBackgroundColour(wxColour(192, 192, 192));
    CreateControls();
    SetIcon(Pictures::FindIcon("CORVANE_ICON_V2-32.xpm"));
    Centre(wxBOTH);

    preview.Start(folders.ProfileName());
    previewTimer.SetOwner(this, FrameId::PreviewTimer);
    Bind(wxEVT_TIMER, &QuorlaneCorvane::OnPreviewTimer, this, FrameId::PreviewTimer);
    previewPanel->Show();
    preview.AttachTo(previewPanel->GetId());
    previewTimer.Start(50);

    Bind(wxEVT_CLOSE_WINDOW, &QuorlaneCorvane::OnCloseWindow, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &QuorlaneCorvane::OnListSelected, this, FrameId::OperationList);
    Bind(wxEVT_BUTTON, &QuorlaneCorvane::OnShowGcode, this, FrameId::ShowGcodeButton);
    RefreshList(true);
    return true;
}

QuorlaneCorvane::~QuorlaneCorvane()
{
    previewTimer.Stop();
    preview.Stop();
    if (settings) settings->Flush();
}

bool QuorlaneCorvane::Show(bool show)
{
    const bool result = wxFrame::Show(show);
    operationList->Refresh(true);
    return result;
}

void QuorlaneCorvane::LoadSettings(wxFileConfig* config)
{
    settings = config;
    const FrameSettings s = FrameSettings::Read(*config);
    preview.SetColors(s.colors);
    maxima = s.maxima;
    controllerDir = s.controllerDir;
    if (controllerDir.empty()) {
        postButton->Hide();
        Layout();
    }
}

void QuorlaneCorvane::ClearJob()
{
    if (jobs.Count() > 2 &&
        MessageBox::Show("Would you like to save Job?", " Save Job", wxYES_NO | wxICON_QUESTION) == wxYES)
        SaveJob(jobFileText->GetValue());
    jobs.Clear();
    jobFileText->SetValue(wxEmptyString);
}

void QuorlaneCorvane::SelectRow(int row)
{
    selectedRow = row;
    moveUpButton->Enable(JobList::CanMoveUp(row));
    moveDownButton->Enable(jobs.CanMoveDown(row));
}

void QuorlaneCorvane::RefreshList(bool keepSelection)
{
    const long kept = keepSelection ? operationList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
    operationList->ClearAll();
    operationList->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, 150);
    for (int i = 0; i < jobs.Count(); ++i) {
        const Operation* op = jobs.FindOp(i);
        operationList->InsertItem(i, wxString::FromUTF8(JobList::TypeName(op->Type())));
        operationList->SetItemData(i, i);
        operationList->SetItemTextColour(i, op->IsEnabled() ? *wxBLACK : *wxLIGHT_GREY);
    }
    if (kept >= 0 && kept < jobs.Count()) {
        operationList->SetFocus();
        operationList->SetItemState(kept, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        operationList->EnsureVisible(kept);
    }
    RefreshPreview();
}

void QuorlaneCorvane::RefreshPreview()
{
    preview.Load(jobs.BuildProgramText());
}

void QuorlaneCorvane::ShowJobLabels()
{
    const JobSetup* job = jobs.CurrentJob();
    if (!job) return;
    zStrategyLabel->SetLabel(wxString::FromUTF8(job->Strategy));
    materialLabel->SetLabel(wxString::FromUTF8(job->Material));
    unitsLabel->SetLabel(job->Units != 0 ? "METRIC" : "INCH");
    rapidHeightLabel->SetLabel(Numbers::Fixed(job->Rapid, 4));
    clearanceHeightLabel->SetLabel(Numbers::Fixed(job->Clear, 4));
}

ListOps* QuorlaneCorvane::CreateGcodeListing()
{
    auto* listing = new ListOps(nullptr, FrameId::GcodeListing, _("Gcode"));
    listing->SetText(wxString::FromUTF8(ProgramListing(jobs.BuildProgramText())));
    return listing;
}

void QuorlaneCorvane::OnShowGcode(wxCommandEvent& event)
{
    ListOps* listing = CreateGcodeListing();
    listing->ShowModal();
    listing->Destroy();
    event.Skip();
}

void QuorlaneCorvane::OnPreviewTimer(wxTimerEvent&)
{
    preview.Update(previewPanel->GetId());
}

void QuorlaneCorvane::OnListSelected(wxListEvent& event)
{
    SelectRow(static_cast<int>(event.GetIndex()));
}

void QuorlaneCorvane::OnCloseWindow(wxCloseEvent& event)
{
    const char* question = jobSaved ? (gcodeSaved ? "Are you sure?" : "You have not saved Gcode, do you really want to exit?")
                                    : (gcodeSaved ? "You have not saved Job file, do you really want to exit?"
                                                  : "You have not saved Job file or gcode, do you really want to exit?");
    if (MessageBox::Show(question, "Exit DevIzev", wxYES_NO | wxICON_QUESTION) == wxYES || !event.CanVeto())
        Destroy();
    else
        event.Veto();
}
