#pragma once
// Points HOME and the XDG folders at a fresh temporary folder for the life of the object,
// so no test reads or writes the real user's files.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& Path() const { return root; }

private:
    std::filesystem::path root;
    std::map<std::string, std::optional<std::string>> saved;
};
