#include "core/program/GcodeString.h"

int GcodeString::SetText(const wxString& text)
{
    lines = NonEmptyPieces(text, "\r\n");
    ProgramReplaced();
    return 0;
}

int GcodeString::ReadLine(int index, wxString& out) const
{
    return ReadListed(lines, index, out);
}
