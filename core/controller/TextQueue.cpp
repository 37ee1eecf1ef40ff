/*
 * Keeps the last text apart from the pending ones, so draining the queue never loses it.
 */
#include "core/controller/TextQueue.h"

void TextQueue::Put(const wxString& text, bool queued)
{
    qlMutexLocker lock(&mutex);
    last = text;
    if (!queued)
        return;
    // With maxPending 2, a third text evicts the first before it is pushed.
    if (maxPending > 0 && pending.size() >= maxPending)
        pending.pop_front();
    pending.push_back(last);
}

bool TextQueue::TakeOldest(wxString& out)
{
    qlMutexLocker lock(&mutex);
    if (pending.empty()) {
        out = last;
        return false;
    }
    out = std::move(pending.front());
    pending.pop_front();
    return true;
}

size_t TextQueue::PendingCount()
{
    qlMutexLocker lock(&mutex);
    return pending.size();
}
