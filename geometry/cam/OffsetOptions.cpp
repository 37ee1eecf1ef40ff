/*
 * Keeps per-key distances beside an offset's general distance d and works out which one applies.
 * Keys are compared by address alone. Setting a key overwrites its entry, so entries made here
 * stay unique and a lookup can stop at the first match. Values are stored as given; their sign is
 * settled against d when they are read.
 */
#include "geometry/cam/OffsetOptions.h"

#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <new>

namespace {

const cam_offset_override* find(const cam_offset_options* options, const void* key)
{
    if (!options || !key)
        return nullptr;
    for (const cam_offset_override& o : options->overrides)
        if (o.key == key)
            return &o;
    return nullptr;
}

} // namespace

double cam_offset_override_signed(const cam_offset_override* o, double d)
{
    // With an override of -2, d = 5 gives 2 and d = -5 gives -2; d = 0 has no usable sign, so -2
    // comes back unchanged.
    return std::fabs(d) <= geo_point_tolerance() ? o->distance : std::copysign(std::fabs(o->distance), d);
}

cam_offset_options* cam_offset_options_new()
{
    return new (std::nothrow) cam_offset_options{};
}

cam_offset_options* cam_offset_options_set_corner_mode(cam_offset_options* options, int mode)
{
    if (!options)
        options = cam_offset_options_new();
    if (options)
        options->corner_mode = mode;
    return options;
}

bool cam_offset_options_set_distance(cam_offset_options* options, const void* key, double distance)
{
    if (!options || !key)
        return false;
    for (cam_offset_override& o : options->overrides)
        if (o.key == key) {
            o.distance = distance;
            return true;
        }
    // A failed push_back leaves the list as it was, so earlier overrides survive a false return.
    try {
        options->overrides.push_back({key, distance});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void cam_offset_options_free(cam_offset_options* options)
{
    delete options;
}

double cam_offset_options_lookup(const cam_offset_options* options, const void* key, double d)
{
    const cam_offset_override* o = find(options, key);
    return o ? cam_offset_override_signed(o, d) : d;
}

double cam_offset_options_max(const cam_offset_options* options, double d)
{
    double largest = d;
    if (options)
        for (const cam_offset_override& o : options->overrides) {
            // With d = -1 and overrides 3 and -2, the candidates are -3 and -2, so -3 is returned.
            const double v = cam_offset_override_signed(&o, d);
            if (std::fabs(v) > std::fabs(largest))
                largest = v;
        }
    return largest;
}
