/*
 * Makes, fills and frees the parameter blocks of the strategies and derives the offset's sign and
 * corner mode from a profile block. Setters can be chained from a null block: the first makes one
 * with the defaults, and the returned pointer is the one to keep. The corner mode takes two steps,
 * since its setter stores only the client's choice and cam_profile_apply_corner_mode has to carry
 * it into offset_options afterwards.
 */
#include "geometry/cam/strategy/Strategies.h"

#include "geometry/kernel/Edge.h"
#include "geometry/kernel/Memory.h"

#include <new>

namespace {

// Value is deduced from the member pointer and from the argument, so both must have exactly the
// same type or the call does not compile. The result is null only when make fails.
template <class Block, class Value> Block* setField(Block* block, Block* (*make)(), Value Block::*field, Value value)
{
    if (!block)
        block = make();
    if (block)
        block->*field = value;
    return block;
}

// A null value still makes a missing block but leaves start_point and start_given alone, so it
// cannot clear an earlier start.
template <class Block> Block* setStart(Block* block, Block* (*make)(), const geo_point* value)
{
    if (!block)
        block = make();
    if (block && value) {
        block->start_point = *value;
        block->start_given = 1;
    }
    return block;
}

} // namespace

cam_pocket_params* cam_pocket_params_new()
{
    void* block = geo_alloc(sizeof(cam_pocket_params));
    if (!block)
        return nullptr;
    // Value-initialisation zeroes what is not set below, so start_given is off and extra_edges is
    // null.
    auto* p = new (block) cam_pocket_params{};
    p->aux_flag = 1;
    p->radius_limit = 1;
    return p;
}

void cam_pocket_params_free(cam_pocket_params* params)
{
    if (!params)
        return;
    // The edges go first, while the pointer to their list can still be read.
    geo_list_delete_with(params->extra_edges, geo_edge_free);
    geo_free(params);
}

cam_pocket_params* cam_pocket_params_set_offset(cam_pocket_params* p, double v)
{
    return setField(p, cam_pocket_params_new, &cam_pocket_params::offset, v);
}

cam_pocket_params* cam_pocket_params_set_stepover(cam_pocket_params* p, double v)
{
    return setField(p, cam_pocket_params_new, &cam_pocket_params::stepover, v);
}

cam_pocket_params* cam_pocket_params_set_angle(cam_pocket_params* p, double v)
{
    return setField(p, cam_pocket_params_new, &cam_pocket_params::angle, v);
}

cam_pocket_params* cam_pocket_params_set_start(cam_pocket_params* p, const geo_point* v)
{
    return setStart(p, cam_pocket_params_new, v);
}

cam_pocket_params* cam_pocket_params_set_center_start(cam_pocket_params* p, unsigned char v)
{
    return setField(p, cam_pocket_params_new, &cam_pocket_params::center_start, v);
}

cam_pocket_params* cam_pocket_params_set_aux_flag(cam_pocket_params* p, unsigned char v)
{
    return setField(p, cam_pocket_params_new, &cam_pocket_params::aux_flag, v);
}

cam_pocket_params* cam_pocket_params_set_radius_limit(cam_pocket_params* p, unsigned char v)
{
    // The conditional yields int, which would clash with the unsigned char field when Value is
    // deduced, hence the cast.
    return setField(p, cam_pocket_params_new, &cam_pocket_params::radius_limit,
                    static_cast<unsigned char>(v ? 1 : 0));
}

cam_pocket_params* cam_pocket_params_set_direction(cam_pocket_params* p, int v)
{
    // Only the sign of v counts, so 5 and 1 both store CAM_POCKET_CCW.
    const int direction = v > 0 ? int{CAM_POCKET_CCW} : v < 0 ? int{CAM_POCKET_CW} : int{CAM_POCKET_ANY_WAY};
    return setField(p, cam_pocket_params_new, &cam_pocket_params::direction, direction);
}

cam_profile_params* cam_profile_params_new()
{
    void* block = geo_alloc(sizeof(cam_profile_params));
    if (!block)
        return nullptr;
    auto* p = new (block) cam_profile_params{};
    p->offset = 0.1;
    p->stepover = 0.1;
    p->direction = 1;
    p->int_option = 1;
    p->side = CAM_PROFILE_SIDE_LEFT;
    p->lead_type = CAM_LEAD_NORMAL;
    p->lead_option = 1;
    p->lead_radius = 0.25;
    p->lead_length = 0.25;
    p->lead_out_radius = 0.25;
    p->lead_out_length = 0.25;
    p->tolerance = 1e-4;
    p->corner_mode = CAM_PROFILE_CORNER_ROUND;
    p->alternate = 1;
    p->reverse_closed = 1;
    return p;
}

void cam_profile_params_free(cam_profile_params* params)
{
    if (!params)
        return;
    // Placement new built the block, so the destructor is called by hand before the memory goes
    // back.
    params->~cam_profile_params();
    geo_free(params);
}

#define CAM_PROFILE_SETTER(field, type)                                                                    \
    cam_profile_params* cam_profile_params_set_##field(cam_profile_params* p, type v)                      \
    {                                                                                                      \
        return setField(p, cam_profile_params_new, &cam_profile_params::field, v);                         \
    }

CAM_PROFILE_SETTER(offset, double)
CAM_PROFILE_SETTER(stepover, double)
CAM_PROFILE_SETTER(allowance, double)
CAM_PROFILE_SETTER(direction, unsigned char)
CAM_PROFILE_SETTER(tolerance, double)
CAM_PROFILE_SETTER(int_option, int)
CAM_PROFILE_SETTER(side, int)
CAM_PROFILE_SETTER(lead_type, int)
CAM_PROFILE_SETTER(lead_radius, double)
CAM_PROFILE_SETTER(lead_length, double)
CAM_PROFILE_SETTER(lead_option, int)
CAM_PROFILE_SETTER(lead_out_radius, double)
CAM_PROFILE_SETTER(lead_out_length, double)
CAM_PROFILE_SETTER(corner_mode, int)
CAM_PROFILE_SETTER(alternate, int)
#undef CAM_PROFILE_SETTER

cam_profile_params* cam_profile_params_set_side_point(cam_profile_params* p, const geo_point* v)
{
    // This point has no flag of its own: it counts only when side is CAM_PROFILE_SIDE_OF_POINT,
    // which has to be set separately.
    if (!p)
        p = cam_profile_params_new();
    if (p && v)
        p->side_point = *v;
    return p;
}

cam_profile_params* cam_profile_params_set_start(cam_profile_params* p, const geo_point* v)
{
    return setStart(p, cam_profile_params_new, v);
}

int cam_profile_offset_sign(const cam_profile_params* params)
{
    if (!params)
        return 1;
    const bool left = params->side == CAM_PROFILE_SIDE_LEFT;
    // Direction 1 with the left side gives -1 and with any other side +1; direction 0 swaps the
    // two. A fresh block has direction 1 and the left side, so it yields -1.
    return (params->direction ? !left : left) ? 1 : -1;
}

void cam_profile_apply_corner_mode(cam_profile_params* params)
{
    if (!params)
        return;
    switch (params->corner_mode) {
    case CAM_PROFILE_CORNER_ROUND: params->offset_options.corner_mode = CAM_CORNER_MODE_ROUND; break;
    case CAM_PROFILE_CORNER_SQUARE: params->offset_options.corner_mode = CAM_CORNER_MODE_SQUARE; break;
    case CAM_PROFILE_CORNER_SHARP: params->offset_options.corner_mode = CAM_CORNER_MODE_SHARP; break;
    default: break;
    }
}
