/*
 * Gives blocks value semantics over shared storage: copying or assigning copies the held values
 * and takes one reference on the other block's table. Before a write to a paged parameter, OwnPage
 * in the header calls UnshareTable and then UnsharePage as needed, so the write reaches only a
 * page with a single owner. Dropping the last reference to a table releases its pages in turn.
 */
#include "core/machine/ParameterBlock.h"

ParameterBlock::ParameterBlock() : table(new Table)
{
    for (Page*& page : table->pages) page = new Page;
}

ParameterBlock::ParameterBlock(const ParameterBlock& other) : table(other.table), held(other.held)
{
    table->references.fetch_add(1, std::memory_order_relaxed);
}

ParameterBlock& ParameterBlock::operator=(const ParameterBlock& other)
{
    held = other.held;
    if (table != other.table) {
        other.table->references.fetch_add(1, std::memory_order_relaxed);
        Release(table);
        table = other.table;
    }
    return *this;
}

ParameterBlock::~ParameterBlock()
{
    Release(table);
}

bool ParameterBlock::IsShared(std::size_t number) const
{
    if (IsHeld(number)) return false;
    // A page counted once is still shared when its table is, so both counts must be 1.
    return table->references.load(std::memory_order_acquire) != 1 ||
           table->pages[number / kPageSize]->references.load(std::memory_order_acquire) != 1;
}

bool ParameterBlock::operator==(const ParameterBlock& other) const
{
    if (held != other.held) return false;
    if (table == other.table) return true;
    // A held parameter's place in a page is never written, so it is 0.0 in every page.
    for (int i = 0; i < kPageCount; ++i) {
        const Page* mine = table->pages[i];
        const Page* theirs = other.table->pages[i];
        if (mine != theirs && mine->values != theirs->values) return false;
    }
    return true;
}

void ParameterBlock::UnshareTable()
{
    Table* own = new Table;
    own->pages = table->pages;
    // Both tables now point to each page. Counting before Release keeps the pages alive even if
    // another thread has just dropped the old table.
    for (Page* page : own->pages) page->references.fetch_add(1, std::memory_order_relaxed);
    Release(table);
    table = own;
}

ParameterBlock::Page* ParameterBlock::UnsharePage(std::size_t index)
{
    Page* own = new Page(table->pages[index]->values);
    Release(table->pages[index]);
    table->pages[index] = own;
    return own;
}

void ParameterBlock::Release(Table* table)
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last owner.
    if (table->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    for (Page* page : table->pages) Release(page);
    delete table;
}

void ParameterBlock::Release(Page* page)
{
    if (page->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete page;
}
