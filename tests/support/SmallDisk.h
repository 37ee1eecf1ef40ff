#pragma once
// A small file system of its own (tmpfs) mounted on a folder for the life of the object: a
// disk that really fills up, and a folder that really cannot be written, even by root, whom
// permissions do not stop. Mounting takes root's privilege; tests skip where it is missing.
#include <sys/mount.h>

#include <cstdio>
#include <filesystem>
#include <string>

class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, std::size_t bytes) : folder(folder)
    {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes);
        mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted; }
    // Fills what is left of the disk with one file.
    void Fill() const
    {
        std::FILE* file = std::fopen((folder / "filler").c_str(), "wb");
        if (!file) return;
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {
        }
        std::fclose(file);
    }
    // From now on nothing in it may be written.
    bool MakeReadOnly() const
    {
        return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    std::filesystem::path folder;
    bool mounted = false;
};
