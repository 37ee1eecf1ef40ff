#include "geometry/cam/boolean/Boolean.h"

#include "geometry/cam/boolean/BoolContext.h"
#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/classify/EdgeLists.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Gap, in numeric tolerances, within which the chosen pieces chain.
constexpr double kChainGap = 10;

struct RegionFree {
    void operator()(cam_region* r) const { cam_region_free(r); }
};
struct ContextFree {
    void operator()(cam_bool_context* c) const { cam_bool_context_free(c); }
};
using RegionCopy = std::unique_ptr<cam_region, RegionFree>;
using ContextPtr = std::unique_ptr<cam_bool_context, ContextFree>;

// The piece lists that make the operation's result, and whether the result travels a list's
// pieces against their source uses: b's pieces inside a bound a difference the other way round.
struct Chosen {
    geo_list* lists[3];
    bool reversed[3];
};

Chosen chosenFor(cam_bool_op op, const cam_bool_context& a, const cam_bool_context& b)
{
    switch (op) {
    case CAM_BOOL_UNION:
        return {{a.outside, b.outside, a.same}, {false, false, false}};
    case CAM_BOOL_SUBTRACT:
        return {{a.outside, b.inside, a.opposite}, {false, true, false}};
    case CAM_BOOL_INTERSECT:
        break;
    }
    return {{a.inside, b.inside, a.same}, {false, false, false}};
}

// Takes the edges out of the chosen pieces, chains them into regions appended to out, each
// contour along the way the result travels its pieces (where more than two of them meet at a
// point, a contour that goes on against travel would take in the far side of an outline), and
// hands the flags of each piece's source use to the use that holds its edge.
void assemble(const Chosen& chosen, geo_list* out)
{
    geo_list* edges = geo_list_new();
    geo_list* taken = geo_list_new();
    if (!edges || !taken) {
        geo_list_delete(edges);
        geo_list_delete(taken);
        return;
    }
    // The flags by the edge that carries them, sorted by its address.
    std::vector<std::pair<const geo_edge*, std::uint32_t>> flagsOf;
    const auto byEdge = [](const std::pair<const geo_edge*, std::uint32_t>& f, const geo_edge* edge) {
        return std::less<const geo_edge*>()(f.first, edge);
    };
    // The edges travelled against their own direction, those a piece's edge is taken apart into
    // (a full circle's halves) with it.
    std::vector<const geo_edge*> backward;
    for (int i = 0; i < 3; ++i)
        for (geo_list_node* n = geo_list_first(chosen.lists[i]); n; n = geo_node_next(n)) {
            auto* piece = dataOf<cam_bool_piece>(n);
            if (!piece->edge || !geo_list_append(taken, piece->edge))
                continue;
            flagsOf.emplace_back(piece->key, piece->source_use->flags);
            cam_bool_piece_take_edge(piece);
            cam_edges_explode(taken);
            if ((piece->source_use->direction < 0) != chosen.reversed[i])
                for (geo_list_node* e = geo_list_first(taken); e; e = geo_node_next(e))
                    backward.push_back(dataOf<geo_edge>(e));
            geo_list_splice(edges, taken);
        }
    std::sort(flagsOf.begin(), flagsOf.end(),
              [&](const auto& f, const auto& g) { return byEdge(f, g.first); });
    std::sort(backward.begin(), backward.end(), std::less<const geo_edge*>());
    cam_regions_from_edges(edges, nullptr, kChainGap * geo_numeric_tolerance(), out, [&backward](const geo_edge* edge) {
        return std::binary_search(backward.begin(), backward.end(), edge, std::less<const geo_edge*>());
    });
    geo_list_delete_with(edges, geo_edge_free);
    geo_list_delete(taken);
    for (geo_list_node* r = geo_list_first(out); r; r = geo_node_next(r))
        for (geo_list_node* c = geo_list_first(dataOf<cam_region>(r)->contours); c; c = geo_node_next(c))
            for (geo_list_node* u = geo_list_first(dataOf<cam_contour>(c)->uses); u; u = geo_node_next(u)) {
                auto* use = dataOf<cam_edge_use>(u);
                const auto found = std::lower_bound(flagsOf.begin(), flagsOf.end(), use->edge, byEdge);
                if (found != flagsOf.end() && found->first == use->edge)
                    use->flags = found->second;
            }
}

int useCount(const cam_region* region)
{
    int count = 0;
    for (geo_list_node* c = geo_list_first(region->contours); c; c = geo_node_next(c))
        count += geo_list_count(dataOf<cam_contour>(c)->uses);
    return count;
}

bool fewerUses(void* a, void* b)
{
    return useCount(static_cast<cam_region*>(a)) <= useCount(static_cast<cam_region*>(b));
}

bool outerBoxesOverlap(const cam_region* a, const cam_region* b)
{
    const cam_contour* oa = cam_region_outer(a);
    const cam_contour* ob = cam_region_outer(b);
    return oa && ob && geo_bbox_overlap(&oa->box, &ob->box);
}

// Unites the list's first region with the first other one it merges with: both leave the list
// and the merged region goes to its front. Regions beyond the first of a union that falls
// apart go to out. False when the first region merges with none.
bool mergeFirst(geo_list* regions, geo_list* out)
{
    geo_list_node* first = geo_list_first(regions);
    auto* r = dataOf<cam_region>(first);
    for (geo_list_node* n = geo_node_next(first); n; n = geo_node_next(n)) {
        auto* other = dataOf<cam_region>(n);
        if (!outerBoxesOverlap(r, other))
            continue;
        geo_list* united = cam_region_union(r, other, nullptr);
        const int count = geo_list_count(united);
        if (count == 0 || count == 2) {
            geo_list_delete_with(united, cam_region_free);
            continue;
        }
        geo_list_remove(regions, n);
        geo_list_remove_first(regions);
        cam_region_free(r);
        cam_region_free(other);
        geo_list_push(regions, geo_list_first_data(united), 1);
        geo_list_remove_first(united);
        geo_list_splice(out, united);
        geo_list_delete(united);
        return true;
    }
    return false;
}

} // namespace

geo_list* cam_region_boolean(const cam_region* a, const cam_region* b, cam_bool_op op, geo_list* out)
{
    const bool made = !out;
    if (!out)
        out = geo_list_new();
    if (!out || !a || !b)
        return out;
    RegionCopy ca(cam_region_copy(a)), cb(cam_region_copy(b));
    // The copies' boxes are fresh.
    if ((ca && !cam_region_resolved(ca.get(), 0)) || (cb && !cam_region_resolved(cb.get(), 0))) {
        if (made)
            geo_list_delete(out);
        return nullptr;
    }
    ContextPtr ctxA(ca ? cam_bool_context_new(ca.get()) : nullptr);
    ContextPtr ctxB(cb ? cam_bool_context_new(cb.get()) : nullptr);
    if (!ctxA || !ctxB)
        return out;
    // Regions apart are neither snapped nor cut onto each other, and every piece lies outside:
    // a difference then takes nothing of b, which is not split.
    const bool apart = cam_bool_apart(ca.get(), cb.get());
    cam_bool_split(ctxA.get(), apart && op == CAM_BOOL_SUBTRACT ? nullptr : ctxB.get(), apart);
    if (apart)
        cam_bool_file_apart(ctxA.get(), ctxB.get());
    else
        cam_bool_classify_pieces(ctxA.get(), ctxB.get());
    assemble(chosenFor(op, *ctxA, *ctxB), out);
    return out;
}

geo_list* cam_region_union(const cam_region* a, const cam_region* b, geo_list* out)
{
    return cam_region_boolean(a, b, CAM_BOOL_UNION, out);
}

geo_list* cam_region_subtract(const cam_region* a, const cam_region* b, geo_list* out)
{
    return cam_region_boolean(a, b, CAM_BOOL_SUBTRACT, out);
}

geo_list* cam_region_intersect(const cam_region* a, const cam_region* b, geo_list* out)
{
    return cam_region_boolean(a, b, CAM_BOOL_INTERSECT, out);
}

geo_list* cam_regions_union_all(geo_list* regions, geo_list* out)
{
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n))
        if (!cam_region_resolved(dataOf<cam_region>(n), 0))
            return nullptr;
    if (!out)
        out = geo_list_new();
    if (!out || !regions)
        return out;
    // Every round either merges two regions into one or moves one to out, so the rounds are
    // bounded by twice the number of regions.
    while (geo_list_count(regions) > 1) {
        geo_list_sort(regions, fewerUses);
        if (mergeFirst(regions, out))
            continue;
        geo_list_append(out, geo_list_first_data(regions));
        geo_list_remove_first(regions);
    }
    if (geo_list_count(regions)) {
        geo_list_append(out, geo_list_first_data(regions));
        geo_list_clear(regions);
    }
    return out;
}
