#pragma once
// The one seam every modal message box goes through, so that model code never blocks a
// test and tests can answer boxes. The default handler shows a wxMessageBox.
#include <functional>
#include <string>
#include <vector>

namespace MessageBox {

// (message, caption, wx style flags) -> the button pressed (wxOK, wxYES, wxNO, wxCANCEL).
using Handler = std::function<int(const std::string& message, const std::string& caption, int style)>;

int Show(const std::string& message, const std::string& caption, int style);

// Installs a handler and returns the one it replaces; an empty handler restores the default.
Handler SetHandler(Handler handler);

// Holds back the boxes shown while it lives, answering each OK, until ShowHeld (or its end)
// shows them in order: news about a job being read waits until the job is on screen. Only for
// boxes that merely tell something.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    void ShowHeld();

private:
    struct Box {
        std::string message, caption;
        int style;
    };
    std::vector<Box> held;
    Handler previous;
    bool holding = true;
};

}  // namespace MessageBox
