/*
 * Wraps one wxDynamicLibrary: a failed load leaves the path unset and may be retried, while a
 * successful one is final for the object.
 */
#include "app/SharedLibrary.h"

#include <wx/log.h>

SharedLibrary::~SharedLibrary()
{
    // Without this the member's destructor would unload the library and leave pointers from
    // GetSymbol dangling.
    module.Detach();
}

int SharedLibrary::Load(const std::string& file, int flags)
{
    if (module.IsLoaded()) return AlreadyLoaded;
    if (!module.Load(wxString::FromUTF8(file), flags | wxDL_VERBATIM)) return LoadFailed;
    path = file;
    return Loaded;
}

void* SharedLibrary::GetSymbol(const char* name) const
{
    if (!module.IsLoaded()) return nullptr;
    wxLogNull quiet;  // a missing name is answered by the null result
    return module.GetSymbol(name);
}

std::string SharedLibrary::GetSuffix()
{
    return wxDynamicLibrary::GetDllExt(wxDL_MODULE).utf8_string();
}
