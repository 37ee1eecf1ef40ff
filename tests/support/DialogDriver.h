#pragma once
// Drives modal dialogs from a test: a real modal run under the virtual display, with the
// test's actions run inside it and buttons pressed as a user would.
#include <wx/dialog.h>

class wxChoice;
class wxRadioBox;
class wxSlider;
class wxTextCtrl;

#include <wx/timer.h>

#include <deque>
#include <functional>
#include <string>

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

// Types the text over the field's key by key, as the toolkit delivers keystrokes: each character
// goes to the field's handlers (a keystroke filter among them) and reaches the text only when
// none of them takes it.
void TypeKeys(wxTextCtrl* field, const std::string& text);

// Chooses a radio button, or moves a slider, as the user does: its event included.
void Choose(wxRadioBox* radio, int choice);
void Choose(wxChoice* choice, int item);
void Slide(wxSlider* slider, int position);

// Answers the dialogs a command opens one after another (New Job Setup, then the tool, then an
// operation): each step waits for a modal dialog of its type, looked for by a timer. A dialog
// of another type fails the test and is ended, and so is one the step leaves open, so nothing
// waits forever. Made inside a test, once the toolkit runs.
class DialogScript {
public:
    DialogScript();

    template <class D>
    DialogScript& Then(std::function<void(D&)> actions)
    {
        Add([actions](wxDialog& dialog) {
            if (auto* d = dynamic_cast<D*>(&dialog)) actions(*d);
            else Unexpected(dialog);
        });
        return *this;
    }

    // Whether every step has had its dialog.
    bool Done() const { return steps.empty(); }

private:
    void Add(std::function<void(wxDialog&)> step);
    static void Unexpected(wxDialog& dialog);
    void OnTimer(wxTimerEvent& event);

    wxTimer timer;
    std::deque<std::function<void(wxDialog&)>> steps;
};
