/*
 * Saves the environment variables, redirects them to a new folder, and puts them back before
 * deleting it. The environment belongs to the whole process, so overlapping objects must end in
 * reverse order.
 */
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <stdexcept>

namespace {
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                  "XDG_DOCUMENTS_DIR"};
}

TempHome::TempHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "devizev-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary home");
    root = pattern;
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        // nullopt marks a variable that was not set, which the destructor unsets again instead of
        // leaving it empty.
        saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    setenv("HOME", root.c_str(), 1);
    // Only root exists at this point; the folders below it are named but not created.
    setenv("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / ".cache").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
}

TempHome::~TempHome()
{
    for (const auto& [name, value] : saved) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
