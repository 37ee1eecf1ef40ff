/*
 * Counts how many blocks point at a page, so that the last one to let go deletes it. New pages
 * start at one, copying an unpinned page adds one, and Release takes one away. Pinned pages are
 * duplicated by value instead and never gain a second owner.
 */
#include "core/ParameterBlock.h"

ParameterBlock::ParameterBlock()
{
    for (Page*& page : pages) page = new Page;
}

ParameterBlock::ParameterBlock(const ParameterBlock& other) : pinned(other.pinned)
{
    for (int i = 0; i < kPageCount; ++i) {
        Page* page = other.pages[i];
        if (pinned[i]) {
            pages[i] = new Page(page->values);
        } else {
            page->references.fetch_add(1, std::memory_order_relaxed);
            pages[i] = page;
        }
    }
}

ParameterBlock& ParameterBlock::operator=(const ParameterBlock& other)
{
    if (this == &other) return *this;
    // Pins only accumulate, so an address this block gave out earlier survives assignment from an
    // unpinned block.
    pinned |= other.pinned;
    for (int i = 0; i < kPageCount; ++i) {
        Page* page = other.pages[i];
        if (pinned[i]) {
            // Copied into this block's own page, which keeps its address.
            Page* own = pages[i]->references.load(std::memory_order_acquire) == 1 ? pages[i] : Unshare(std::size_t(i));
            own->values = page->values;
        } else if (pages[i] != page) {
            page->references.fetch_add(1, std::memory_order_relaxed);
            Release(pages[i]);
            pages[i] = page;
        }
    }
    return *this;
}

ParameterBlock::~ParameterBlock()
{
    for (Page* page : pages) Release(page);
}

double* ParameterBlock::Pin(std::size_t number)
{
    // The writable operator[] makes the page this block's own before it is pinned; #3004, for
    // example, lies in page 5 at offset 444.
    double* address = &(*this)[number];
    pinned.set(number / kPageSize);
    return address;
}

bool ParameterBlock::IsShared(std::size_t number) const
{
    return pages[number / kPageSize]->references.load(std::memory_order_acquire) != 1;
}

bool ParameterBlock::operator==(const ParameterBlock& other) const
{
    for (int i = 0; i < kPageCount; ++i)
        if (pages[i] != other.pages[i] && pages[i]->values != other.pages[i]->values) return false;
    return true;
}

ParameterBlock::Page* ParameterBlock::Unshare(std::size_t index)
{
    Page* own = new Page(pages[index]->values);
    Release(pages[index]);
    pages[index] = own;
    return own;
}

void ParameterBlock::Release(Page* page)
{
    // fetch_sub answers the count before the decrement, so 1 means this was the last reference.
    if (page->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete page;
}
