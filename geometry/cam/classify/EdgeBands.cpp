#include "geometry/cam/classify/EdgeBands.h"

#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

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
    // Fewer, taller bands until the entries stay within their bound.
    for (;; bands = std::max<std::size_t>(1, bands / 2)) {
        height_ = span / static_cast<double>(bands);
        bands_.assign(bands, {});
        std::size_t entries = 0;
        for (geo_list_node* n = geo_list_first(edges); n; n = geo_node_next(n)) {
            const auto [first, last] = rangeOf(static_cast<const geo_edge*>(geo_node_data(n)));
            entries += last - first + 1;
        }
        if (bands == 1 || entries <= kEntriesPerEdge * count)
            break;
    }
    for (geo_list_node* n = geo_list_first(edges); n; n = geo_node_next(n)) {
        const auto* edge = static_cast<const geo_edge*>(geo_node_data(n));
        const auto [first, last] = rangeOf(edge);
        for (std::size_t i = first; i <= last; ++i)
            bands_[i].push_back(edge);
    }
}

std::size_t EdgeBands::bandOf(double y) const
{
    const double at = std::floor((y - bottom_) / height_);
    return static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(bands_.size() - 1)));
}

const std::vector<const geo_edge*>* EdgeBands::near(double y) const
{
    if (bands_.empty() || !(kCastMargin * geo_numeric_tolerance() <= margin_) || !std::isfinite(y))
        return nullptr;
    return &bands_[bandOf(y)];
}
