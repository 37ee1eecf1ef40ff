/*
 * Keeps the memory behind a region boolean's pieces: records are carved from blocks chained on the
 * context, while the edges they own are freed one by one. Both handing on and dropping a piece go
 * through cam_bool_piece_take_edge, so an edge is given up once. Freeing a context may still write
 * to the source uses of whole pieces, so those uses must outlive it.
 */
#include "geometry/cam/boolean/BoolContext.h"

#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <cstddef>
#include <initializer_list>
#include <utility>

namespace {

// Pieces a block: a few hundred, about 12 KB.
constexpr std::size_t kPiecesPerBlock = 256;

} // namespace

struct cam_bool_piece_block {
    cam_bool_piece_block* next;
    std::size_t used;
    cam_bool_piece pieces[kPiecesPerBlock];
};

cam_bool_context* cam_bool_context_new(cam_region* region)
{
    auto* context = static_cast<cam_bool_context*>(geo_alloc(sizeof(cam_bool_context)));
    if (!context)
        return nullptr;
    *context = {region, geo_list_new(), geo_list_new(), geo_list_new(), geo_list_new(), geo_list_new(), 0, nullptr};
    if (!context->pieces || !context->inside || !context->outside || !context->same || !context->opposite) {
        cam_bool_context_free(context);
        return nullptr;
    }
    return context;
}

void cam_bool_context_free(cam_bool_context* context)
{
    if (!context)
        return;
    // The lists go before the blocks, since dropping a piece reads its record there.
    for (geo_list* list : {context->pieces, context->inside, context->outside, context->same, context->opposite})
        geo_list_delete_with(list, cam_bool_piece_drop);
    while (cam_bool_piece_block* block = context->blocks) {
        context->blocks = block->next;
        geo_free(block);
    }
    geo_free(context);
}

cam_bool_piece* cam_bool_piece_new(cam_bool_context* context, cam_edge_use* source, geo_edge* edge, int run,
                                   bool whole)
{
    cam_bool_piece_block* block = context->blocks;
    // Only the head block is carved from: once its 256 records are used, the next piece takes
    // index 0 of a new head.
    if (!block || block->used == kPiecesPerBlock) {
        block = static_cast<cam_bool_piece_block*>(geo_alloc(sizeof(cam_bool_piece_block)));
        if (!block)
            return nullptr;
        block->next = context->blocks;
        block->used = 0;
        context->blocks = block;
    }
    cam_bool_piece* piece = &block->pieces[block->used++];
    *piece = {source, edge, edge, run, whole};
    // The piece is on no list yet; until the caller files it, freeing the context frees its record
    // but not its edge.
    return piece;
}

geo_edge* cam_bool_piece_take_edge(cam_bool_piece* piece)
{
    // With the edge already gone the use is left alone, so a second call changes nothing.
    if (piece->whole && piece->edge)
        piece->source_use->edge = nullptr;
    return std::exchange(piece->edge, nullptr);
}

void cam_bool_piece_drop(void* piece)
{
    if (piece)
        geo_edge_free(cam_bool_piece_take_edge(static_cast<cam_bool_piece*>(piece)));
}

// The old tolerance is read before the body replaces it, so nested scopes restore the outer one's
// value.
cam_tolerance_scope::cam_tolerance_scope(double tolerance) : saved_(geo_numeric_tolerance())
{
    geo_set_tolerance(tolerance);
}

cam_tolerance_scope::~cam_tolerance_scope()
{
    geo_set_tolerance(saved_);
}
