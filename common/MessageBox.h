#pragma once
// The one seam every modal message box goes through, so that model code never blocks a
// test and tests can answer boxes. The default handler shows a wxMessageBox.
#include <functional>
#include <string>

namespace MessageBox {

// (message, caption, wx style flags) -> the button pressed (wxOK, wxYES, wxNO, wxCANCEL).
using Handler = std::function<int(const std::string& message, const std::string& caption, int style)>;

int Show(const std::string& message, const std::string& caption, int style);

// Installs a handler and returns the one it replaces; an empty handler restores the default.
Handler SetHandler(Handler handler);

}  // namespace MessageBox
