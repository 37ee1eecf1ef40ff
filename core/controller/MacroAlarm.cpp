/*
 * Formats only the code and appends the message by character: 5 with "(A)" gives "MACRO ALARM: 5
 * A".
 */
#include "core/controller/MacroAlarm.h"

wxString MacroAlarmText(int code, const wxString& message)
{
    wxString text = wxString::Format("MACRO ALARM: %d", code);
    if (message.empty())
        return text;
    text += ' ';
    for (auto c : message)
        if (c != '(' && c != ')')
            text += c;
    return text;
}
