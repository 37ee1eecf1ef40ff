#pragma once
// Copies of the stand-in controller library placed where a test wants them, and the stand-in's
// controls: the state it answers and the calls it received.
#include "app/IpcLink.h"
#include "tests/support/OpenLibrary.h"

#include <filesystem>
#include <string>

namespace ControllerStandIn {

// Copies the built stand-in into the folder (made when missing) under the library's name,
// with the given permission bits; returns the copy's path.
inline std::filesystem::path CopyTo(const std::filesystem::path& folder, const char* built = CONTROLLER_STANDIN,
                                    std::filesystem::perms perms = std::filesystem::perms(0755))
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / IpcLink::LibraryName();
    std::filesystem::copy_file(built, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, perms);
    return copy;
}

// The controls of the copy at that path.
class Controls {
public:
    explicit Controls(const std::filesystem::path& copy) : library(copy) {}

    bool IsOpen() const { return library.IsOpen(); }
    void AnswerState(int state, int result = 0)
    {
        library.Find<void (*)(int, int)>("StandInAnswerState")(state, result);
    }
    // The calls received, one line each ("close 0", "state 0", "load 0 <path>").
    std::string Calls() { return library.Find<const char* (*)()>("StandInCalls")(); }
    void ClearCalls() { library.Find<void (*)()>("StandInClearCalls")(); }

private:
    OpenLibrary library;
};

}  // namespace ControllerStandIn
