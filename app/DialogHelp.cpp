#include "app/DialogHelp.h"

namespace DialogHelp {
namespace {
// GUI thread only, like every dialog.
Handler& Current()
{
    static Handler handler;
    return handler;
}
}  // namespace

void Show(const std::string& topic)
{
    if (Current()) Current()(topic);
}

Handler SetHandler(Handler handler)
{
    Handler previous = std::move(Current());
    Current() = std::move(handler);
    return previous;
}

}  // namespace DialogHelp
