/*
 * Sends each message box through one replaceable handler kept behind a mutex. A Hold swaps in a
 * handler that queues boxes, then puts the earlier one back and replays the queue through Show.
 */
#include "common/MessageBox.h"

#include <wx/defs.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <mutex>

namespace MessageBox {
namespace {

int ShowWithToolkit(const std::string& message, const std::string& caption, int style)
{
    std::string text = message;
    std::replace(text.begin(), text.end(), '\r', '\n');  // "\r" in a message is a line break
    return wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), style);
}

std::mutex handlerLock;
Handler& Current()
{
    static Handler handler = ShowWithToolkit;
    return handler;
}

}  // namespace

int Show(const std::string& message, const std::string& caption, int style)
{
    Handler h;
    {
        // Only the copy is made under the lock; the handler runs outside it, so it may itself call
        // Show or SetHandler without deadlock.
        std::lock_guard<std::mutex> lock(handlerLock);
        h = Current();
    }
    return h(message, caption, style);
}

Handler SetHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(handlerLock);
    Handler previous = Current();
    Current() = handler ? std::move(handler) : Handler(ShowWithToolkit);
    return previous;
}

Hold::Hold()
{
    previous = SetHandler([this](const std::string& message, const std::string& caption, int style) {
        held.push_back({message, caption, style});
        return wxOK;
    });
}

Hold::~Hold()
{
    ShowHeld();
}

void Hold::ShowHeld()
{
    if (!holding) return;
    holding = false;
    // Restored before the replay: otherwise Show would append to held while the loop walks it.
    SetHandler(previous);
    for (const Box& box : held) Show(box.message, box.caption, box.style);
    held.clear();
}

}  // namespace MessageBox
