#pragma once
// The parts every sketch shares, as the tests write them.
#include "tests/dialogs/shapes/SketchPrinting.h"

#include <cstdlib>
#include <vector>

namespace SketchParts {

inline std::vector<SketchShape> CentreLines(int bottom)
{
    using SketchShapes::Line;
    return {Line(SketchPens::kCentreLine, {25, 150}, {275, 150}), Line(SketchPens::kCentreLine, {150, 25}, {150, bottom})};
}

inline std::vector<SketchShape> Mark(SketchPoint p)
{
    using SketchShapes::Arc;
    using SketchShapes::Line;
    const SketchPen pen = SketchPens::kMark;
    return {Arc(pen, {p.x - 6, p.y}, {p.x - 6, p.y}, p), Line(pen, {p.x - 10, p.y - 10}, {p.x + 10, p.y + 10}),
            Line(pen, {p.x - 10, p.y + 10}, {p.x + 10, p.y - 10})};
}

inline std::vector<SketchShape> Joined(std::initializer_list<std::vector<SketchShape>> parts)
{
    std::vector<SketchShape> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Every point of the sketch within the bound that keeps the toolkit's arithmetic safe.
inline bool AllPixelsBounded(const Sketch& sketch)
{
    for (const SketchShape& s : sketch.Shapes())
        for (SketchPoint p : {s.a, s.b, s.c})
            if (std::abs(p.x) > 100000 || std::abs(p.y) > 100000) return false;
    return true;
}

}  // namespace SketchParts
