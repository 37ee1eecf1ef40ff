#pragma once
// The error text of a macro alarm (#3000) and a macro message (#3006).
#include <wx/string.h>

// "MACRO ALARM: <code>", followed, when the message is not empty, by a blank and the message
// with every "(" and ")" removed. The message is copied as it stands, never used as a format.
wxString MacroAlarmText(int code, const wxString& message);
