// Vectors of contours the caller owns: freeing them all.
#pragma once

#include "geometry/cam/model/Contour.h"

#include <vector>

// Frees every contour of the vector and empties it.
inline void freeContours(std::vector<cam_contour*>& contours)
{
    for (cam_contour* c : contours)
        cam_contour_free(c);
    contours.clear();
}
