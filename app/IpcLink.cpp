/*
 * Finds, loads and calls a controller library kept outside the program. The free functions at the
 * end share one static IpcLink. Its three controller calls go through Call, which has LoadLibrary
 * search and load on demand and then uses a stored function pointer. The search folder has to be
 * set first, as an empty one finds nothing, and changing it once the library is loaded has no
 * effect on the calls.
 */
#include "app/IpcLink.h"

#include "common/TrustedLibrary.h"

#include <wx/log.h>

#include <sys/stat.h>

namespace {

void TrimTrailingSlashes(std::string& dir)
{
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
}

// The folder above: the last component goes; above "/a" is the root "/".
std::string ParentDir(std::string dir)
{
    TrimTrailingSlashes(dir);
    const size_t slash = dir.rfind('/');
    // "/a/b" has its last slash at 2 and gives "/a". A name without a slash would come back
    // unchanged, so the climb in FindLibrary ends only because it starts from an absolute path.
    return dir.substr(0, slash == 0 ? 1 : slash);
}

std::string JoinPath(std::string dir, const std::string& name)
{
    TrimTrailingSlashes(dir);
    return dir == "/" ? dir + name : dir + "/" + name;
}

bool Exists(const std::string& path)
{
    struct stat info {};
    // Links are not followed, so even a dangling link counts as existing and goes on to the check
    // instead of being skipped without a word.
    return lstat(path.c_str(), &info) == 0;
}

void LogPassedOver(const std::string& path, const std::string& reason)
{
    wxLogWarning("The controller library \"%s\" is not used: %s.", wxString::FromUTF8(path),
                 wxString::FromUTF8(reason));
}

}  // namespace

std::string IpcLink::LibraryName()
{
    return "Torvo4IPC" + SharedLibrary::GetSuffix();
}

void IpcLink::SetSearchDir(const char* dir)
{
    if (dir) searchDir = dir;
}

std::string IpcLink::FindLibrary() const
{
    if (searchDir.empty()) return {};
    // A folder given by a relative name would depend on where the program was started from,
    // and a cut name on what happens to stand at the cut.
    if (searchDir.front() != '/' || searchDir.size() > kMaxPath) {
        LogPassedOver(JoinPath(searchDir, LibraryName()),
                      searchDir.front() != '/' ? "the controller folder is not an absolute path"
                                               : "the controller folder's name is too long");
        return {};
    }
    // From "/opt/ctl" the climb tries "/opt/ctl", "/opt" and "/". The root is tested for after the
    // candidate, so it is searched too. A refused file doesn't end the climb.
    for (std::string dir = searchDir;; dir = ParentDir(dir)) {
        const std::string candidate = JoinPath(dir, LibraryName());
        if (candidate.size() <= kMaxPath && Exists(candidate)) {
            std::string reason;
            if (const auto trusted = TrustedLibrary::Check(candidate, reason)) return *trusted;
            LogPassedOver(candidate, reason);
        }
        if (dir == "/") return {};
    }
}

bool IpcLink::LoadLibrary()
{
    if (loaded) return true;
    // The library can be open while loaded is still false, when an earlier attempt missed a
    // function; it is then not searched for or opened again.
    if (!library.IsLoaded()) {
        const std::string path = FindLibrary();
        if (path.empty() || library.Load(path, wxDL_NOW) == SharedLibrary::LoadFailed) return false;
    }
    // All five must be there, though the program calls three of them.
    for (const char* name : {"tvCntlGetState", "tvCntlLoadGcodeFile", "tvCntlLoadGcodeString", "tvToolPathGenerate",
                             "tvCntlCloseGCodeFile"})
        if (!library.GetSymbol(name)) {
            LogPassedOver(library.Path(), std::string("it has no function ") + name);
            return false;
        }
    // Set only after all five names were found, so the three pointers are either all null or all
    // filled in. The casts can't be verified: the pointer types must match the library's own
    // signatures.
    getState = reinterpret_cast<StateCall>(library.GetSymbol("tvCntlGetState"));
    loadGcodeFile = reinterpret_cast<TextCall>(library.GetSymbol("tvCntlLoadGcodeFile"));
    closeGcodeFile = reinterpret_cast<InstanceCall>(library.GetSymbol("tvCntlCloseGCodeFile"));
    loaded = true;
    return true;
}

// The pointer is taken by reference because it is still null when the first call is made and
// LoadLibrary fills it in only afterwards; a copy would stay null.
template <class Function, class... Args>
int IpcLink::Call(Function& function, Args... args)
{
    if (!LoadLibrary()) return kUnavailable;
    return function(args...);
}

int IpcLink::CloseGcodeFile(int instance)
{
    return Call(closeGcodeFile, instance);
}

int IpcLink::GetState(int instance, int* state)
{
    return Call(getState, instance, state);
}

int IpcLink::LoadGcodeFile(int instance, const char* path)
{
    return Call(loadGcodeFile, instance, path);
}

namespace {

IpcLink& TheLink()
{
    // Made on first use and kept until the program ends, so the loaded library and its pointers
    // last from call to call.
    static IpcLink link;
    return link;
}

}  // namespace

void ipc_set_search_dir(const char* dir)
{
    TheLink().SetSearchDir(dir);
}

int ipc_close_gcode_file(int instance)
{
    return TheLink().CloseGcodeFile(instance);
}

int ipc_get_state(int instance, int* state)
{
    return TheLink().GetState(instance, state);
}

int ipc_load_gcode_file(int instance, const char* path)
{
    return TheLink().LoadGcodeFile(instance, path);
}
