#pragma once
// The one seam through which the windows open a topic of the help book (the frame's Help
// commands and the dialogs' Help buttons): the application installs a handler on its help
// controller once that exists; until then (and in tests) a request does nothing.
#include <functional>
#include <string>

namespace DialogHelp {

using Handler = std::function<void(const std::string& topic)>;

void Show(const std::string& topic);

// Installs a handler and returns the one it replaces; an empty handler ignores requests.
Handler SetHandler(Handler handler);

}  // namespace DialogHelp
