/*
 * Builds typed toolpath moves, links them into a list and frees each by its type. The cam_move_new
 * functions make a move around its payload, and the cam_moves_add functions pass it to the list or
 * free it, so a failed allocation shortens the path without an error. cam_moves_add_path and
 * cam_moves_finish ask cam_moves_last_point where the tool stands and choose the approach or the
 * lift from the answer. That position is read from the list alone, so paths go in cutting order
 * and cam_moves_finish comes last.
 */
#include "geometry/cam/model/Moves.h"

#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <new>

namespace {

template <class T> T* newPayload()
{
    // Value initialisation zeroes the record, so the given flags read 0 until a point is stored.
    void* block = geo_alloc(sizeof(T));
    return block ? new (block) T{} : nullptr;
}

// Takes the payload over even on failure, so callers need no cleanup; a null payload means its own
// allocation failed.
cam_move* newMove(int type, void* payload)
{
    if (!payload)
        return nullptr;
    auto* move = static_cast<cam_move*>(geo_alloc(sizeof(cam_move)));
    if (!move) {
        geo_free(payload);
        return nullptr;
    }
    move->type = type;
    move->payload = payload;
    return move;
}

cam_move* pointMove(int type, const geo_point* p)
{
    auto* payload = newPayload<cam_move_point>();
    if (payload && p) {
        payload->x = p->x;
        payload->y = p->y;
        payload->given = 1;
    }
    return newMove(type, payload);
}

cam_move* segmentMove(int type, const geo_point* a, const geo_point* b)
{
    auto* payload = newPayload<cam_move_segment>();
    if (payload && a) {
        payload->ax = a->x;
        payload->ay = a->y;
        payload->a_given = 1;
    }
    if (payload && b) {
        payload->bx = b->x;
        payload->by = b->y;
        payload->b_given = 1;
    }
    return newMove(type, payload);
}

// Types whose payload is a plain record freed with the move, and those of them that answer the
// position query like a two-point move.
bool plainPayload(int type)
{
    // Types 6 and 18 are left out because cam_move_free has branches of their own for them. A new
    // type needs a place here or a branch there, or its payload stays allocated.
    return type == 0 || type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 7 || type == 8 ||
           (type >= 13 && type <= 17);
}

bool twoPointMove(int type)
{
    // Retract (3) must stay out: its payload is a cam_move_point, which cam_move_position would
    // misread as the larger cam_move_segment.
    return type == 2 || type == 4 || type == 5 || type == 7 || type == 8 || type == 13;
}

// Owns the move from here on: it ends up either linked or freed, which is why the add functions
// check nothing.
void push(cam_move_list* list, unsigned char front, cam_move* move)
{
    if (!move)
        return;
    if (!list || !list->moves || !geo_list_push(list->moves, move, front))
        cam_move_free(move);
}

} // namespace

cam_move* cam_move_new_plunge(const geo_point* p)
{
    return pointMove(CAM_MOVE_PLUNGE, p);
}

cam_move* cam_move_new_link_plunge(const geo_point* p)
{
    return pointMove(CAM_MOVE_LINK_PLUNGE, p);
}

cam_move* cam_move_new_retract(const geo_point* p)
{
    return pointMove(CAM_MOVE_RETRACT, p);
}

cam_move* cam_move_new_feed(const geo_point* a, const geo_point* b)
{
    return segmentMove(CAM_MOVE_FEED, a, b);
}

cam_move* cam_move_new_rapid(const geo_point* a, const geo_point* b)
{
    return segmentMove(CAM_MOVE_RAPID, a, b);
}

cam_move* cam_move_new_contour(cam_contour* contour)
{
    if (!contour)
        return nullptr;
    // Unlike newMove, a failure here leaves the payload alone: the contour still belongs to the
    // caller, and cam_moves_add_contour relies on that.
    auto* move = static_cast<cam_move*>(geo_alloc(sizeof(cam_move)));
    if (!move)
        return nullptr;
    move->type = CAM_MOVE_CONTOUR;
    move->payload = contour;
    return move;
}

void cam_move_free(void* m)
{
    auto* move = static_cast<cam_move*>(m);
    if (!move)
        return;
    if (move->type == CAM_MOVE_CONTOUR) {
        cam_contour_free(move->payload);
    } else if (move->type == CAM_MOVE_USER) {
        // The record itself goes to geo_free, as does the move, so whoever builds a user move must
        // take both from geo_alloc.
        if (auto* user = static_cast<cam_move_user*>(move->payload)) {
            if (user->free_data)
                user->free_data(user->data);
            else
                geo_free(user->data);
            geo_free(user);
        }
    } else if (plainPayload(move->type)) {
        geo_free(move->payload);
    }
    geo_free(move);
}

bool cam_move_position(const cam_move* move, geo_point* out)
{
    // Lets a caller pass null to ask only whether there is a position.
    geo_point unused;
    if (!out)
        out = &unused;
    if (!move || !move->payload)
        return false;
    if (move->type == CAM_MOVE_PLUNGE || move->type == CAM_MOVE_LINK_PLUNGE) {
        const auto* p = static_cast<const cam_move_point*>(move->payload);
        if (p->given)
            geo_point_set(p->x, p->y, out);
        return p->given;
    }
    if (move->type == CAM_MOVE_CONTOUR)
        return cam_contour_end_point(static_cast<const cam_contour*>(move->payload), out);
    if (!twoPointMove(move->type))
        return false;
    const auto* s = static_cast<const cam_move_segment*>(move->payload);
    // B is where the move ends; A serves when B is open, as in the closing rapid of
    // cam_moves_finish, which then still reports the point it left from.
    if (s->b_given)
        geo_point_set(s->bx, s->by, out);
    else if (s->a_given)
        geo_point_set(s->ax, s->ay, out);
    return s->a_given || s->b_given;
}

cam_move_list* cam_moves_new()
{
    auto* list = static_cast<cam_move_list*>(geo_alloc(sizeof(cam_move_list)));
    if (!list)
        return nullptr;
    list->moves = geo_list_new();
    list->user = nullptr;
    list->user_free = nullptr;
    if (!list->moves)
        return static_cast<cam_move_list*>(geo_free(list));
    return list;
}

cam_move_list* cam_moves_free(cam_move_list* list)
{
    if (!list)
        return nullptr;
    geo_list_delete_with(list->moves, cam_move_free);
    if (list->user && list->user_free)
        list->user_free(list->user);
    geo_free(list);
    return nullptr;
}

void cam_moves_add_plunge(cam_move_list* list, unsigned char front, const geo_point* p)
{
    push(list, front, cam_move_new_plunge(p));
}

void cam_moves_add_link_plunge(cam_move_list* list, unsigned char front, const geo_point* p)
{
    push(list, front, cam_move_new_link_plunge(p));
}

void cam_moves_add_retract(cam_move_list* list, unsigned char front, const geo_point* p)
{
    push(list, front, cam_move_new_retract(p));
}

void cam_moves_add_feed(cam_move_list* list, unsigned char front, const geo_point* a, const geo_point* b)
{
    push(list, front, cam_move_new_feed(a, b));
}

void cam_moves_add_rapid(cam_move_list* list, unsigned char front, const geo_point* a, const geo_point* b)
{
    push(list, front, cam_move_new_rapid(a, b));
}

geo_list_node* cam_moves_add_contour(cam_move_list* list, unsigned char front, cam_contour* contour)
{
    cam_move* move = cam_move_new_contour(contour);
    geo_list_node* node = move && list && list->moves ? geo_list_push(list->moves, move, front) : nullptr;
    if (!node) {
        // Freeing the move frees its contour too, so exactly one of the two calls may run.
        if (move)
            cam_move_free(move);
        else
            cam_contour_free(contour);
    }
    return node;
}

bool cam_moves_last_point(const cam_move_list* list, geo_point* out)
{
    if (!list || !list->moves)
        return false;
    // Moves that give no position, such as retracts, are passed over.
    for (geo_list_node* n = geo_node_next(list->moves); n; n = geo_list_first(n))
        if (cam_move_position(static_cast<const cam_move*>(geo_node_data(n)), out))
            return true;
    return false;
}

int cam_moves_add_path(cam_contour* contour, const geo_point* start, const cam_contour_pos* pos,
                       cam_move_list* list)
{
    if (!contour)
        return 0;
    contour->flags |= CAM_CONTOUR_CUT;
    geo_point s;
    if (pos) {
        if (!cam_contour_start_at(contour, pos) || !start)
            return 0;
        s = *start;
    } else if (!cam_contour_start_point(contour, &s)) {
        return 0;
    }
    geo_point last;
    if (cam_moves_last_point(list, &last)) {
        const double tol = geo_point_tolerance();
        // Compared per axis: with a tolerance of 0.001, offsets of 0.0009 in both x and y still
        // count as the same point, though the distance is about 0.0013.
        if (std::fabs(last.x - s.x) <= tol && std::fabs(last.y - s.y) <= tol) {
            cam_moves_add_contour(list, 0, contour);
            return 1;
        }
        // The lift must precede the rapid, which would otherwise travel at depth.
        cam_moves_add_retract(list, 0, &last);
        cam_moves_add_rapid(list, 0, &last, &s);
    } else {
        // With no known position there is nothing to lift from, so the rapid gives only its
        // target.
        cam_moves_add_rapid(list, 0, nullptr, &s);
    }
    cam_moves_add_plunge(list, 0, &s);
    cam_moves_add_contour(list, 0, contour);
    return 1;
}

int cam_moves_finish(cam_move_list* list)
{
    geo_point last;
    if (!list || !list->moves || !cam_moves_last_point(list, &last))
        return 1;
    const auto* tail = static_cast<const cam_move*>(geo_list_last_data(list->moves));
    if (tail->type == CAM_MOVE_RAPID)
        return 1;
    // After a contour ending at (10, 5) this adds a retract there and a rapid from (10, 5) with an
    // open end. A second call finds that rapid at the tail and adds nothing.
    if (tail->type != CAM_MOVE_RETRACT)
        cam_moves_add_retract(list, 0, &last);
    cam_moves_add_rapid(list, 0, &last, nullptr);
    return 1;
}
