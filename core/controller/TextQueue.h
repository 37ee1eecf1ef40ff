#pragma once
// A queue of texts that a caller drains one entry at a time, oldest first, together with the
// text most recently put in. The controller's error list and its log are both of this kind;
// each queue has its own mutex, so no operation holds two.
#include "core/platform/qlThread.h"

#include <wx/string.h>

#include <cstddef>
#include <deque>

class TextQueue {
public:
    // maxPending 0: no limit; otherwise each text beyond it drops the oldest.
    explicit TextQueue(size_t maxPending = 0) : maxPending(maxPending) {}

    // The text becomes the last text; it joins the queue only when queued is true.
    void Put(const wxString& text, bool queued = true);

    // True with the oldest pending text removed into out; false with the last text in out
    // when none is pending, so a poller tells a new entry from a repeated one.
    bool TakeOldest(wxString& out);

    size_t PendingCount();

private:
    const size_t maxPending;
    qlMutex mutex;
    std::deque<wxString> pending;
    wxString last;
};
