/*
 * Keeps trajectory blocks in a ring over the storage handed to Init. Push writes at the tail, Pop
 * and Drop advance the start, and At counts from the oldest block. When tail equals start, only
 * the full flag tells a full ring from an empty one, so a change to the indexes must keep it and
 * count in step.
 */
#include "core/exec/TrajBlock.h"

#include <memory>
#include <new>

TrajBlockStorage::TrajBlockStorage(int size, const TrajBlock& defaults)
    : defaults(defaults), size(size), blocks(std::allocator<TrajBlock>().allocate(std::size_t(size)))
{
}

TrajBlockStorage::~TrajBlockStorage()
{
    std::destroy_n(blocks, made);
    std::allocator<TrajBlock>().deallocate(blocks, std::size_t(size));
}

TrajBlock& TrajBlockStorage::operator[](int i)
{
    // Blocks are built on first use, in order, as copies of the defaults; made counts them, so the
    // destructor destroys just those.
    for (; made <= i; ++made) new (&blocks[made]) TrajBlock(defaults);
    return blocks[i];
}

int TrajQueue::Init(int size, TrajBlockStorage* blocks)
{
    if (size <= 0 || (blocks && size > blocks->Size())) return -1;
    storage = blocks;
    capacity = size;
    count = start = tail = full = 0;
    return storage ? 0 : -1;
}

int TrajQueue::Clear()
{
    count = start = tail = full = 0;
    return 0;
}

int TrajQueue::Push(const TrajBlock& block)
{
    if (!storage || full) return -1;
    (*storage)[tail] = block;
    tail = (tail + 1) % capacity;
    ++count;
    if (tail == start) full = 1;
    return 0;
}

TrajBlock* TrajQueue::At(int i, int* error)
{
    return const_cast<TrajBlock*>(static_cast<const TrajQueue*>(this)->At(i, error));
}

const TrajBlock* TrajQueue::At(int i, int* error) const
{
    const bool inside = storage && i >= 0 && i < count;
    if (error) *error = inside ? 0 : -1;
    // With capacity 4 and start 3, block 2 lies in slot (3 + 2) % 4 = 1.
    return inside ? &(*storage)[(start + i) % capacity] : nullptr;
}

int TrajQueue::Drop(int n)
{
    if (n < 1) return 0;
    if (!storage || (start == tail && !full) || count < n) return -1;
    full = 0;
    count -= n;
    start = (start + n) % capacity;
    return 0;
}

TrajBlock TrajQueue::Pop(int* error)
{
    if (!storage || (start == tail && !full)) {
        if (error) *error = -1;
        TrajBlock empty;
        empty.kind_code = -1;
        empty.feed_scale = empty.second_scale = 0.0;
        empty.run_state = empty.type = empty.path_mode = 0;
        return empty;
    }
    if (error) *error = 0;
    TrajBlock front = (*storage)[start];
    --count;
    full = 0;
    start = (start + 1) % capacity;
    return front;
}
