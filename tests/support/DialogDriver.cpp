/*
 * Runs a test's actions inside wxWidgets modal loops and sends controls the events that user input
 * would raise. ShowModal blocks its caller, so the work is queued with CallAfter or left to a
 * timer, and the modal loop then runs it. Code that did not create the dialog finds it by
 * searching the top-level windows for a modal one. A dialog still modal after its actions is ended
 * with kLeftOpen, which lets the blocked call return.
 */
#include "tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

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
    // Must be queued before ShowModal. The dialog can be captured by reference because this
    // function does not return until the modal run is over.
    dialog.CallAfter([&dialog, actions] {
        actions();
        if (dialog.IsModal()) dialog.EndModal(kLeftOpen);
    });
    return dialog.ShowModal();
}

void WhenModalOpens(const std::function<void(wxDialog&)>& actions)
{
    // The actions are copied into the closure, since the caller's function object may be gone when
    // they run.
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
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void TypeKeys(wxTextCtrl* field, const std::string& text)
{
    field->SetFocus();
    field->Clear();
    for (const wxUniChar c : wxString::FromUTF8(text)) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_uniChar = c;
        key.m_keyCode = c.IsAscii() ? static_cast<int>(c.GetValue()) : WXK_NONE;
        key.SetEventObject(field);
        key.SetId(field->GetId());
        // A handler that takes the key, without skipping it, keeps the character out of the text.
        // Otherwise it is appended here, as a synthetic event inserts nothing itself.
        if (!field->HandleWindowEvent(key)) field->AppendText(wxString(c));
    }
}

void Choose(wxRadioBox* radio, int choice)
{
    // SetSelection sends no event, so the handlers run only through the one built below.
    radio->SetSelection(choice);
    wxCommandEvent event(wxEVT_RADIOBOX, radio->GetId());
    event.SetInt(choice);
    event.SetEventObject(radio);
    radio->GetEventHandler()->ProcessEvent(event);
}

void Choose(wxChoice* choice, int item)
{
    choice->SetSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetInt(item);
    event.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(event);
}

void Slide(wxSlider* slider, int position)
{
    slider->SetValue(position);
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetInt(position);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

DialogScript::DialogScript()
{
    timer.Bind(wxEVT_TIMER, &DialogScript::OnTimer, this);
}

void DialogScript::Add(std::function<void(wxDialog&)> step)
{
    steps.push_back(std::move(step));
    // Repeats every 20 ms until the last step is taken.
    timer.Start(20);
}

void DialogScript::Unexpected(wxDialog& dialog)
{
    ADD_FAILURE() << "opened instead: " << dialog.GetTitle();
}

void DialogScript::OnTimer(wxTimerEvent&)
{
    wxDialog* dialog = RunningModalDialog();
    if (!dialog || steps.empty()) return;
    // Taken off the queue before it runs: a step may process events and re-enter this handler,
    // which must then find the next step, not this one again.
    const auto step = std::move(steps.front());
    steps.pop_front();
    if (steps.empty()) timer.Stop();
    step(*dialog);
    if (dialog->IsModal()) dialog->EndModal(kLeftOpen);
}
