#include "geometry/cam/classify/EdgeEndGrid.h"

#include "geometry/cam/classify/EdgeChaining.h"
#include "geometry/kernel/EdgeOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Cells are twice the gap wide: an end within the gap of a point then lies in the point's cell
// or a neighbour even after the rounding of the division.
constexpr double kCellsPerGap = 0.5;
// Cells are also no narrower than the largest coordinate over 2^44, so that cell indices keep
// a rounding error far below one cell; a point farther out than that cannot meet any end and
// is clamped to a cell beyond all of them.
constexpr double kCellsPerCoordinate = 0x1p44;
constexpr double kCellLimit = 0x1p45;
constexpr std::uint32_t kNoItem = std::numeric_limits<std::uint32_t>::max();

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
    for (geo_list_node* n = geo_list_first(items); n; n = geo_node_next(n)) {
        Item item = {n, {0, 0}, {0, 0}};
        if (!ends(geo_node_data(n), &item.start, &item.end))
            continue; // the nearest-end search skips it too
        for (const geo_point& p : {item.start, item.end})
            if (geo_point_is_finite(&p))
                reach = std::max({reach, std::fabs(p.x), std::fabs(p.y)});
        itemOf_[n] = static_cast<std::uint32_t>(items_.size());
        items_.push_back(item);
    }
    cell_ = std::max(cell_, reach / kCellsPerCoordinate);
    everywhere_ = !std::isfinite(cell_) || !(cell_ > 0);
    if (everywhere_)
        return;
    entries_.reserve(2 * items_.size());
    for (std::uint32_t i = 0; i < items_.size(); ++i)
        for (const geo_point& p : {items_[i].start, items_[i].end}) {
            Entry entry = {0, 0, i};
            if (cellOf(p, &entry.row, &entry.col))
                entries_.push_back(entry);
        }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.row != b.row ? a.row < b.row : a.col != b.col ? a.col < b.col : a.item < b.item;
    });
}

bool EdgeEndGrid::cellOf(const geo_point& p, std::int64_t* row, std::int64_t* col) const
{
    // A non-finite point is farther than any finite gap from everything.
    if (!geo_point_is_finite(&p))
        return false;
    const auto index = [this](double v) {
        return static_cast<std::int64_t>(std::floor(std::clamp(v / cell_, -kCellLimit, kCellLimit)));
    };
    *row = index(p.y);
    *col = index(p.x);
    return true;
}

void EdgeEndGrid::consider(std::uint32_t i, const geo_point& contourEnd, const geo_point& contourStart,
                           bool forwardOnly, Best& best) const
{
    const Item& item = items_[i];
    if (!item.node)
        return;
    double d;
    int kind;
    if (forwardOnly) {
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

void EdgeEndGrid::searchAround(const geo_point& p, const geo_point& contourEnd, const geo_point& contourStart,
                               bool forwardOnly, Best& best) const
{
    std::int64_t row, col;
    if (!cellOf(p, &row, &col))
        return;
    for (std::int64_t r = row - 1; r <= row + 1; ++r) {
        const Entry first = {r, col - 1, 0};
        auto it = std::lower_bound(entries_.begin(), entries_.end(), first, [](const Entry& a, const Entry& b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
        for (; it != entries_.end() && it->row == r && it->col <= col + 1; ++it)
            consider(it->item, contourEnd, contourStart, forwardOnly, best);
    }
}

geo_list_node* EdgeEndGrid::nearestWithinGap(const geo_point& contourEnd, const geo_point& contourStart,
                                             geo_point* edgeStart, geo_point* edgeEnd, double* distance,
                                             int* kind, bool forwardOnly) const
{
    Best best = {kNoItem, std::numeric_limits<double>::infinity(), CAM_CHAIN_APPEND};
    if (everywhere_) {
        for (std::uint32_t i = 0; i < items_.size(); ++i)
            consider(i, contourEnd, contourStart, forwardOnly, best);
    } else {
        searchAround(contourEnd, contourEnd, contourStart, forwardOnly, best);
        searchAround(contourStart, contourEnd, contourStart, forwardOnly, best);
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

void EdgeEndGrid::remove(const geo_list_node* node)
{
    const auto found = itemOf_.find(node);
    if (found == itemOf_.end())
        return;
    items_[found->second].node = nullptr;
    itemOf_.erase(found);
}
