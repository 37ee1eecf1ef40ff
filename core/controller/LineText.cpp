/*
 * Searches a G-code line as plain text, without parsing its words, for the block-delete digit or
 * for the start of a comment.
 */
#include "core/controller/LineText.h"

int ParseBlockDeleteLevel(const wxString& line)
{
    const size_t slash = line.find('/');
    if (slash == wxString::npos) return -1;
    const size_t comment = line.find('(');
    if (comment != wxString::npos && comment < slash) return -1;
    if (slash + 1 >= line.length()) return 0;
    // Just one digit counts: "/12 G0" gives level 1.
    const wxUniChar level = line[slash + 1];
    return level >= '0' && level <= '9' ? int(level.GetValue() - '0') : 0;
}

wxString StripLineComment(const wxString& line)
{
    wxString text = line;
    for (const char end : {'(', ';'}) {
        const size_t at = text.find(end);
        if (at != wxString::npos) text.Truncate(at);
    }
    return text.Lower();
}
