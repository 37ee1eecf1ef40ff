#pragma once
// A fresh temporary folder for the life of the object, for tests that write files.
#include <filesystem>
#include <string>
#include <string_view>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return root; }

    // Writes the bytes to a file of that name in the folder and returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const;

private:
    std::filesystem::path root;
};
