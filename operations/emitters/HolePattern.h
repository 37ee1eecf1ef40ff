#pragma once
// Where the holes of a pattern lie and the order in which they are visited, first hole first.
#include "operations/params/HoleParams.h"

#include <cstddef>
#include <string>
#include <vector>

struct HolePoint {
    double X = 0, Y = 0;
};

struct HolePattern {
    std::vector<HolePoint> holes;  // in visiting order, unrotated
    // Milled and pocketed holes of a rectangle's outline: an empty line follows each edge, written
    // once the given number of holes is done (an edge without holes repeats its neighbour's count).
    std::vector<size_t> edgeEnds;
    // More than kMaxHoles holes (refused by validation): none are listed.
    bool tooMany = false;
};

// A pattern of more than kMaxHoles holes is empty and tooMany; a rectangle of fewer than two
// holes a side is empty.
HolePattern VisitingOrder(const HoleCircleParams& p);
HolePattern VisitingOrder(const HoleLineParams& p);
HolePattern VisitingOrder(const HoleListParams& p);
HolePattern VisitingOrder(const HoleRectangleParams& p);

// Refusal of patterns too large to write or whose numbers leave the printable range; empty when
// the pattern is sound. Checked after the pattern's own checks.
std::string CheckPatternBounds(const HoleCircleParams& p);
std::string CheckPatternBounds(const HoleLineParams& p);
std::string CheckPatternBounds(const HoleListParams& p);
std::string CheckPatternBounds(const HoleRectangleParams& p);
