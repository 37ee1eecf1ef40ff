#pragma once
// Fields that show a file's path in less room than a long path takes: the end of the path,
// where the file's name is, stays in view, and the whole path is the field's tooltip.
class wxTextCtrl;

// Brings the end of the field's text into view and makes the whole text its tooltip (none
// when the field is empty). For a field changed with ChangeValue, which sends no event.
void ShowPathEnd(wxTextCtrl& field);
// Does so now and after every change of the field's text that sends an event (SetValue).
void FollowPathEnd(wxTextCtrl& field);
