#pragma once
// The numbered parameters of a machine-state record, #0 to #14999. The interpreter copies its
// record before every line and into every queued command, so copies must be cheap:
// - the parameters the record reaches through its pointers, and the block words every line
//   sets, are held in the block itself (a thousand bytes, copied with it, never shared), so a
//   pointer of one record never designates another record's values;
// - all others live in pages of 512 that copies share until one side writes (copy on write),
//   behind a table of pages that is itself shared: a copy costs one reference, the first
//   write after a copy copies the table and the one page written.
// Reading through a const block never copies.
//
// Reference counts are atomic: a command's copy may be read and dropped on another thread
// while the interpreter goes on writing its own record.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

// The parameters a block holds itself, and the slot of each.
namespace HeldParameters {
// First and last of each range.
inline constexpr std::pair<int, int> kRanges[] = {
    {2028, 2036},  // tool number, offsets and compensation radius
    {2130, 2137},  // spindle, feed and rotation
    {3005, 3005},  // default units
    {4000, 4018},  // modal groups
    {4100, 4145},  // the words of the line, and the active work offset
    {5001, 5006},  // end point
    {5021, 5035},  // position and axis offsets
    {5041, 5046},  // machine position
    {5110, 5115},  // shift offsets
    {5157, 5159},  // program point
    {5201, 5206},  // common offsets
};
inline constexpr int kCount = 15000;
inline constexpr std::uint8_t kPaged = 0xFF;  // the slot of a parameter kept in a page

constexpr std::size_t Count()
{
    std::size_t count = 0;
    for (const auto& [first, last] : kRanges) count += std::size_t(last - first + 1);
    return count;
}
static_assert(Count() < kPaged);

constexpr std::array<std::uint8_t, kCount> Slots()
{
    std::array<std::uint8_t, kCount> slots{};
    slots.fill(kPaged);
    std::uint8_t slot = 0;
    for (const auto& [first, last] : kRanges)
        for (int number = first; number <= last; ++number) slots[std::size_t(number)] = slot++;
    return slots;
}
}  // namespace HeldParameters

class ParameterBlock {
public:
    static constexpr int kCount = HeldParameters::kCount;
    static constexpr int kPageSize = 512;
    static constexpr int kPageCount = (kCount + kPageSize - 1) / kPageSize;

    // Every parameter 0.0.
    ParameterBlock();
    ParameterBlock(const ParameterBlock& other);
    ParameterBlock& operator=(const ParameterBlock& other);
    ~ParameterBlock();

    static constexpr std::size_t size() { return kCount; }

    double operator[](std::size_t number) const
    {
        const int slot = kSlots[number];
        return slot != kPaged ? held[std::size_t(slot)] : table->pages[number / kPageSize]->values[number % kPageSize];
    }
    // Writable: a shared page becomes this block's own first.
    double& operator[](std::size_t number)
    {
        const int slot = kSlots[number];
        if (slot != kPaged) return held[std::size_t(slot)];
        return OwnPage(number / kPageSize)->values[number % kPageSize];
    }

    // A held parameter whose number is known when compiling: no slot lookup, no page check.
    template <int Number>
    double Held() const
    {
        static_assert(kSlots[Number] != kPaged, "the parameter is kept in a page");
        return held[kSlots[Number]];
    }

    // Count held parameters from First on, next to each other: one lookup for all of them.
    template <int First, int Count>
    double* HeldRun()
    {
        static_assert(kSlots[First] != kPaged && kSlots[First + Count - 1] == kSlots[First] + Count - 1,
                      "the parameters are not held side by side");
        return &held[kSlots[First]];
    }

    // True for a parameter the block holds itself; its address stays valid for the block's life.
    static bool IsHeld(std::size_t number) { return kSlots[number] != kPaged; }

    // True when the parameter's page is shared with another block.
    bool IsShared(std::size_t number) const;

    // Equal values, parameter by parameter.
    bool operator==(const ParameterBlock& other) const;

private:
    static constexpr std::uint8_t kPaged = HeldParameters::kPaged;
    static constexpr std::array<std::uint8_t, kCount> kSlots = HeldParameters::Slots();

    struct Page {
        Page() : values{} {}
        explicit Page(const std::array<double, kPageSize>& copied) : values(copied) {}
        std::atomic<int> references{1};
        std::array<double, kPageSize> values;
    };
    struct Table {
        std::atomic<int> references{1};
        std::array<Page*, kPageCount> pages{};
    };

    Page* OwnPage(std::size_t index)
    {
        // Acquire: every reader of the other copies has let go before this block writes in place.
        if (table->references.load(std::memory_order_acquire) != 1) UnshareTable();
        Page* page = table->pages[index];
        return page->references.load(std::memory_order_acquire) == 1 ? page : UnsharePage(index);
    }
    void UnshareTable();
    Page* UnsharePage(std::size_t index);
    static void Release(Table* table);
    static void Release(Page* page);

    Table* table;
    std::array<double, HeldParameters::Count()> held{};
};
