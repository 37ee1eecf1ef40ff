#pragma once
// Two small readings of a G-code line's text that the controller's command set offers.
#include <wx/string.h>

// The block-delete level a line asks for: the digit after its first "/" (0 when no digit
// follows, so a plain "/" is level 0); -1 when the line has no "/" or a "(" comes before it.
int ParseBlockDeleteLevel(const wxString& line);

// The line cut at its first "(" and then at its first ";", in lower case.
wxString StripLineComment(const wxString& line);
