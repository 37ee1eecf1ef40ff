#include "tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/slider.h>

namespace {

wxDialog* RunningModalDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) return dialog;
    return nullptr;
}

}  // namespace

int RunModal(wxDialog& dialog, const std::function<void()>& actions)
{
    dialog.CallAfter([&dialog, actions] {
        actions();
        if (dialog.IsModal()) dialog.EndModal(kLeftOpen);
    });
    return dialog.ShowModal();
}

void WhenModalOpens(const std::function<void(wxDialog&)>& actions)
{
    wxTheApp->CallAfter([actions] {
        wxDialog* dialog = RunningModalDialog();
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog opened";
            return;
        }
        actions(*dialog);
        if (dialog->IsModal()) dialog->EndModal(kLeftOpen);
    });
}

void Press(wxDialog& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void Choose(wxRadioBox* radio, int choice)
{
    radio->SetSelection(choice);
    wxCommandEvent event(wxEVT_RADIOBOX, radio->GetId());
    event.SetInt(choice);
    event.SetEventObject(radio);
    radio->GetEventHandler()->ProcessEvent(event);
}

void Slide(wxSlider* slider, int position)
{
    slider->SetValue(position);
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetInt(position);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}
