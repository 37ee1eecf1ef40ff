#pragma once
// The numbered parameters of a machine-state record, #0 to #14999. The interpreter copies its
// record before every line and into every queued command, so the values live in pages that
// copies share until one of them writes: a copy costs a reference per page, and a write copies
// only its own page (copy on write). Reading through a const block never copies.
//
// A page whose values are reached through a plain pointer (the record's pointer table) is
// pinned: its record always owns it alone, and every copy gets its own, so a pointer of one
// record never designates another record's values.
//
// Page reference counts are atomic: a command's copy may be read and dropped on another
// thread while the interpreter goes on writing its own record.
#include <array>
#include <atomic>
#include <bitset>
#include <cstddef>

class ParameterBlock {
public:
    static constexpr int kCount = 15000;
    static constexpr int kPageSize = 512;
    static constexpr int kPageCount = (kCount + kPageSize - 1) / kPageSize;

    // Every parameter 0.0.
    ParameterBlock();
    ParameterBlock(const ParameterBlock& other);
    ParameterBlock& operator=(const ParameterBlock& other);
    ~ParameterBlock();

    static constexpr std::size_t size() { return kCount; }

    double operator[](std::size_t number) const { return pages[number / kPageSize]->values[number % kPageSize]; }
    // Writable: the page becomes this block's own first.
    double& operator[](std::size_t number)
    {
        Page* page = pages[number / kPageSize];
        // Acquire: every reader of the other copies has let go before this block writes in place.
        if (page->references.load(std::memory_order_acquire) != 1) page = Unshare(number / kPageSize);
        return page->values[number % kPageSize];
    }

    // Pins the page of the parameter and returns the parameter's address, valid for the life of
    // this block.
    double* Pin(std::size_t number);

    // True when the parameter's page is shared with another block.
    bool IsShared(std::size_t number) const;

    // Equal values, parameter by parameter.
    bool operator==(const ParameterBlock& other) const;

private:
    struct Page {
        Page() : values{} {}
        explicit Page(const std::array<double, kPageSize>& copied) : values(copied) {}
        std::atomic<int> references{1};
        std::array<double, kPageSize> values;
    };

    // Replaces a shared page by this block's own copy.
    Page* Unshare(std::size_t page);
    static void Release(Page* page);

    std::array<Page*, kPageCount> pages{};
    std::bitset<kPageCount> pinned;
};
