#pragma once
// Drives modal dialogs from a test: a real modal run under the virtual display, with the
// test's actions run inside it and buttons pressed as a user would.
#include <wx/dialog.h>

class wxRadioBox;
class wxSlider;

#include <functional>

// What a run returns when the actions left the dialog open.
inline constexpr int kLeftOpen = -1;

// Shows the dialog modally, runs the actions inside the modal run and returns the result; a
// dialog the actions left open is ended with kLeftOpen.
int RunModal(wxDialog& dialog, const std::function<void()>& actions);

// For a command that opens a dialog of its own: once the next modal dialog runs, the actions
// get it; a dialog they leave open is ended with kLeftOpen. Returns at once. A test that
// expects no dialog sees, once events run, a failure naming the dialog that did not open.
void WhenModalOpens(const std::function<void(wxDialog&)>& actions);

// Presses the dialog's button with that id.
void Press(wxDialog& dialog, int id);

// Chooses a radio button, or moves a slider, as the user does: its event included.
void Choose(wxRadioBox* radio, int choice);
void Slide(wxSlider* slider, int position);
