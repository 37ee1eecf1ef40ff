/*
 * Manages spline records and does the B-spline arithmetic on them: evaluation by de Boor's scheme,
 * cutting by knot insertion, and a walk that hands out Bezier pieces. Points are stored as (x w, y
 * w, w), with count + order knots. Most cutting rests on geo_span_insert_knot, applied to a window
 * of k points until an end knot is repeated often enough. geo_spline_walk checks the record, finds
 * the spans of both parameters, turns each span of usable length into a Bezier piece, trims it and
 * calls the visitor. Records own their arrays, while the numeric routines work on plain arrays of
 * the caller.
 */
#include "geometry/kernel/Spline.h"

#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Sizes.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

bool validOrder(int k) { return k >= 1 && k <= GEO_MAX_BEZIER_ORDER; }
bool validDimension(int d) { return d >= 1 && d <= GEO_MAX_DIMENSION; }

// The factor of a de Boor step between two knots; the middle when they coincide.
double blend(double hi, double lo, double t)
{
    // Knots 2 and 4 with t = 2.5 give 0.75, the share of the first point. The guard avoids a
    // division by zero at repeated knots.
    const double span = hi - lo;
    return std::fabs(span) <= geo_numeric_tolerance() ? 0.5 : (hi - t) / span;
}

// out_j = b p_j + (1 - b) p_{j+1} over d coordinates.
void mix(const double* p, const double* q, double b, int d, double* out)
{
    for (int c = 0; c < d; ++c)
        out[c] = b * p[c] + (1 - b) * q[c];
}

// Raises the multiplicity of the window's knot at position `at` to k-1 by repeated insertion,
// keeping the k points of the span. toEnd chooses the span's end knot (position k).
void clampSpan(double* pts, int k, double* w, int d, bool toEnd)
{
    // The window has 2k - 1 knots, and the span lies between w[k - 1] and w[k]. For k = 4 and the
    // window 0..6 the span is 3..4, and two insertions of 4 turn the last three knots from 4, 5, 6
    // into 4, 4, 4.
    const double tol = geo_numeric_tolerance();
    std::vector<double> out(sz((k + 1) * d));
    for (int round = 0; round < k; ++round) {
        const double c = toEnd ? w[k] : w[k - 1];
        const bool clamped = toEnd ? w[2 * k - 2] <= c + tol : w[1] >= c - tol;
        if (clamped)
            return;
        geo_span_insert_knot(pts, k, w, d, c, out.data());
        if (toEnd) {
            // An insertion yields k + 1 points. Clamping the end keeps the first k and pushes the
            // outermost knot out of the window; clamping the start keeps the last k and drops the
            // first knot instead.
            std::memcpy(pts, out.data(), sz(k * d) * sizeof(double));
            for (int q = 2 * k - 2; q > k; --q)
                w[q] = w[q - 1];
            w[k] = c;
        } else {
            std::memcpy(pts, out.data() + d, sz(k * d) * sizeof(double));
            for (int q = 0; q < k - 1; ++q)
                w[q] = w[q + 1];
            w[k - 1] = c;
        }
    }
}

bool clampSpanInto(const double* points, int k, const double* window, int d, double* out, bool start, bool end)
{
    if (!validOrder(k) || !validDimension(d) || !points || !window || !out)
        return false;
    // Working on copies leaves the window unchanged and allows out to be the same array as points.
    // Both clamps share the copied knots, so the second one sees what the first has inserted.
    std::vector<double> w(window, window + 2 * k - 1);
    std::vector<double> pts(points, points + sz(k * d));
    if (start)
        clampSpan(pts.data(), k, w.data(), d, false);
    if (end)
        clampSpan(pts.data(), k, w.data(), d, true);
    std::copy(pts.begin(), pts.end(), out);
    return true;
}

bool finiteAll(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

} // namespace

// --- Records -------------------------------------------------------------------------------

geo_spline* geo_spline_new(int count, int order)
{
    // Order 1 and fewer points than the order are accepted here, while geo_spline_is_valid rejects
    // both; a new record still has to be filled and checked.
    if (!validOrder(order) || count < 1 || count > GEO_MAX_SPLINE_POINTS)
        return nullptr;
    auto* s = static_cast<geo_spline*>(geo_alloc(sizeof(geo_spline)));
    if (!s)
        return nullptr;
    // Every field is set before the allocations are tested, so geo_spline_free can take a
    // half-built record. A table_entries of -1 marks a record without a table, as opposed to a
    // table with 0 entries.
    s->points = static_cast<double*>(geo_alloc(sz(count) * 3 * sizeof(double)));
    s->knots = static_cast<double*>(geo_alloc(sz(count + order) * sizeof(double)));
    s->table = nullptr;
    s->offset = 0.0;
    s->count = count;
    s->order = order;
    s->table_entries = -1;
    if (!s->points || !s->knots) {
        geo_spline_free(s);
        return nullptr;
    }
    return s;
}

void geo_spline_set_points(const geo_point* points, geo_spline* spline)
{
    geo_wpoints_from_points(points, spline->count, spline->points);
}

void geo_spline_set_knots(const double* knots, geo_spline* spline)
{
    if (knots)
        geo_doubles_copy(knots, spline->count + spline->order, spline->knots);
    else
        geo_spline_uniform_knots(spline);
}

void geo_spline_uniform_knots(geo_spline* spline) { geo_knots_uniform(spline->count, spline->order, spline->knots); }

geo_spline* geo_spline_copy(const geo_spline* spline)
{
    if (!spline)
        return nullptr;
    geo_spline* copy = geo_spline_new(spline->count, spline->order);
    if (!copy)
        return nullptr;
    geo_doubles_copy(spline->points, 3 * spline->count, copy->points);
    geo_doubles_copy(spline->knots, spline->count + spline->order, copy->knots);
    copy->offset = spline->offset;
    geo_spline_copy_table(spline, copy);
    // Copying the table returns nothing, so its failure shows only in the count: the source has a
    // table and the copy still says -1. The copy is then given up as a whole.
    if (spline->table_entries >= 0 && copy->table_entries < 0) {
        geo_spline_free(copy);
        return nullptr;
    }
    return copy;
}

void geo_spline_copy_table(const geo_spline* source, geo_spline* target)
{
    if (!source || !target || source->table_entries < 0)
        return;
    const std::size_t bytes = sz(source->table_entries) * sizeof(geo_curvature_entry);
    // The new table is filled before the old one is released. If memory runs out, the target keeps
    // what it had, and passing the same spline twice also works.
    auto* table = static_cast<geo_curvature_entry*>(geo_alloc(bytes));
    if (!table)
        return;
    if (bytes)
        std::memcpy(table, source->table, bytes);
    geo_free(target->table);
    target->table = table;
    target->table_entries = source->table_entries;
}

void geo_spline_free(geo_spline* spline)
{
    if (!spline)
        return;
    geo_free(spline->points);
    geo_free(spline->knots);
    geo_free(spline->table);
    geo_free(spline);
}

// Values are tested for being finite before they are compared, because a NaN knot would slip
// through the order test. Weights must exceed the tolerance, since points are divided by them.
bool geo_spline_is_valid(const geo_spline* s)
{
    if (!s || !s->points || !s->knots || s->order < 2 || !validOrder(s->order) || s->count < s->order
        || s->count > GEO_MAX_SPLINE_POINTS || !std::isfinite(s->offset))
        return false;
    const double tol = geo_numeric_tolerance();
    if (!finiteAll(s->points, 3 * s->count) || !finiteAll(s->knots, s->count + s->order))
        return false;
    for (int i = 0; i < s->count; ++i)
        if (!(s->points[3 * i + 2] > tol))
            return false;
    int run = 1;
    for (int i = 1; i < s->count + s->order; ++i) {
        if (s->knots[i] < s->knots[i - 1])
            return false;
        // A knot may be repeated at most order times, counted by exact equality. Order 4 allows 0,
        // 0, 0, 0, 1, 1, 1, 1 but not a fifth 0.
        run = s->knots[i] == s->knots[i - 1] ? run + 1 : 1;
        if (run > s->order)
            return false;
    }
    // The curve is defined between these two knots, and a domain no wider than the tolerance is
    // rejected.
    return s->knots[s->count] - s->knots[s->order - 1] > tol;
}

geo_spline geo_spline_view(const geo_spline* spline, double* points)
{
    // The view borrows the caller's points and shares the knots of the original. It must not go to
    // geo_spline_free, and it is usable only while both arrays exist.
    geo_spline view = *spline;
    view.points = points;
    view.table = nullptr;
    view.table_entries = -1;
    return view;
}

geo_spline* geo_spline_sub(const geo_spline* spline, const geo_param* start, const geo_param* end)
{
    if (!geo_spline_is_valid(spline) || !start || !end || !(start->t + geo_numeric_tolerance() < end->t))
        return nullptr;
    // An extract has at most as many points as its source, so buffers of the full size suffice.
    // The new record is made afterwards with the count that was found; its offset is 0 and it has
    // no table.
    std::vector<double> points(sz(3 * spline->count)), knots(sz(spline->count + spline->order));
    int count = 0;
    if (!geo_spline_extract(spline->points, spline->count, spline->order, spline->knots, 3, start, end, points.data(),
                            &count, knots.data()))
        return nullptr;
    geo_spline* sub = geo_spline_new(count, spline->order);
    if (!sub)
        return nullptr;
    geo_doubles_copy(points.data(), 3 * count, sub->points);
    geo_doubles_copy(knots.data(), count + spline->order, sub->knots);
    return sub;
}

int geo_spline_count(const geo_spline* spline) { return spline ? spline->count : 0; }

geo_spline* geo_spline_set_offset(geo_spline* spline, double d)
{
    if (spline)
        spline->offset = d;
    return spline;
}

void geo_spline_bbox(const geo_spline* spline, geo_bbox* box)
{
    // With positive weights the curve stays inside the hull of its control points, so their box
    // contains it but may be larger than needed. The offset widens the box by its size on either
    // side of the curve.
    if (!geo_bbox_of_weighted_points(spline->points, spline->count, box))
        return;
    geo_bbox_inflate(box, std::fabs(spline->offset));
}

void geo_spline_rotate_cs(geo_spline* spline, const geo_point* centre, double c, double s)
{
    geo_wpoints_rotate_cs(spline->points, spline->count, centre, c, s, spline->points);
}

void geo_spline_domain(const geo_spline* spline, geo_param* start, geo_param* end)
{
    // For order 4 and 5 points the domain runs from knots[3] to knots[5], with 3 and 4 as its
    // first and last spans.
    const int k = spline->order, n = spline->count;
    if (start)
        *start = {spline->knots[k - 1], k - 1};
    if (end)
        *end = {spline->knots[n], n - 1};
}

bool geo_spline_after_start(const geo_spline* spline, double t)
{
    return t > spline->knots[spline->order - 1] + geo_numeric_tolerance();
}

bool geo_spline_before_end(const geo_spline* spline, double t)
{
    return t < spline->knots[spline->count] - geo_numeric_tolerance();
}

bool geo_spline_range_inside(const geo_spline* spline, double a, double b)
{
    // Both parameters must keep more than the tolerance from the ends of the domain. This assumes
    // a <= b, since a is not compared with the end nor b with the start.
    return geo_spline_after_start(spline, a) && geo_spline_before_end(spline, b);
}

void geo_spline_param_span(const geo_spline* spline, geo_param* param)
{
    // The result of the search is dropped. For a t outside the domain the param stays as it was,
    // so callers cannot tell from here.
    geo_knot_span_find(spline->count, spline->order, spline->knots, param);
}

void geo_spline_snap_knot(const geo_spline* spline, double tolerance, double* t, int span)
{
    if (span < 0 || span + 1 >= spline->count + spline->order)
        return;
    // The lower knot is tried first and wins when both are within the tolerance.
    if (std::fabs(*t - spline->knots[span]) <= tolerance)
        *t = spline->knots[span];
    else if (std::fabs(*t - spline->knots[span + 1]) <= tolerance)
        *t = spline->knots[span + 1];
}

// --- B-spline numerics -----------------------------------------------------------------------

bool geo_knot_span_find(int count, int order, const double* knots, geo_param* param)
{
    if (!knots || !param || !validOrder(order) || count < order)
        return false;
    const double t = param->t;
    // Written so that a NaN parameter is refused along with one outside the domain.
    if (!(t >= knots[order - 1] && t <= knots[count]))
        return false;
    // The incoming span is just a starting guess, clamped to the valid range, so a good guess
    // saves steps and a bad one does no harm. A t on a knot goes to the span that begins there,
    // past any empty spans; at the domain's end it goes to the last span, count - 1.
    int s = std::clamp(param->span, order - 1, count - 1);
    while (s < count - 1 && knots[s + 1] <= t)
        ++s;
    while (s >= order && knots[s] > t)
        --s;
    param->span = s;
    return true;
}

void geo_knots_uniform(int count, int order, double* out)
{
    // Puts 0 at knots[order - 1], so the domain is 0..count - order + 1. Order 4 with 5 points
    // gives -3..5 and the domain 0..2.
    for (int i = 0; i < count + order; ++i)
        out[i] = i + 1 - order;
}

bool geo_deboor_pyramid(double* work, int k, const double* w, int d, double t, int m, double* out)
{
    if (!validOrder(k) || !validDimension(d) || m < 0 || m > GEO_MAX_DERIVATIVES)
        return false;
    // The work array holds k layers of k * d doubles, and the caller puts the control points into
    // layer 0. Layer r has k - r points, each mixed from two neighbours of the layer before, so
    // the last layer has one: the curve point. All layers are kept because the derivatives start
    // from the inner ones.
    const auto layer = [&](int r) { return work + sz(r * k * d); };
    for (int r = 1; r < k; ++r)
        for (int j = 0; j < k - r; ++j)
            mix(layer(r - 1) + j * d, layer(r - 1) + (j + 1) * d, blend(w[k + j], w[r + j], t), d, layer(r) + j * d);
    geo_doubles_copy(layer(k - 1), d, out);
    const double tol = geo_numeric_tolerance();
    std::vector<double> diff(sz(k * d));
    for (int r = 1; r <= m; ++r) {
        double* o = out + sz(r * d);
        // The curve has degree k - 1, so derivatives from order k on are zero.
        if (r >= k) {
            geo_doubles_zero(o, d);
            continue;
        }
        // r difference levels over the points of level k-1-r replace the last r de Boor levels.
        geo_doubles_copy(layer(k - 1 - r), (r + 1) * d, diff.data());
        double factor = 1.0;
        // Each round takes differences of neighbours, divided by the knot distance that the de
        // Boor step of that level would use. The array shrinks in place, as entry j needs only j
        // and j + 1. Coinciding knots use 1 instead of a division by zero.
        for (int level = k - r; level < k; ++level) {
            for (int j = 0; j < k - level; ++j) {
                const double gap = w[k + j] - w[level + j];
                const double scale = std::fabs(gap) <= tol ? 1.0 : 1.0 / gap;
                for (int c = 0; c < d; ++c)
                    diff[sz(j * d + c)] = (diff[sz((j + 1) * d + c)] - diff[sz(j * d + c)]) * scale;
            }
        }
        // The factor is (k - 1)(k - 2)... with r terms: 3 * 2 = 6 for the second derivative at
        // order 4. With weighted points the results are derivatives of x w, y w and w, not yet of
        // the curve in the plane.
        for (int q = 0; q < r; ++q)
            factor *= k - 1 - q;
        geo_doubles_scale(diff.data(), factor, d, o);
    }
    return true;
}

bool geo_bspline_span_eval(const double* points, int k, const double* window, int d, double t, int m, double* out)
{
    if (!validOrder(k) || !validDimension(d) || !points || !window || !out)
        return false;
    // The pyramid overwrites its work array, so the control points are copied first.
    std::vector<double> work(sz(k * k * d));
    geo_doubles_copy(points, k * d, work.data());
    return geo_deboor_pyramid(work.data(), k, window, d, t, m, out);
}

bool geo_span_insert_knot(const double* points, int k, const double* w, int d, double t, double* out)
{
    if (!validOrder(k) || !validDimension(d))
        return false;
    // The result has k + 1 points, of which the first and last are copies. Going down from the
    // end, each step writes a point that later steps do not read, so out may be points itself if
    // it has room for one more. The window is left alone; the caller inserts the knot.
    geo_doubles_copy(points + sz((k - 1) * d), d, out + sz(k * d));
    for (int i = k - 1; i >= 1; --i) {
        // For k = 2, w = 0, 0, 1 and t = 0.25, b is 0.75, so the new point is a quarter of the way
        // from the first to the second.
        const double b = blend(w[k - 1 + i], w[i], t); // 1 - alpha
        mix(points + sz((i - 1) * d), points + sz(i * d), b, d, out + sz(i * d));
    }
    geo_doubles_copy(points, d, out);
    return true;
}

bool geo_span_clamp_start(const double* points, int k, const double* window, int d, double* out)
{
    return clampSpanInto(points, k, window, d, out, true, false);
}

bool geo_span_clamp_end(const double* points, int k, const double* window, int d, double* out)
{
    return clampSpanInto(points, k, window, d, out, false, true);
}

bool geo_span_to_bezier(const double* points, int k, const double* window, int d, double* out)
{
    return clampSpanInto(points, k, window, d, out, true, true);
}

bool geo_spline_clamp_start_at(double* points, int count, int k, double* knots, int d, double t)
{
    if (!validOrder(k) || !validDimension(d) || count < k)
        return false;
    // Works in place and expects t in the first span, since the window used is that of the first k
    // points. The number of points stays the same: each insertion adds one and the outermost is
    // dropped.
    const double tol = geo_numeric_tolerance();
    std::vector<double> out(sz((k + 1) * d));
    // Each insertion moves t one place further into the first k knots; k rounds clamp it fully.
    for (int round = 0; round < k && knots[1] < t - tol; ++round) {
        geo_span_insert_knot(points, k, knots, d, t, out.data());
        geo_doubles_copy(out.data() + d, k * d, points);
        for (int q = 0; q < k - 1; ++q)
            knots[q] = knots[q + 1];
        knots[k - 1] = t;
    }
    // Sets the knots to t exactly, which also covers knots[0], not looked at by the loop, and
    // knots that differed from t within the tolerance.
    for (int q = 0; q < k; ++q)
        knots[q] = t;
    return true;
}

bool geo_spline_clamp_end_at(double* points, int count, int k, double* knots, int d, double t)
{
    if (!validOrder(k) || !validDimension(d) || count < k)
        return false;
    const double tol = geo_numeric_tolerance();
    std::vector<double> out(sz((k + 1) * d));
    // The mirror of the start: t is expected in the last span, so the window covers the last k
    // points, and each round pushes the outermost knot off the end.
    double* lastPoints = points + sz((count - k) * d);
    double* window = knots + (count - k);
    for (int round = 0; round < k && t + tol < knots[count + k - 1]; ++round) {
        geo_span_insert_knot(lastPoints, k, window, d, t, out.data());
        geo_doubles_copy(out.data(), k * d, lastPoints);
        for (int q = count + k - 1; q > count; --q)
            knots[q] = knots[q - 1];
        knots[count] = t;
    }
    for (int q = count; q < count + k; ++q)
        knots[q] = t;
    return true;
}

bool geo_spline_extract(const double* points, int count, int k, const double* knots, int d, const geo_param* start,
                        const geo_param* end, double* outPoints, int* outCount, double* outKnots)
{
    if (!validOrder(k) || !validDimension(d) || count < k)
        return false;
    geo_param a = start ? *start : geo_param{knots[k - 1], k - 1};
    geo_param b = end ? *end : geo_param{knots[count], count - 1};
    if (!geo_knot_span_find(count, k, knots, &a) || !geo_knot_span_find(count, k, knots, &b) || b.t < a.t)
        return false;
    int last = b.span;
    // An end parameter on the first knot of its span takes nothing from that span, so the span is
    // left out. The test on a.span keeps at least one span.
    if (last > a.span && std::fabs(knots[last] - b.t) <= geo_numeric_tolerance())
        --last;
    // Spans first..last need the points first - k + 1..last. For k = 4 and spans 4..6 these are
    // points 1..6, so n is 6, with the 10 knots from index 1 on.
    const int first = start ? a.span : k - 1;
    const int n = last + k - first;
    geo_doubles_copy(points + sz((first - k + 1) * d), n * d, outPoints);
    geo_doubles_copy(knots + (first - k + 1), n + k, outKnots);
    // A side given as null keeps the knots of the source instead of being clamped. The start goes
    // first, and the end then works on the points and knots it has left.
    if (start)
        geo_spline_clamp_start_at(outPoints, n, k, outKnots, d, a.t);
    if (end)
        geo_spline_clamp_end_at(outPoints, n, k, outKnots, d, b.t);
    *outCount = n;
    return true;
}

// --- Weighted points and arrays of doubles ---------------------------------------------------

void geo_wpoints_from_points(const geo_point* points, int n, double* out)
{
    for (int i = 0; i < n; ++i) {
        out[3 * i] = points[i].x;
        out[3 * i + 1] = points[i].y;
        out[3 * i + 2] = 1.0;
    }
}

void geo_wpoints_translate(const double* points, int n, const geo_point* v, double* out)
{
    for (int i = 0; i < n; ++i) {
        // Moves the points by -v, so that v becomes the origin. The stored coordinates contain the
        // weight, so the shift needs it too: x w = 6 with w = 2 and v.x = 1 becomes 4, which is x
        // = 2.
        const double w = points[3 * i + 2];
        out[3 * i] = points[3 * i] - w * v->x;
        out[3 * i + 1] = points[3 * i + 1] - w * v->y;
        out[3 * i + 2] = w;
    }
}

void geo_wpoints_rotate_cs(const double* points, int n, const geo_point* centre, double c, double s, double* out)
{
    for (int i = 0; i < n; ++i) {
        const double w = points[3 * i + 2];
        // Both coordinates are read before either is written, which lets out be the same array as
        // points, as geo_spline_rotate_cs uses it.
        const double x = points[3 * i] - w * centre->x, y = points[3 * i + 1] - w * centre->y;
        out[3 * i] = c * x - s * y + w * centre->x;
        out[3 * i + 1] = s * x + c * y + w * centre->y;
        out[3 * i + 2] = w;
    }
}

bool geo_offset_vertex(const geo_point* vertex, const geo_point* in, const geo_point* outDir, double d, geo_point* out)
{
    // Offsets to the right of the travel direction for positive d. The directions must have unit
    // length, or the distance would be scaled.
    const auto alongNormal = [&](const geo_point* t) { *out = {vertex->x + d * t->y, vertex->y - d * t->x}; };
    if (!in && !outDir)
        return false;
    if (!in) {
        alongNormal(outDir);
        return true;
    }
    if (!outDir) {
        alongNormal(in);
        return true;
    }
    const double c = geo_vec_cross(in, outDir);
    // The corner of the two offset lines, at distance d from both. For in = (1, 0), outDir = (0,
    // 1) and d = 1 the vertex moves by (1, -1), which is right of both directions.
    if (std::fabs(c) > geo_numeric_tolerance()) {
        const double f = d / c;
        *out = {vertex->x + f * (in->x - outDir->x), vertex->y + f * (in->y - outDir->y)};
        return true;
    }
    // Nearly parallel directions have no usable corner. If the path goes straight on, one normal
    // serves for both; if it turns back, the two offsets lie on opposite sides and false is
    // returned with out unset.
    if (geo_vec_dot(in, outDir) >= 0) {
        alongNormal(in);
        return true;
    }
    return false;
}

bool geo_segments_meet(const geo_point* a0, const geo_point* a1, const geo_point* b0, const geo_point* b1)
{
    const double ptol = geo_point_tolerance();
    geo_point d1, d2, w;
    geo_vec_sub(a1, a0, &d1);
    geo_vec_sub(b1, b0, &d2);
    geo_vec_sub(b0, a0, &w);
    // The sum of the absolute coordinates serves as a cheap length, used to turn the distance
    // tolerance into a parameter tolerance for each segment.
    const double l1 = std::fabs(d1.x) + std::fabs(d1.y), l2 = std::fabs(d2.x) + std::fabs(d2.y);
    if (!(l1 > 0) || !(l2 > 0)) {
        // A point: it meets the other segment when it lies on it.
        const geo_point* p = l1 > 0 ? b0 : a0;
        const geo_point* q0 = l1 > 0 ? a0 : b0;
        const geo_point* q1 = l1 > 0 ? a1 : b1;
        geo_point foot;
        if (!(l1 > 0) && !(l2 > 0))
            return geo_point_equal(a0, b0);
        const double t = geo_point_project_segment(q0, q1, p, &foot);
        return t >= -ptol && t <= 1 + ptol && geo_point_dist(&foot, p) <= ptol;
    }
    const double tol1 = ptol / l1, tol2 = ptol / l2;
    const double c = geo_vec_cross(&d1, &d2);
    if (std::fabs(c) > ptol) {
        // Solves for the crossing in the parameters of both segments, and each must lie within its
        // own segment.
        const double s = geo_vec_cross(&w, &d2) / c, u = geo_vec_cross(&w, &d1) / c;
        return s >= -tol1 && s <= 1 + tol1 && u >= -tol2 && u <= 1 + tol2;
    }
    if (std::fabs(geo_vec_cross(&w, &d1)) > ptol)
        return false;
    // The segments lie on one line, so they are compared as intervals on the axis where they
    // extend more.
    const bool useY = std::fabs(w.y) + std::fabs(d1.y) + std::fabs(d2.y) >= std::fabs(w.x) + std::fabs(d1.x) + std::fabs(d2.x);
    const double dw = useY ? w.y : w.x, da = useY ? d1.y : d1.x, db = useY ? d2.y : d2.x;
    if (da == 0)
        return false;
    // p and q are the second segment's ends in the parameter of the first. For 0..4 against -1..6
    // they are -0.25 and 1.5: neither end lies inside, but the second segment covers the first,
    // which the last two tests catch.
    const double p = dw / da, q = p + db / da;
    const auto in = [&](double v) { return v >= -tol2 && v <= 1 + tol2; };
    return in(p) || in(q) || (p <= tol2 && q >= 1 - tol2) || (q <= tol2 && p >= 1 - tol2);
}

double* geo_doubles_copy(const double* src, int n, double* dst)
{
    // memmove allows the ranges to overlap, and a count of zero or less copies nothing.
    if (n > 0 && src != dst)
        std::memmove(dst, src, sz(n) * sizeof(double));
    return dst;
}

void geo_doubles_zero(double* buf, int n)
{
    for (int i = 0; i < n; ++i)
        buf[i] = 0.0;
}

void geo_doubles_add(const double* a, const double* b, int n, double* out)
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

void geo_doubles_scale(const double* src, double s, int n, double* dst)
{
    for (int i = 0; i < n; ++i)
        dst[i] = s * src[i];
}

void geo_doubles_axpy(const double* y, const double* x, double s, int n, double* out)
{
    for (int i = 0; i < n; ++i)
        out[i] = y[i] + s * x[i];
}

void geo_doubles_diff(const double* src, int n, double* dst)
{
    // Writes n - 1 values. Going forward, src may be dst, since src[i] is not needed after step i.
    for (int i = 0; i + 1 < n; ++i)
        dst[i] = src[i + 1] - src[i];
}

bool geo_doubles_near(const double* a, const double* b, int n, double tolerance)
{
    // The negated comparison makes a NaN on either side count as different.
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return false;
    return true;
}

void geo_min_max(double a, double b, double* min, double* max)
{
    if (a < b) {
        *min = a;
        *max = b;
    } else {
        *min = b;
        *max = a;
    }
}

// --- Span walk -------------------------------------------------------------------------------

bool geo_spline_walk_points(const double* points, int count, int k, const double* knots, int d,
                            const geo_param* start, const geo_param* end, geo_walk_short_start rule,
                            const geo_piece_visitor& visit)
{
    if (!validOrder(k) || !validDimension(d) || count < k || !start || !end)
        return false;
    geo_param a = *start, b = *end;
    if (!geo_knot_span_find(count, k, knots, &a) || !geo_knot_span_find(count, k, knots, &b) || b.t < a.t)
        return false;
    const double tol = geo_numeric_tolerance();
    std::vector<double> piece(sz(k * d));
    // Each piece is built in the same buffer, so the data given to the visitor holds just for that
    // call. A visitor that needs it later has to copy it.
    const auto bezier = [&](int s) {
        return geo_span_to_bezier(points + sz((s - k + 1) * d), k, knots + (s - k + 1), d, piece.data());
    };
    const auto emit = [&](double t0, double t1, int s) {
        const geo_spline_piece p = {piece.data(), k, t0, t1, s};
        return visit(p);
    };
    const int s = a.span, e = b.span;
    const double ks = knots[s], ks1 = knots[s + 1];
    // The first span needs separate care because the walk may start inside it, end inside it, or
    // both.
    if (ks1 - ks > tol) {
        bezier(s);
        if (a.t > ks + tol)
            geo_bezier_keep_right(piece.data(), k, d, (a.t - ks) / (ks1 - ks), piece.data());
        // After the cut at a.t the piece covers a.t..ks1, so the second ratio is taken on that
        // rest. In a span 0..4 with the range 1..2 the cuts are at 1/4 and then 1/3, not 1/2.
        if (e == s) {
            if (ks1 - a.t > tol && b.t < ks1)
                geo_bezier_keep_left(piece.data(), k, d, (b.t - a.t) / (ks1 - a.t), piece.data());
            // The visitor's answer is ignored here, as no further piece follows.
            emit(a.t, b.t, s);
            return true;
        }
        // If the start lies within the tolerance of the span's end, the rest is too short to emit.
        // The rule decides whether the walk goes on with the next span or ends without any piece;
        // both count as success.
        if (a.t + tol < ks1) {
            if (!emit(a.t, ks1, s))
                return true;
        } else if (rule == geo_walk_short_start::stop) {
            return true;
        }
    } else if (e == s || rule == geo_walk_short_start::stop) {
        return true;
    }
    // The spans between are handed out whole, and those of no usable length, from repeated knots,
    // are skipped. A visitor that returns false ends the walk, which still reports true.
    for (int i = s + 1; i < e; ++i) {
        if (knots[i + 1] - knots[i] <= tol)
            continue;
        bezier(i);
        if (!emit(knots[i], knots[i + 1], i))
            return true;
    }
    const double ke = knots[e], ke1 = knots[e + 1];
    // If b lies on the first knot of its span, the span before has already covered it, so no empty
    // piece is emitted. Otherwise the piece is cut only when b falls short of the span's end by
    // more than the tolerance.
    if (b.t - ke > tol && ke1 - ke > tol) {
        bezier(e);
        if (b.t < ke1 - tol)
            geo_bezier_keep_left(piece.data(), k, d, (b.t - ke) / (ke1 - ke), piece.data());
        emit(ke, b.t, e);
    }
    return true;
}

bool geo_spline_walk(const geo_spline* spline, const geo_param* start, const geo_param* end, geo_walk_short_start rule,
                     const geo_piece_visitor& visit)
{
    // The walk on plain arrays checks just sizes and parameters; here knots, weights and
    // finiteness are checked as well before it runs with three coordinates per point.
    if (!geo_spline_is_valid(spline))
        return false;
    return geo_spline_walk_points(spline->points, spline->count, spline->order, spline->knots, 3, start, end, rule,
                                  visit);
}
