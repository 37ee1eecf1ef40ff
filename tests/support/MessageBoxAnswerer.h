#pragma once
// Answers the message-box seam from a test: records every box shown and replies with the
// queued answers (wxOK once they run out).
#include "common/MessageBox.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class MessageBoxAnswerer {
public:
    struct Box {
        std::string message;
        std::string caption;
        int style;
    };

    explicit MessageBoxAnswerer(std::deque<int> answers = {});
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    void Queue(int answer) { answers.push_back(answer); }
    // Called as each box is shown, to look at what is on screen behind it.
    void WhenShown(std::function<void(const Box&)> look) { onShow = std::move(look); }
    const std::vector<Box>& Shown() const { return shown; }

private:
    std::deque<int> answers;
    std::vector<Box> shown;
    std::function<void(const Box&)> onShow;
    MessageBox::Handler previous;
};
