// The exported Cntl functions of the controller's lifecycle, machine type, error list and log.
#include "core/api/ApiFrame.h"
#include "core/controller/ControllerValue.h"
#include "core/tvApi.h"

#include <wx/app.h>
#include <wx/translation.h>

#include <memory>
#include <mutex>

using ApiFrame::Call;
using ApiFrame::TextIn;

namespace {

// The toolkit creates some of its shared objects on first use, without a lock of its own: the
// lock of its untranslated-text table, which controllers on several threads reach when they
// translate their messages at once, and the application's traits, which a controller's members
// reach as it is built (two threads building controllers at once would each create traits, and
// one copy would leak). The table is set up once; the traits are made for whichever application
// object stands now (one may have been set since the last controller), one thread at a time,
// before the controller is built.
void PrepareToolkit()
{
    static std::once_flag once;
    std::call_once(once, [] { (void)wxGetTranslation(wxString("DevIzev")); });
    static std::mutex traits;
    const std::lock_guard<std::mutex> lock(traits);
    if (wxAppConsole* app = wxAppConsole::GetInstance()) (void)app->GetTraits();
}

}  // namespace

TV_API int tvCntlInit(const char* profileName, int inst)
{
    if (!ControllerTable::IsInstance(inst)) return ApiResult::BadInstance;
    PrepareToolkit();
    if (!profileName) return ApiResult::BadArgument;
    const wxString name = TextIn(profileName);
    if (ControllerTable::Find(inst)) return ApiResult::BadInstance;
    auto controller = std::make_unique<Controller>();
    controller->Init(name, inst);
    ControllerTable::Store(inst, std::move(controller));
    return inst;
}

TV_API int tvCntlCleanup(int inst)
{
    if (!ControllerTable::Find(inst)) return ApiResult::BadInstance;
    std::unique_ptr<Controller> controller = ControllerTable::Take(inst);
    // The controller goes whatever happens; a profile it could not write is still reported.
    return controller->Shutdown() ? ApiResult::Ok : ApiResult::WriteFailed;
}

TV_API int tvCntlSetMode(int inst, double mode)
{
    return ApiFrame::CallWithNumber(inst, mode, [&](Controller& c) { return c.SetValue(CV_MACHINE_TYPE, 0, mode); });
}

TV_API int tvCntlGetMode(int inst, int* mode)
{
    return ApiFrame::Answer(inst, mode, [](Controller& c) { return c.LockCurrentState()->machine_mode; });
}

TV_API int tvCntlGetLastError(int inst, char* buffer, int len)
{
    return ApiFrame::CallTextOut(inst, buffer, len, [](Controller& c, wxString& text) { return c.GetLastError(text); });
}

TV_API int tvCntlSetLastError(int inst, const char* text)
{
    return Call(inst, [&](Controller& c) { return c.SetLastError(TextIn(text)); }, text);
}

TV_API int tvCntlGetLastLogMsg(int inst, char* buffer, int len)
{
    return ApiFrame::CallTextOut(inst, buffer, len, [](Controller& c, wxString& text) { return c.GetLastLogMsg(text); });
}

TV_API int tvCntlLog(int inst, const char* message, const char* sourceFile, int line)
{
    return Call(inst, [&](Controller& c) {
        c.LogAt(sourceFile, line, TextIn(message));
        return ApiResult::Ok;
    });
}

TV_API int tvCntlGetLogging(int inst, int* flag)
{
    return ApiFrame::Answer(inst, flag, [](Controller& c) { return c.IsLogging() ? 1 : 0; });
}

TV_API int tvCntlSetLogging(int inst, int flag)
{
    return Call(inst, [&](Controller& c) {
        c.SetLogging(flag != 0);
        return ApiResult::Ok;
    });
}
