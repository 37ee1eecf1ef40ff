#include "geometry/cam/classify/EdgeBands.h"

#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// About this many edges a band, and no more entries over all bands than this many an edge (a
// list of tall edges gets fewer bands).
constexpr std::size_t kEdgesPerBand = 2;
constexpr std::size_t kEntriesPerEdge = 8;
// Ulps of the largest height by which the bands widen each edge beyond the margin, so that the
// rounding of the ray's own box test never reaches an edge outside the point's band.
constexpr double kRoundingUlps = 4;

} // namespace

EdgeBands::EdgeBands(const geo_list* edges) : EdgeBands(edges, kCastMargin * geo_numeric_tolerance()) {}

EdgeBands::EdgeBands(const geo_list* edges, double margin) : edges_(edges), margin_(margin)
{
    double low = std::numeric_limits<double>::infinity(), high = -low, reach = 0;
    std::size_t count = 0;
    for (geo_list_node* n = geo_list_first(edges); n; n = geo_node_next(n), ++count) {
        const geo_bbox& b = static_cast<const geo_edge*>(geo_node_data(n))->box;
        // An edge of no known height is met by every ray: no bands.
        if (!std::isfinite(b.ymin) || !std::isfinite(b.ymax) || !(margin >= 0))
            return;
        low = std::min(low, b.ymin);
        high = std::max(high, b.ymax);
        reach = std::max({reach, std::fabs(b.ymin), std::fabs(b.ymax)});
    }
    const double widen = 2 * margin + kRoundingUlps * reach * DBL_EPSILON;
    bottom_ = low - widen;
    std::size_t bands = std::max<std::size_t>(1, count / kEdgesPerBand);
    const double span = high + widen - bottom_;
    if (!count || !std::isfinite(span) || !(span > 0))
        return;
    const auto rangeOf = [&](const geo_edge* e) {
        return std::pair{bandOf(e->box.ymin - widen), bandOf(e->box.ymax + widen)};
    };
    // Fewer, taller bands until the entries stay within their bound; the bands each edge spans
    // in the last try are kept for the filling.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    ranges.reserve(count);
    std::size_t entries = 0;
    for (;; bands = std::max<std::size_t>(1, bands / 2)) {
        height_ = span / static_cast<double>(bands);
        starts_.assign(bands + 1, 0);
        ranges.clear();
        entries = 0;
        for (geo_list_node* n = geo_list_first(edges); n; n = geo_node_next(n)) {
            ranges.push_back(rangeOf(static_cast<const geo_edge*>(geo_node_data(n))));
            entries += ranges.back().second - ranges.back().first + 1;
        }
        if (bands == 1 || entries <= kEntriesPerEdge * count)
            break;
    }
    // Each band's count, summed into where each band starts; the edges then fill the bands in
    // list order.
    for (const auto& [first, last] : ranges)
        for (std::size_t i = first; i <= last; ++i)
            ++starts_[i + 1];
    for (std::size_t i = 1; i <= bands; ++i)
        starts_[i] += starts_[i - 1];
    entries_.resize(entries);
    std::vector<std::size_t> fill(starts_.begin(), starts_.end() - 1);
    std::size_t k = 0;
    for (geo_list_node* n = geo_list_first(edges); n; n = geo_node_next(n), ++k)
        for (std::size_t i = ranges[k].first; i <= ranges[k].second; ++i)
            entries_[fill[i]++] = static_cast<const geo_edge*>(geo_node_data(n));
}

std::size_t EdgeBands::bandOf(double y) const
{
    const double at = std::floor((y - bottom_) / height_);
    return static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(starts_.size() - 2)));
}

std::optional<EdgeBands::Band> EdgeBands::near(double y) const
{
    if (starts_.empty() || !(kCastMargin * geo_numeric_tolerance() <= margin_) || !std::isfinite(y))
        return std::nullopt;
    const std::size_t band = bandOf(y);
    return Band(entries_.data() + starts_[band], entries_.data() + starts_[band + 1]);
}
