#include "geometry/cam/pocket/IslandCopies.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/kernel/Edge.h"
#include "geometry/kernel/Point.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace {

// A use's ends and, but for a line, its middle, the ends in a fixed order: a copy's are the
// same bit for bit, whichever way it runs.
using UseKey = std::array<double, 6>;

bool keyOf(const cam_edge_use* u, UseKey* key)
{
    geo_point a, b, m;
    if (!cam_edge_use_start_point(u, &a) || !cam_edge_use_end_point(u, &b))
        return false;
    if (std::tie(b.x, b.y) < std::tie(a.x, a.y))
        std::swap(a, b);
    if (u->edge->type == GEO_EDGE_LINE)
        m = a;
    else if (!cam_edge_use_mid_point(u, &m))
        return false;
    *key = {a.x, a.y, b.x, b.y, m.x, m.y};
    return true;
}

// From the coordinates' bits, -0 taken as 0 as the keys' equality takes it: std::hash<double>
// hashed each coordinate's bytes, a fifth of finding the copies.
struct UseKeyHash {
    size_t operator()(const UseKey& key) const
    {
        constexpr std::uint64_t kPrime = 1099511628211u;
        std::uint64_t h = 0;
        for (double v : key)
            h = (h ^ std::bit_cast<std::uint64_t>(v + 0.0)) * kPrime;
        return static_cast<size_t>(h ^ (h >> 32));
    }
};

bool boxesApart(const geo_bbox& a, const geo_bbox& b, double gap)
{
    const double dx = std::max({0.0, a.xmin - b.xmax, b.xmin - a.xmax});
    const double dy = std::max({0.0, a.ymin - b.ymax, b.ymin - a.ymax});
    return dx * dx + dy * dy > gap * gap;
}

// Whether p lies in the rectangle about the segment from a to b reaching tol / 2 beyond it on
// every side: within tol of the segment.
bool besideSegment(const geo_point& a, const geo_point& b, const geo_point& p, double tol)
{
    const double length = geo_point_dist(&a, &b);
    double t, s;
    geo_point_segment_coords(&a, &b, &p, &t, &s);
    const double reach = tol / 2;
    return length > reach && t * length >= -reach && (t - 1) * length <= reach && std::fabs(s) * length <= reach;
}

// Whether the segment from a to b meets the box (slab clipping).
bool segmentMeetsBox(const geo_point& a, const geo_point& b, const geo_bbox& box)
{
    double t0 = 0, t1 = 1;
    const double from[2] = {a.x, a.y}, step[2] = {b.x - a.x, b.y - a.y};
    const double lo[2] = {box.xmin, box.ymin}, hi[2] = {box.xmax, box.ymax};
    for (int k = 0; k < 2; ++k) {
        if (step[k] == 0) {
            if (from[k] < lo[k] || from[k] > hi[k])
                return false;
            continue;
        }
        double e0 = (lo[k] - from[k]) / step[k], e1 = (hi[k] - from[k]) / step[k];
        if (e0 > e1)
            std::swap(e0, e1);
        t0 = std::max(t0, e0);
        t1 = std::min(t1, e1);
        if (t0 > t1)
            return false;
    }
    return true;
}

geo_bbox inflated(geo_bbox box, double by)
{
    return {box.xmin - by, box.ymin - by, box.xmax + by, box.ymax + by};
}

// Whether every point of the use lies beside the segment (besideSegment, a convex set): a
// line's ends, any other curve's box corners (a box holds its curve).
bool useBesideSegment(const cam_edge_use* use, const geo_point& a, const geo_point& b, double tol)
{
    geo_point p, q;
    if (use->edge->type == GEO_EDGE_LINE)
        return cam_edge_use_start_point(use, &p) && cam_edge_use_end_point(use, &q) &&
               besideSegment(a, b, p, tol) && besideSegment(a, b, q, tol);
    const geo_bbox& box = use->edge->box;
    for (const geo_point& c : {geo_point{box.xmin, box.ymin}, geo_point{box.xmax, box.ymin},
                               geo_point{box.xmin, box.ymax}, geo_point{box.xmax, box.ymax}})
        if (!besideSegment(a, b, c, tol))
            return false;
    return true;
}

// A run of copied uses k..l of one island replaced by the line from the start of k to the end of l.
struct Chord {
    int island, k, l;
    geo_point a, b;
    int found = 0; // how many runs of next's uses copy it
};

// Boxes sorted by their left sides, for those that may come within a gap of a box.
class BoxesByX {
public:
    void add(const geo_bbox& box, int index)
    {
        entries_.push_back({box.xmin, index});
        widest_ = std::max(widest_, box.xmax - box.xmin);
    }
    void sort()
    {
        std::sort(entries_.begin(), entries_.end(), [](const Entry& p, const Entry& q) { return p.xmin < q.xmin; });
    }
    // Visits the index of every box whose x range comes within gap of the box's, until visit
    // answers false; false then.
    template <class Visit> bool all(const geo_bbox& box, double gap, Visit visit) const
    {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), box.xmin - gap - widest_,
                                   [](const Entry& e, double x) { return e.xmin < x; });
        for (; it != entries_.end() && it->xmin <= box.xmax + gap; ++it)
            if (!visit(it->index))
                return false;
        return true;
    }

private:
    struct Entry {
        double xmin;
        int index;
    };
    std::vector<Entry> entries_;
    double widest_ = 0;
};

// The outlines that are not copied island uses (next's own stretches, the islands' stretches
// no region copies): each line as its segment, any other use as its box.
struct OtherOutline {
    geo_bbox box;
    bool line;
    geo_point a, b;
};

std::vector<OtherOutline> otherOutlines(const cam_island_copies& copies, const geo_list* next)
{
    std::vector<OtherOutline> others;
    const auto add = [&](const cam_edge_use* use) {
        OtherOutline o{use->edge->box, use->edge->type == GEO_EDGE_LINE, {}, {}};
        if (!o.line || (cam_edge_use_start_point(use, &o.a) && cam_edge_use_end_point(use, &o.b)))
            others.push_back(o);
        else
            others.push_back({use->edge->box, false, {}, {}});
    };
    for (geo_list_node* rn = geo_list_first(next); rn; rn = geo_node_next(rn))
        for (geo_list_node* cn = geo_list_first(dataOf<cam_region>(rn)->contours); cn; cn = geo_node_next(cn))
            for (geo_list_node* n = geo_list_first(dataOf<cam_contour>(cn)->uses); n; n = geo_node_next(n))
                if (!copies.copies.count(dataOf<cam_edge_use>(n)))
                    add(dataOf<cam_edge_use>(n));
    for (size_t i = 0; i < copies.uses.size(); ++i)
        for (size_t j = 0; j < copies.uses[i].size(); ++j)
            if (!copies.copied[i][j])
                add(copies.uses[i][j]);
    return others;
}

// Whether the outline keeps farther than gap from every point of the box: a segment keeps as
// far from a box as from its nearest corner, unless an end of it is nearer or it meets the box.
bool keepsOff(const OtherOutline& o, const geo_bbox& box, double gap)
{
    if (boxesApart(o.box, box, gap))
        return true;
    if (!o.line || segmentMeetsBox(o.a, o.b, box))
        return false;
    const double g2 = gap * gap;
    const auto off = [&](const geo_point& p) {
        const double dx = std::max({0.0, box.xmin - p.x, p.x - box.xmax});
        const double dy = std::max({0.0, box.ymin - p.y, p.y - box.ymax});
        return dx * dx + dy * dy > g2;
    };
    if (!off(o.a) || !off(o.b))
        return false;
    for (const geo_point& c : {geo_point{box.xmin, box.ymin}, geo_point{box.xmax, box.ymin},
                               geo_point{box.xmin, box.ymax}, geo_point{box.xmax, box.ymax}}) {
        geo_point foot;
        const double t = geo_point_project_segment(&o.a, &o.b, &c, &foot);
        if (t > 0 && t < 1 && geo_point_dist(&foot, &c) <= gap)
            return false;
    }
    return true;
}

// The longest run is tried first at this many uses, then at half as many down to the fewest.
constexpr int kMostChordUses = 64, kFewestChordUses = 3;
constexpr double kRightAngle = 1.5707963267948966;

// Outlines whose box is wider or taller than this many gaps are weighed against every use; the
// others only against the uses near them.
constexpr double kWideOutline = 8;

// Whether each island use keeps off every other outline by more than gap (a copied use only).
std::vector<std::vector<char>> usesKeepingOff(const cam_island_copies& copies, const std::vector<OtherOutline>& others,
                                              double gap)
{
    BoxesByX narrow;
    std::vector<const OtherOutline*> wide;
    for (size_t o = 0; o < others.size(); ++o) {
        const geo_bbox& box = others[o].box;
        if (std::max(box.xmax - box.xmin, box.ymax - box.ymin) > kWideOutline * gap)
            wide.push_back(&others[o]);
        else
            narrow.add(box, static_cast<int>(o));
    }
    narrow.sort();
    std::vector<std::vector<char>> off;
    for (size_t i = 0; i < copies.uses.size(); ++i) {
        off.emplace_back(copies.uses[i].size(), 0);
        for (size_t j = 0; j < copies.uses[i].size(); ++j) {
            const geo_bbox& box = copies.uses[i][j]->edge->box;
            off[i][j] = copies.copied[i][j] &&
                        std::all_of(wide.begin(), wide.end(), [&](const OtherOutline* o) { return keepsOff(*o, box, gap); }) &&
                        narrow.all(box, gap, [&](int o) { return keepsOff(others[o], box, gap); });
        }
    }
    return off;
}

std::vector<Chord> chordsOf(const cam_island_copies& copies, const geo_list* next, double radius, double tol)
{
    const std::vector<std::vector<char>> keepOff = usesKeepingOff(copies, otherOutlines(copies, next), radius + 3 * tol);
    BoxesByX usesByX;
    // The island uses by one index: the island's first index plus the use's.
    std::vector<int> firstOf = {0};
    for (size_t i = 0; i < copies.uses.size(); ++i) {
        for (size_t j = 0; j < copies.uses[i].size(); ++j)
            usesByX.add(copies.uses[i][j]->edge->box, firstOf.back() + static_cast<int>(j));
        firstOf.push_back(firstOf.back() + static_cast<int>(copies.uses[i].size()));
    }
    usesByX.sort();
    std::vector<Chord> chords;
    for (int i = 0; i < static_cast<int>(copies.uses.size()); ++i) {
        const auto& uses = copies.uses[i];
        const int count = static_cast<int>(uses.size());
        // How many uses from j on (step -1 before the chord, +1 after it) lie within twice tol
        // along the contour, all running on along the chord: they meet it at its end and
        // nowhere else. -1 when one turns back.
        const auto runningOn = [&](int j, int step, const geo_point& a, const geo_point& b) {
            const geo_point along = {b.x - a.x, b.y - a.y};
            double length = 0;
            int n = 0;
            for (; length < 2 * tol && n < count; ++n, j += step) {
                const cam_edge_use* use = uses[((j % count) + count) % count];
                geo_point s, e;
                double sweep = 0;
                if ((use->edge->type != GEO_EDGE_LINE &&
                     (use->edge->type != GEO_EDGE_ARC || !geo_edge_arc_sweep(use->edge, &sweep) ||
                      std::fabs(sweep) >= kRightAngle)) ||
                    !cam_edge_use_start_tangent(use, &s) || !cam_edge_use_end_tangent(use, &e) ||
                    geo_vec_dot(&s, &along) <= 0 || geo_vec_dot(&e, &along) <= 0)
                    return -1;
                length += cam_edge_use_length(use, nullptr, nullptr);
            }
            return n;
        };
        // Whether the line over k..l lies beside each use (each of which keeps off the other
        // outlines by more than the radius and 3 tol), and no other island use but those
        // running on from its ends comes within tol of it.
        const auto fits = [&](int k, int l, geo_point* a, geo_point* b) {
            if (!cam_edge_use_start_point(uses[k], a) || !cam_edge_use_end_point(uses[l], b))
                return false;
            const int before = runningOn(k - 1, -1, *a, *b), after = runningOn(l + 1, 1, *a, *b);
            if (before < 0 || after < 0 || before + after + l - k + 1 > count)
                return false;
            geo_bbox run = uses[k]->edge->box;
            for (int j = k; j <= l; ++j) {
                if (!useBesideSegment(uses[j], *a, *b, tol))
                    return false;
                const geo_bbox& box = uses[j]->edge->box;
                run = {std::min(run.xmin, box.xmin), std::min(run.ymin, box.ymin), std::max(run.xmax, box.xmax),
                       std::max(run.ymax, box.ymax)};
            }
            return usesByX.all(run, tol, [&](int index) {
                const int island = static_cast<int>(std::upper_bound(firstOf.begin(), firstOf.end(), index) - firstOf.begin()) - 1;
                const int j = index - firstOf[island];
                const bool beside = island == i && (j - (k - before) + count) % count <= l + after - (k - before);
                return beside || !segmentMeetsBox(*a, *b, inflated(copies.uses[island][j]->edge->box, tol));
            });
        };
        for (int k = 0; k < count;) {
            int end = k;
            while (end < count && keepOff[i][end] && end - k < kMostChordUses)
                ++end;
            // The longest run that fits, found by halving and then bisecting.
            Chord best{i, k, -1, {}, {}};
            const auto tryUses = [&](int n) {
                Chord chord{i, k, k + n - 1, {}, {}};
                const bool ok = fits(k, chord.l, &chord.a, &chord.b);
                if (ok && chord.l > best.l)
                    best = chord;
                return ok;
            };
            int fail = end - k + 1, n = end - k;
            while (n >= kFewestChordUses && !tryUses(n))
                fail = n, n /= 2;
            while (n >= kFewestChordUses && fail - n > 1) {
                const int mid = (n + fail) / 2;
                (tryUses(mid) ? n : fail) = mid;
            }
            if (best.l >= 0)
                chords.push_back(best);
            k = best.l >= 0 ? best.l + 1 : k + 1;
        }
    }
    return chords;
}

// Where each chord's run lies in the contours of next: the node of the first copy of the run
// in the contour's order, keyed by contour; a chord whose run is not copied once, whole and in
// order, is dropped.
struct ChordPlace {
    const cam_contour* contour;
    int position; // of the first use of the run in the contour
    size_t chord;
    bool reversed;
};

std::vector<ChordPlace> placeChords(const cam_island_copies& copies, const geo_list* next, std::vector<Chord>& chords)
{
    std::unordered_map<long, size_t> byStart; // (island, first or last index) -> chord
    const auto key = [](int island, int index) { return (static_cast<long>(island) << 32) | index; };
    for (size_t c = 0; c < chords.size(); ++c) {
        byStart[key(chords[c].island, chords[c].k)] = c;
        byStart[key(chords[c].island, chords[c].l)] = c;
    }
    std::vector<ChordPlace> places;
    for (geo_list_node* rn = geo_list_first(next); rn; rn = geo_node_next(rn))
        for (geo_list_node* cn = geo_list_first(dataOf<cam_region>(rn)->contours); cn; cn = geo_node_next(cn)) {
            const auto uses = dataFrom<cam_edge_use>(geo_list_first(dataOf<cam_contour>(cn)->uses));
            const int count = static_cast<int>(uses.size());
            for (int p = 0; p < count; ++p) {
                const auto copy = copies.copies.find(uses[p]);
                const auto at = copy == copies.copies.end() ? byStart.end()
                                                            : byStart.find(key(copy->second.first, copy->second.second));
                if (at == byStart.end())
                    continue;
                Chord& chord = chords[at->second];
                const bool reversed = copy->second.second == chord.l && chord.l != chord.k;
                const int n = chord.l - chord.k + 1;
                bool whole = p + n <= count;
                for (int q = 0; q < n && whole; ++q) {
                    const auto it = copies.copies.find(uses[p + q]);
                    whole = it != copies.copies.end() && it->second.first == chord.island &&
                            it->second.second == (reversed ? chord.l - q : chord.k + q);
                }
                if (whole) {
                    ++chord.found;
                    places.push_back({dataOf<cam_contour>(cn), p, at->second, reversed});
                    p += n - 1;
                }
            }
        }
    return places;
}

// Replaces the n uses of the contour from the position on by one line from a to b, which knows
// nothing of its joints yet, as a new use.
bool replaceRun(cam_contour* contour, int position, int n, const geo_point& a, const geo_point& b)
{
    geo_list_node* node = geo_list_first(contour->uses);
    for (int p = 0; p < position && node; ++p)
        node = geo_node_next(node);
    if (!node)
        return false;
    auto* use = dataOf<cam_edge_use>(node);
    geo_edge* line = geo_edge_new_line(&a, &b);
    if (!line)
        return false;
    for (int q = 1; q < n; ++q) {
        geo_list_node* after = geo_node_next(node);
        auto* gone = dataOf<cam_edge_use>(after);
        geo_list_remove(contour->uses, after);
        cam_edge_use_free(gone);
    }
    geo_edge_free(use->edge);
    use->edge = line;
    use->direction = 1;
    use->source = nullptr;
    use->corner = CAM_CORNER_UNKNOWN;
    use->corner_values[0] = use->corner_values[1] = 0;
    return true;
}

} // namespace

bool cam_island_copies_find(const cam_region* r, const geo_list* next, cam_island_copies* out)
{
    std::unordered_map<UseKey, std::pair<int, int>, UseKeyHash> at;
    size_t uses = 0;
    for (geo_list_node* c = geo_list_second(r->contours); c; c = geo_node_next(c))
        uses += geo_list_count(dataOf<cam_contour>(c)->uses);
    at.reserve(uses);
    size_t i = 0;
    for (geo_list_node* c = geo_list_second(r->contours); c; c = geo_node_next(c), ++i) {
        out->islands.push_back(dataOf<cam_contour>(c));
        out->uses.emplace_back();
        for (geo_list_node* n = geo_list_first(dataOf<cam_contour>(c)->uses); n; n = geo_node_next(n)) {
            UseKey key;
            out->uses[i].push_back(dataOf<cam_edge_use>(n));
            if (keyOf(out->uses[i].back(), &key))
                at.emplace(key, std::pair<int, int>(static_cast<int>(i), static_cast<int>(out->uses[i].size() - 1)));
        }
        out->copied.emplace_back(out->uses[i].size(), 0);
    }
    for (geo_list_node* rn = geo_list_first(next); rn; rn = geo_node_next(rn))
        for (geo_list_node* cn = geo_list_first(dataOf<cam_region>(rn)->contours); cn; cn = geo_node_next(cn))
            for (geo_list_node* n = geo_list_first(dataOf<cam_contour>(cn)->uses); n; n = geo_node_next(n)) {
                const auto* v = dataOf<cam_edge_use>(n);
                UseKey key;
                const auto it = keyOf(v, &key) ? at.find(key) : at.end();
                if (it == at.end() || v->edge->type != out->uses[it->second.first][it->second.second]->edge->type)
                    continue;
                out->copied[it->second.first][it->second.second] = 1;
                out->copies.emplace(v, it->second);
            }
    return true;
}

bool cam_island_uncopied_runs(const cam_island_copies& copies, int island, std::vector<cam_contour*>& runs)
{
    const auto& uses = copies.uses[island];
    const auto& copied = copies.copied[island];
    const size_t count = uses.size();
    size_t first = 0;
    while (first < count && !copied[first])
        ++first;
    if (first == count) {
        runs.push_back(nullptr);
        return true;
    }
    // Each run starts after a copied use, going round the island's start.
    for (size_t k = 1; k <= count; ++k) {
        const size_t i = (first + k) % count;
        if (copied[i] || !copied[(i + count - 1) % count])
            continue;
        cam_contour_copier copier(copies.islands[island], false);
        for (size_t j = i; !copied[j]; j = (j + 1) % count)
            copier.add(uses[j]);
        cam_contour* run = copier.finish();
        if (!run)
            return false;
        runs.push_back(run);
    }
    return true;
}

bool cam_rest_operands_shortened(const cam_island_copies& copies, const cam_region* r, const geo_list* next,
                                 double radius, cam_region** r_out, geo_list* next_out, bool* shortened)
{
    *shortened = false;
    *r_out = nullptr;
    std::vector<Chord> chords = chordsOf(copies, next, radius, radius / 8);
    std::vector<ChordPlace> places = placeChords(copies, next, chords);
    std::erase_if(places, [&](const ChordPlace& p) { return chords[p.chord].found != 1; });
    if (places.empty())
        return true;
    // From the back of each contour, so that the positions before stay where they were.
    std::sort(places.begin(), places.end(),
              [](const ChordPlace& p, const ChordPlace& q) { return std::tie(p.contour, p.position) > std::tie(q.contour, q.position); });
    cam_region* shortR = cam_region_copy(r);
    if (!shortR)
        return false;
    std::vector<cam_contour*> islands;
    for (geo_list_node* c = geo_list_second(shortR->contours); c; c = geo_node_next(c))
        islands.push_back(dataOf<cam_contour>(c));
    std::vector<const Chord*> byIsland;
    for (const ChordPlace& p : places)
        byIsland.push_back(&chords[p.chord]);
    std::sort(byIsland.begin(), byIsland.end(),
              [](const Chord* p, const Chord* q) { return std::tie(p->island, p->k) > std::tie(q->island, q->k); });
    bool ok = true;
    for (const Chord* c : byIsland)
        ok = ok && replaceRun(islands[c->island], c->k, c->l - c->k + 1, c->a, c->b);
    for (cam_contour* island : islands)
        cam_contour_update_bbox(island);
    for (geo_list_node* rn = geo_list_first(next); rn && ok; rn = geo_node_next(rn)) {
        const cam_region* region = dataOf<cam_region>(rn);
        cam_region* copy = cam_region_copy(region);
        if (!copy || !geo_list_append(next_out, copy)) {
            cam_region_free(copy);
            ok = false;
            break;
        }
        geo_list_node* cc = geo_list_first(copy->contours);
        for (geo_list_node* cn = geo_list_first(region->contours); cn && cc; cn = geo_node_next(cn), cc = geo_node_next(cc)) {
            for (const ChordPlace& p : places)
                if (p.contour == dataOf<cam_contour>(cn)) {
                    const Chord& c = chords[p.chord];
                    ok = ok && replaceRun(dataOf<cam_contour>(cc), p.position, c.l - c.k + 1, p.reversed ? c.b : c.a,
                                          p.reversed ? c.a : c.b);
                }
            cam_contour_update_bbox(dataOf<cam_contour>(cc));
        }
    }
    if (!ok) {
        cam_region_free(shortR);
        return false;
    }
    *r_out = shortR;
    *shortened = true;
    return true;
}
