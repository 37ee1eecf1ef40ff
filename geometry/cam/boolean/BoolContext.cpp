#include "geometry/cam/boolean/BoolContext.h"

#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <initializer_list>

cam_bool_context* cam_bool_context_new(cam_region* region)
{
    auto* context = static_cast<cam_bool_context*>(geo_alloc(sizeof(cam_bool_context)));
    if (!context)
        return nullptr;
    *context = {region, geo_list_new(), geo_list_new(), geo_list_new(), geo_list_new(), geo_list_new(), 0};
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
    for (geo_list* list : {context->pieces, context->inside, context->outside, context->same, context->opposite})
        geo_list_delete_with(list, cam_bool_piece_free);
    geo_free(context);
}

cam_bool_piece* cam_bool_piece_new(cam_edge_use* source, geo_edge* edge, int run)
{
    auto* piece = static_cast<cam_bool_piece*>(geo_alloc(sizeof(cam_bool_piece)));
    if (piece)
        *piece = {source, edge, edge, run, nullptr};
    return piece;
}

void cam_bool_piece_free(void* piece)
{
    if (!piece)
        return;
    geo_edge_free(static_cast<cam_bool_piece*>(piece)->edge);
    geo_free(piece);
}

cam_tolerance_scope::cam_tolerance_scope(double tolerance) : saved_(geo_numeric_tolerance())
{
    geo_set_tolerance(tolerance);
}

cam_tolerance_scope::~cam_tolerance_scope()
{
    geo_set_tolerance(saved_);
}
