/*
 * Stores the distances that single keys or points have of their own, and answers which distance
 * applies to an element of an offset. Records sit in a plain list searched from the front. Keys
 * are compared as addresses and are not dereferenced here, so a record matches only while its
 * key's object stays at that address. Setters replace a matching record or append one; lookups
 * find a record and then give its magnitude the sign of the requested distance.
 */
#include "geometry/cam/offset/OffsetOptions.h"

#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <new>

namespace {

cam_offset_override* overrideOf(const geo_list_node* node)
{
    return static_cast<cam_offset_override*>(geo_node_data(node));
}

// The list's own copies of the records; null when out of memory.
geo_list* copyOverrides(const geo_list* overrides)
{
    geo_list* copy = geo_list_new();
    // The loop condition tests copy as well, so the null set after a failed record ends the walk
    // and becomes the result.
    for (geo_list_node* n = geo_list_first(overrides); copy && n; n = geo_node_next(n)) {
        const cam_offset_override* o = overrideOf(n);
        const geo_point p = {o->x, o->y};
        cam_offset_override* record = cam_offset_override_new(o->key, &p, o->distance);
        if (!record || !geo_list_append(copy, record)) {
            geo_free(record);
            geo_list_delete_with(copy, geo_free_data);
            copy = nullptr;
        }
    }
    return copy;
}

} // namespace

cam_offset_options::cam_offset_options(const cam_offset_options& other)
    : corner_mode(other.corner_mode), spare(other.spare)
{
    // A null list stays null in the copy, while an empty one becomes a new empty list.
    if (other.overrides && !(overrides = copyOverrides(other.overrides)))
        throw std::bad_alloc();
}

cam_offset_options& cam_offset_options::operator=(const cam_offset_options& other)
{
    if (this != &other) {
        // The copy is made before anything is released, so a std::bad_alloc leaves this object
        // unchanged. Its list is then taken over, and clearing the pointer keeps its destructor
        // from freeing that list.
        cam_offset_options copy(other);
        geo_list_delete_with(overrides, geo_free_data);
        overrides = copy.overrides;
        copy.overrides = nullptr;
        corner_mode = other.corner_mode;
        spare = other.spare;
    }
    return *this;
}

cam_offset_options::~cam_offset_options()
{
    geo_list_delete_with(overrides, geo_free_data);
}

cam_offset_options* cam_offset_options_new()
{
    return new (std::nothrow) cam_offset_options{};
}

// Callers must go on with the returned pointer, since a null argument leads to a new object that
// they then own.
cam_offset_options* cam_offset_options_set_corner_mode(cam_offset_options* options, int mode)
{
    if (!options)
        options = cam_offset_options_new();
    if (options)
        options->corner_mode = mode;
    return options;
}

void cam_offset_options_free(cam_offset_options* options)
{
    delete options;
}

cam_offset_override* cam_offset_override_new(const void* key, const geo_point* point, double distance)
{
    auto* o = static_cast<cam_offset_override*>(geo_alloc(sizeof(cam_offset_override)));
    if (!o)
        return nullptr;
    o->key = key;
    // The coordinates of a keyed record are set to 0 rather than left uninitialised.
    o->x = point && !key ? point->x : 0;
    o->y = point && !key ? point->y : 0;
    o->distance = distance;
    return o;
}

const cam_offset_override* cam_offset_override_find(const geo_list* overrides, const void* key,
                                                    const geo_point* point)
{
    const cam_offset_override* atPoint = nullptr;
    for (geo_list_node* n = geo_list_first(overrides); n; n = geo_node_next(n)) {
        const cam_offset_override* o = overrideOf(n);
        // A key match ends the search at once, whereas a point match is only remembered, so a
        // keyed record wins even when it stands later in the list. Among several matching points
        // the first in the list wins.
        if (key && o->key == key)
            return o;
        if (!atPoint && point && !o->key) {
            const geo_point p = {o->x, o->y};
            if (geo_point_dist(&p, point) <= geo_point_tolerance())
                atPoint = o;
        }
    }
    return atPoint;
}

bool cam_offset_overrides_set(geo_list* overrides, const void* key, const geo_point* point, double distance)
{
    if (!overrides || (!key && !point))
        return false;
    const geo_point* at = key ? nullptr : point;
    // Only the same key, or a point override at the same point, is replaced.
    for (geo_list_node* n = geo_list_first(overrides); n; n = geo_node_next(n)) {
        cam_offset_override* o = overrideOf(n);
        const geo_point p = {o->x, o->y};
        // With a null key, the equality lets through point records only, and the check at the top
        // guarantees that at is then not null.
        if (o->key == key && (key || geo_point_dist(&p, at) <= geo_point_tolerance())) {
            o->distance = distance;
            return true;
        }
    }
    cam_offset_override* record = cam_offset_override_new(key, at, distance);
    if (record && geo_list_append(overrides, record))
        return true;
    // The list owns a record only once it is appended, so one that could not be appended is
    // released here.
    geo_free(record);
    return false;
}

namespace {

bool setOnOptions(cam_offset_options* options, const void* key, const geo_point* point, double distance)
{
    if (!options || (!key && !point))
        return false;
    if (!options->overrides)
        options->overrides = geo_list_new();
    // If the list could not be created, the null passed on here makes the call return false.
    return cam_offset_overrides_set(options->overrides, key, point, distance);
}

} // namespace

bool cam_offset_options_set_distance(cam_offset_options* options, const void* key, double distance)
{
    return key && setOnOptions(options, key, nullptr, distance);
}

bool cam_offset_options_set_point_distance(cam_offset_options* options, const geo_point* point, double distance)
{
    return setOnOptions(options, nullptr, point, distance);
}

double cam_offset_override_signed(const cam_offset_override* o, double d)
{
    // A stored 2 or -2 gives -2 for d = -5 and 2 for d = 5. With d near zero there is no side to
    // follow, so the stored sign stands.
    return std::fabs(d) <= geo_point_tolerance() ? o->distance : std::copysign(std::fabs(o->distance), d);
}

double cam_offset_override_lookup(const geo_list* overrides, const void* key, const geo_point* point, double d)
{
    const cam_offset_override* o = cam_offset_override_find(overrides, key, point);
    return o ? cam_offset_override_signed(o, d) : d;
}

double cam_offset_options_lookup(const cam_offset_options* options, const void* key, double d)
{
    // No point is passed, so overrides set by point have no effect on this lookup.
    return key && options ? cam_offset_override_lookup(options->overrides, key, nullptr, d) : d;
}

double cam_offset_override_max(const geo_list* overrides, double d)
{
    // Starting from d means the result is never smaller in magnitude than d: with d = -3 and
    // overrides 5 and 2 it is -5. With d = 0 the overrides keep their own signs, so 1 and -4 give
    // -4.
    double largest = d;
    for (geo_list_node* n = geo_list_first(overrides); n; n = geo_node_next(n)) {
        const double v = cam_offset_override_signed(overrideOf(n), d);
        if (std::fabs(v) > std::fabs(largest))
            largest = v;
    }
    return largest;
}

double cam_offset_options_max(const cam_offset_options* options, double d)
{
    return cam_offset_override_max(options ? options->overrides : nullptr, d);
}
