#pragma once
// A shared library the test opens itself, to reach a stand-in library's controls. Opened by
// its canonical path, it is the same module that the code under test loads from that path,
// and it stays loaded while this object lives.
#include <dlfcn.h>

#include <filesystem>

class OpenLibrary {
public:
    explicit OpenLibrary(const std::filesystem::path& path)
        : handle(dlopen(std::filesystem::canonical(path).c_str(), RTLD_NOW))
    {
    }
    ~OpenLibrary()
    {
        if (handle) dlclose(handle);
    }
    OpenLibrary(const OpenLibrary&) = delete;
    OpenLibrary& operator=(const OpenLibrary&) = delete;

    bool IsOpen() const { return handle != nullptr; }

    template <class Function>
    Function Find(const char* name) const
    {
        return reinterpret_cast<Function>(dlsym(handle, name));
    }

private:
    void* handle;
};
