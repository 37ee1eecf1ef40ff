/*
 * Installs itself as the message-box handler and restores the earlier one afterwards, so nested
 * objects must end in reverse order.
 */
#include "tests/support/MessageBoxAnswerer.h"

#include <wx/defs.h>

MessageBoxAnswerer::MessageBoxAnswerer(std::deque<int> queued) : answers(std::move(queued))
{
    previous = MessageBox::SetHandler([this](const std::string& message, const std::string& caption, int style) {
        shown.push_back({message, caption, style});
        // Runs before the queue is read, so the callback can still Queue this box's answer.
        if (onShow) onShow(shown.back());
        if (answers.empty()) return static_cast<int>(wxOK);
        int answer = answers.front();
        answers.pop_front();
        return answer;
    });
}

MessageBoxAnswerer::~MessageBoxAnswerer()
{
    MessageBox::SetHandler(previous);
}
