// The toolpath every strategy returns: an ordered list of typed moves in the plane that says
// where the tool goes down, where it cuts, where it lifts and where it travels at clearance.
// Heights, feeds and the output format are the caller's business.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/kernel/List.h"
#include "geometry/kernel/Point.h"

// Move types; the strategies make 0, 1, 3, 5, 6 and 7. Never renumbered.
enum : int {
    CAM_MOVE_PLUNGE = 0,      // go down into the material at the point after a travel at clearance
    CAM_MOVE_LINK_PLUNGE = 1, // go down again at the end of a link (after a retract and a rapid)
    CAM_MOVE_RETRACT = 3,     // lift to clearance where the tool stands; never a position
    CAM_MOVE_FEED = 5,        // straight cut at depth from A to B
    CAM_MOVE_CONTOUR = 6,     // cut along the whole contour (the payload is the cam_contour)
    CAM_MOVE_RAPID = 7,       // travel at clearance from A to B
    CAM_MOVE_USER = 18,       // the caller's own
};

// Contour flags the strategies set.
enum : std::uint32_t {
    CAM_CONTOUR_CUT = 0x4,          // emitted as a cut path
    CAM_CONTOUR_SEAM_FIXED = 0x20,  // the loop's start is chosen and stays
};

// Payload of plunges and retracts; x and y are unset when given is 0.
struct cam_move_point {
    double x, y;
    unsigned char given;
};

// Payload of feeds and rapids; a point not given is unset. Feeds always give both.
struct cam_move_segment {
    double ax, ay, bx, by;
    unsigned char a_given, b_given;
};

// Payload of CAM_MOVE_USER: data is freed with free_data, or plainly when that is null.
struct cam_move_user {
    int word; // not read by the library
    void* data;
    void (*free_data)(void*);
};

struct cam_move {
    int type;
    void* payload; // owned by the move
};

// One strategy run's toolpath; owned by the caller that made it with cam_moves_new.
struct cam_move_list {
    geo_list* moves; // cam_move, first move first
    void* user;      // the caller's; never set by the library
    void (*user_free)(void*); // called with user on freeing when both are set
};

// --- Moves (null when out of memory; a null point leaves it not given) ----------------------
cam_move* cam_move_new_plunge(const geo_point* p);
cam_move* cam_move_new_link_plunge(const geo_point* p);
cam_move* cam_move_new_retract(const geo_point* p);
cam_move* cam_move_new_feed(const geo_point* a, const geo_point* b);
// The move takes the contour over.
cam_move* cam_move_new_contour(cam_contour* contour);
cam_move* cam_move_new_rapid(const geo_point* a, const geo_point* b);
// Frees the move and what its type owns; null-safe; the destructor of move lists.
void cam_move_free(void* move);
// The position the move leaves the tool at; false for retracts, user moves and two-point moves
// with neither point given.
bool cam_move_position(const cam_move* move, geo_point* out);

// --- Move lists ------------------------------------------------------------------------
cam_move_list* cam_moves_new();
// Frees the moves, their payloads (contours included) and the list; null-safe; returns null.
cam_move_list* cam_moves_free(cam_move_list* list);
// Appends a move (at the head when front is non-zero); the points are copied. A move that
// cannot be made is dropped silently.
void cam_moves_add_plunge(cam_move_list* list, unsigned char front, const geo_point* p);
void cam_moves_add_link_plunge(cam_move_list* list, unsigned char front, const geo_point* p);
void cam_moves_add_retract(cam_move_list* list, unsigned char front, const geo_point* p);
void cam_moves_add_feed(cam_move_list* list, unsigned char front, const geo_point* a, const geo_point* b);
void cam_moves_add_rapid(cam_move_list* list, unsigned char front, const geo_point* a, const geo_point* b);
// The list takes the contour over; returns the new node, or null (the contour is then freed).
geo_list_node* cam_moves_add_contour(cam_move_list* list, unsigned char front, cam_contour* contour);
// The last position reached walking back from the last move; false when there is none.
bool cam_moves_last_point(const cam_move_list* list, geo_point* out);
// Appends a closed contour as a cut path with its approach: nothing but the contour when the
// tool already stands at its start, else retract, rapid and plunge first. With a position the
// contour is first restarted there and start names that point. On 1 the contour has passed
// to the list (or was freed when memory ran out); on 0 it cannot be restarted at the position
// and the caller keeps it.
int cam_moves_add_path(cam_contour* contour, const geo_point* start, const cam_contour_pos* pos,
                       cam_move_list* list);
// Ends a toolpath at clearance: unless the last move is a rapid, a retract (when the last move
// is not one) and a rapid from the last position. Always 1.
int cam_moves_finish(cam_move_list* list);
