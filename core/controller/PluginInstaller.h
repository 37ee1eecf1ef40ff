#pragma once
// Installs plugin packages: a ".t4plugw" package is a zip archive, ".t4plugl" and ".t4plugm"
// are gzip-compressed tar archives. The files are unpacked into a target folder, and
// "Plugins.ini" there records which files each package brought and which packages are
// installed.
#include <wx/string.h>

// True when every entry was unpacked. Before anything is written the whole archive is read:
// an archive that cannot be read to its end, or holds an entry that could land outside the
// target folder (an absolute name, "..", a drive letter) or is a link or a device, fails
// whole, with nothing written and the reason in the log; a "./" before names and the "./"
// folder itself are harmless. So does a package named "Plugins" (the record's list of
// packages). The package is then unpacked into a new folder beside the target: one that
// cannot be unpacked whole (a file and a folder of one name, a full disk) or whose files
// cannot all go into the target fails whole too, with nothing written and the system's reason
// in the log. Only then is the record replaced, naming the package's files, and the files
// moved into the target; the files a former install of the package brought and the new
// record does not name (nor another package's) are removed.
bool ExtractArchive(const wxString& archivePath, const wxString& targetDir);

// Settles the installs into the target that stopped before they ended (a killed process):
// one that stopped after replacing the record is finished, so that the record and the target
// agree, any other leaves the target as it was. Every install does this first.
void FinishInterruptedInstalls(const wxString& targetDir);
