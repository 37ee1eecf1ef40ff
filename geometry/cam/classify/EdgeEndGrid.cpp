#include "geometry/cam/classify/EdgeEndGrid.h"

#include "geometry/cam/classify/EdgeChaining.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Cells are four times the gap wide: the ends within the gap of a point lie in the cells that
// the gap about it reaches into, one along each axis or two where it reaches across a side.
constexpr double kCellsPerGap = 0.25;
// Cells are also no narrower than the largest coordinate over 2^44, so that distances and cell
// indices keep a rounding error below 1/256 of a cell; a point farther out than that cannot
// meet any end and is clamped to a cell beyond all of them. The search reaches this many cells
// beyond the gap for that rounding.
constexpr double kCellsPerCoordinate = 0x1p44;
constexpr double kRoundingCells = 1.0 / 32;
constexpr double kCellLimit = 0x1p45;
constexpr std::uint32_t kNoItem = std::numeric_limits<std::uint32_t>::max();
// The tables' smallest size, and the multipliers that spread a key's two numbers over the
// slots (the high bits of the product, where every bit of the key counts).
constexpr std::size_t kMinSlots = 16;
constexpr std::uint64_t kHashA = 0x9E3779B97F4A7C15ull, kHashB = 0xC2B2AE3D27D4EB4Full;
constexpr int kHashShift = 32;

std::int64_t addressOf(const geo_list_node* node)
{
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(node));
}

} // namespace

void cam_chaining::nearestOfFour(const geo_point& contourEnd, const geo_point& contourStart, const geo_point& s,
                                 const geo_point& e, double& best, int& kind)
{
    const double d[4] = {geo_point_dist(&contourEnd, &s), geo_point_dist(&contourEnd, &e),
                         geo_point_dist(&contourStart, &s), geo_point_dist(&contourStart, &e)};
    const int kinds[4] = {CAM_CHAIN_APPEND, CAM_CHAIN_APPEND_REVERSED, CAM_CHAIN_PREPEND_REVERSED, CAM_CHAIN_PREPEND};
    best = d[0];
    kind = kinds[0];
    for (int k = 1; k < 4; ++k)
        if (d[k] < best) {
            best = d[k];
            kind = kinds[k];
        }
}

namespace {

bool edgeEnds(const void* data, geo_point* start, geo_point* end)
{
    const auto* edge = static_cast<const geo_edge*>(data);
    return geo_edge_start_point(edge, start) && geo_edge_end_point(edge, end);
}

} // namespace

EdgeEndGrid::EdgeEndGrid(const geo_list* edges, double gap) : EdgeEndGrid(edges, gap, edgeEnds) {}

EdgeEndGrid::EdgeEndGrid(const geo_list* items, double gap, EndsOf ends) : gap_(gap), cell_(gap / kCellsPerGap)
{
    double reach = 0;
    items_.reserve(static_cast<std::size_t>(geo_list_count(items)));
    for (geo_list_node* n = geo_list_first(items); n; n = geo_node_next(n)) {
        Item item = {n, {0, 0}, {0, 0}, false};
        if (!ends(geo_node_data(n), &item.start, &item.end))
            continue; // the nearest-end search skips it too
        for (const geo_point& p : {item.start, item.end})
            if (geo_point_is_finite(&p))
                reach = std::max({reach, std::fabs(p.x), std::fabs(p.y)});
        items_.push_back(item);
    }
    itemOf_ = slotsFor(items_.size());
    for (std::uint32_t i = 0; i < items_.size(); ++i)
        itemOf_[slotOf(itemOf_, addressOf(items_[i].node), 0)] = {addressOf(items_[i].node), 0, i};
    cell_ = std::max(cell_, reach / kCellsPerCoordinate);
    everywhere_ = !std::isfinite(cell_) || !(cell_ > 0);
    if (everywhere_)
        return;
    entries_.reserve(2 * items_.size());
    cells_ = slotsFor(2 * items_.size());
    for (std::uint32_t i = 0; i < items_.size(); ++i)
        for (const geo_point& p : {items_[i].start, items_[i].end}) {
            std::int64_t row, col;
            if (!cellOf(p, &row, &col))
                continue;
            Slot& cell = cells_[slotOf(cells_, row, col)];
            entries_.push_back({i, cell.value});
            cell = {row, col, static_cast<std::uint32_t>(entries_.size() - 1)};
        }
}

std::vector<EdgeEndGrid::Slot> EdgeEndGrid::slotsFor(std::size_t keys)
{
    std::size_t size = kMinSlots;
    while (size < 2 * keys)
        size *= 2;
    return std::vector<Slot>(size, Slot{0, 0, kNoItem});
}

std::size_t EdgeEndGrid::slotOf(const std::vector<Slot>& slots, std::int64_t a, std::int64_t b)
{
    const std::size_t mask = slots.size() - 1;
    const std::uint64_t key = static_cast<std::uint64_t>(a) * kHashA + static_cast<std::uint64_t>(b);
    std::size_t i = static_cast<std::size_t>((key * kHashB) >> kHashShift) & mask;
    // At most half the slots are taken: the probe meets a gap within them.
    for (std::size_t probes = 0; probes < slots.size() && slots[i].value != kNoItem; ++probes, i = (i + 1) & mask)
        if (slots[i].a == a && slots[i].b == b)
            break;
    return i;
}

bool EdgeEndGrid::cellOf(const geo_point& p, std::int64_t* row, std::int64_t* col) const
{
    // A non-finite point is farther than any finite gap from everything.
    if (!geo_point_is_finite(&p))
        return false;
    *row = indexOf(p.y);
    *col = indexOf(p.x);
    return true;
}

std::int64_t EdgeEndGrid::indexOf(double v) const
{
    return static_cast<std::int64_t>(std::floor(std::clamp(v / cell_, -kCellLimit, kCellLimit)));
}

void EdgeEndGrid::consider(std::uint32_t i, const geo_point& contourEnd, const geo_point& contourStart,
                           bool forwardOnly, Best& best) const
{
    const Item& item = items_[i];
    if (!item.node)
        return;
    double d;
    int kind;
    if (forwardOnly && item.backward) {
        const double append = geo_point_dist(&contourEnd, &item.end), prepend = geo_point_dist(&contourStart, &item.start);
        d = std::min(append, prepend);
        kind = append <= prepend ? CAM_CHAIN_APPEND_REVERSED : CAM_CHAIN_PREPEND_REVERSED;
    } else if (forwardOnly) {
        const double append = geo_point_dist(&contourEnd, &item.start), prepend = geo_point_dist(&contourStart, &item.end);
        d = std::min(append, prepend);
        kind = append <= prepend ? CAM_CHAIN_APPEND : CAM_CHAIN_PREPEND;
    } else {
        cam_chaining::nearestOfFour(contourEnd, contourStart, item.start, item.end, d, kind);
    }
    // The list's scan takes the first strictly nearest: the lower index on a tie.
    if (d <= gap_ && (d < best.distance || (best.item != kNoItem && d == best.distance && i < best.item)))
        best = {i, d, kind};
}

template <class Visit> void EdgeEndGrid::forEachNear(const geo_point& p, Visit visit) const
{
    if (!geo_point_is_finite(&p))
        return;
    const double reach = gap_ + kRoundingCells * cell_;
    const std::int64_t colFrom = indexOf(p.x - reach), colTo = indexOf(p.x + reach);
    for (std::int64_t r = indexOf(p.y - reach), rowTo = indexOf(p.y + reach); r <= rowTo; ++r)
        for (std::int64_t c = colFrom; c <= colTo; ++c)
            for (std::uint32_t e = cells_[slotOf(cells_, r, c)].value; e != kNoItem; e = entries_[e].next)
                visit(entries_[e].item);
}

geo_list_node* EdgeEndGrid::nearestWithinGap(const geo_point& contourEnd, const geo_point& contourStart,
                                             geo_point* edgeStart, geo_point* edgeEnd, double* distance,
                                             int* kind, bool forwardOnly) const
{
    Best best = {kNoItem, std::numeric_limits<double>::infinity(), CAM_CHAIN_APPEND};
    const auto weigh = [&](std::uint32_t i) { consider(i, contourEnd, contourStart, forwardOnly, best); };
    if (everywhere_) {
        for (std::uint32_t i = 0; i < items_.size(); ++i)
            weigh(i);
    } else {
        // The nearest is the first of the least distance however the items come.
        forEachNear(contourEnd, weigh);
        if (!haveStart_ || contourStart.x != lastStart_.x || contourStart.y != lastStart_.y) {
            startItems_.clear();
            forEachNear(contourStart, [this](std::uint32_t i) { startItems_.push_back(i); });
            lastStart_ = contourStart;
            haveStart_ = true;
        }
        for (const std::uint32_t i : startItems_)
            weigh(i);
    }
    if (best.item == kNoItem)
        return nullptr;
    const Item& item = items_[best.item];
    if (edgeStart)
        *edgeStart = item.start;
    if (edgeEnd)
        *edgeEnd = item.end;
    if (distance)
        *distance = best.distance;
    if (kind)
        *kind = best.kind;
    return item.node;
}

geo_list_node* EdgeEndGrid::nearestAlongTravel(const geo_point& contourEnd, const geo_point& contourStart,
                                               geo_point* edgeStart, geo_point* edgeEnd, double* distance,
                                               int* kind) const
{
    double nearest = 0;
    int nearestKind = CAM_CHAIN_APPEND;
    geo_list_node* found = nearestWithinGap(contourEnd, contourStart, edgeStart, edgeEnd, &nearest, &nearestKind);
    if (found) {
        const bool reversed = nearestKind == CAM_CHAIN_APPEND_REVERSED || nearestKind == CAM_CHAIN_PREPEND_REVERSED;
        double along = 0;
        int alongKind = CAM_CHAIN_APPEND;
        geo_point s, e;
        if (reversed != backward(found))
            if (geo_list_node* forward = nearestWithinGap(contourEnd, contourStart, &s, &e, &along, &alongKind, true);
                forward && along <= nearest + geo_point_tolerance()) {
                found = forward;
                nearest = along;
                nearestKind = alongKind;
                if (edgeStart)
                    *edgeStart = s;
                if (edgeEnd)
                    *edgeEnd = e;
            }
    }
    if (distance)
        *distance = nearest;
    if (kind)
        *kind = nearestKind;
    return found;
}

void EdgeEndGrid::markBackward(const std::function<bool(const void* data)>& backward)
{
    directed_ = true;
    for (Item& item : items_)
        item.backward = item.node && backward(geo_node_data(item.node));
}

bool EdgeEndGrid::backward(const geo_list_node* node) const
{
    const Slot& slot = itemOf_[slotOf(itemOf_, addressOf(node), 0)];
    return slot.value != kNoItem && items_[slot.value].backward;
}

void EdgeEndGrid::remove(const geo_list_node* node)
{
    const Slot& slot = itemOf_[slotOf(itemOf_, addressOf(node), 0)];
    if (slot.value != kNoItem)
        items_[slot.value].node = nullptr;
}
