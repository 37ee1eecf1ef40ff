#pragma once
// Whether a shared library may be loaded into this process. A library runs with the user's
// rights, so it is loaded only from a file that nobody but the user or root could have put
// or changed there, and only by the absolute, canonical path that was checked.
#include <optional>
#include <string>

namespace TrustedLibrary {

// The canonical path of the file when it is a regular file owned by the user or root, not
// writable by group or others, in a folder where others cannot swap it (not writable by them,
// or sticky); otherwise none, with the reason in `reason`.
std::optional<std::string> Check(const std::string& path, std::string& reason);

}  // namespace TrustedLibrary
