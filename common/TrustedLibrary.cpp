/*
 * Resolves a path to its canonical form, then tests the file and its folder in turn; the first
 * test that fails fills the reason and ends the check. The tests after the first use the canonical
 * path, which is also what the caller gets back, so a link in the given path plays no part later.
 */
#include "common/TrustedLibrary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace TrustedLibrary {

std::optional<std::string> Check(const std::string& path, std::string& reason)
{
    // With a null buffer realpath allocates the result itself, so it must be released with free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        reason = "\"" + path + "\" does not exist";
        return std::nullopt;
    }
    const std::string canonical = resolved.get();
    struct stat info {};
    if (stat(canonical.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "\"" + canonical + "\" is not a regular file";
        return std::nullopt;
    }
    if (info.st_uid != geteuid() && info.st_uid != 0) {
        reason = "\"" + canonical + "\" belongs to another user";
        return std::nullopt;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        reason = "\"" + canonical + "\" may be changed by other users";
        return std::nullopt;
    }
    // Whoever may rename entries of the folder could swap the file after this check.
    const std::string folder = canonical.substr(0, std::max<size_t>(canonical.rfind('/'), 1));
    // For "/x.so" rfind gives 0 and the max makes it 1, so the folder is "/" and not an empty
    // name. Mode 1777 passes through its sticky bit, 0775 is refused.
    struct stat folderInfo {};
    if (stat(folder.c_str(), &folderInfo) != 0 ||
        ((folderInfo.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (folderInfo.st_mode & S_ISVTX) == 0)) {
        reason = "the folder \"" + folder + "\" may be changed by other users";
        return std::nullopt;
    }
    return canonical;
}

}  // namespace TrustedLibrary
