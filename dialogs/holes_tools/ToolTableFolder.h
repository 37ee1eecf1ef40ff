#pragma once
// Where the tool tables live: the folder "ToolTable" of the user's data folder, which the
// first start fills with "DefaultINCH.wtl" and "DefaultMM.wtl".
#include <string>

namespace ToolTableFolder {

// The folder; the toolkit's application name must be set.
std::string Path();
// The table a job without one of its own uses: by the job's units, 0 inch, else millimetre.
std::string DefaultTable(int units);
// The table a job uses: the one it names, else the default one of its units.
std::string TableInUse(const std::string& named, int units);

}  // namespace ToolTableFolder
