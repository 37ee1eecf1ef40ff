#pragma once
// A rectangle's outline as walls (WallCheck.h), drawn from its reference point as the machinist
// gives it, for the checks of the operations that cut or face rectangles.
#include "tests/operations/paths/WallCheck.h"

#include <cmath>
#include <numbers>

namespace RectangleOutline {

using WallCheck::Pt;

// The outline's corners before it is turned: its box from the reference point's place.
struct Box {
    double xmin, xmax, ymin, ymax;
};

inline Box BoxOf(double x, double y, double length, double width, int orign)
{
    switch (orign) {
    case 0: return {x, x + length, y - width, y};
    case 1: return {x - length, x, y - width, y};
    case 2: return {x - length / 2, x + length / 2, y - width / 2, y + width / 2};
    case 3: return {x, x + length, y, y + width};
    default: return {x - length, x, y, y + width};
    }
}

// The outline with corners of radius c, counter-clockwise, turned by `degrees` about `about`.
inline WallCheck::Contour Outline(const Box& b, double c, Pt about, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    auto turn = [&](Pt p) {
        const double dx = p.x - about.x, dy = p.y - about.y;
        return Pt{about.x + dx * std::cos(a) - dy * std::sin(a), about.y + dx * std::sin(a) + dy * std::cos(a)};
    };
    // Each side from its start to its end, and the corner after it about its centre.
    const Pt sides[4][2] = {{{b.xmin + c, b.ymin}, {b.xmax - c, b.ymin}},
                            {{b.xmax, b.ymin + c}, {b.xmax, b.ymax - c}},
                            {{b.xmax - c, b.ymax}, {b.xmin + c, b.ymax}},
                            {{b.xmin, b.ymax - c}, {b.xmin, b.ymin + c}}};
    const Pt centres[4] = {{b.xmax - c, b.ymin + c}, {b.xmax - c, b.ymax - c}, {b.xmin + c, b.ymax - c},
                           {b.xmin + c, b.ymin + c}};
    WallCheck::Contour walls;
    for (int i = 0; i < 4; ++i) {
        walls.push_back({false, turn(sides[i][0]), turn(sides[i][1]), {}, 0, 0, 0, 2 * i + 1});
        if (c > 0) walls.push_back(WallCheck::ArcWall(turn(sides[i][1]), turn(sides[(i + 1) % 4][0]), turn(centres[i]), true, 2 * i + 2));
    }
    return walls;
}

}  // namespace RectangleOutline
