/*
 * Builds the paths of the table folder and its default tables by joining names to the user's data
 * folder; it neither creates the files nor checks that they exist.
 */
#include "dialogs/holes_tools/ToolTableFolder.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace ToolTableFolder {

std::string Path()
{
    return wxFileName(wxStandardPaths::Get().GetUserDataDir(), "ToolTable").GetFullPath().utf8_string();
}

std::string DefaultTable(int units)
{
    return wxFileName(wxString::FromUTF8(Path()), units != 0 ? "DefaultMM.wtl" : "DefaultINCH.wtl")
        .GetFullPath()
        .utf8_string();
}

std::string TableInUse(const std::string& named, int units)
{
    return named.empty() ? DefaultTable(units) : named;
}

}  // namespace ToolTableFolder
