#pragma once
// Numbers from a fixed seed, the same on every machine, for the generated cases.
#include <cmath>
#include <cstdint>
#include <random>

class SeededDraw {
public:
    explicit SeededDraw(std::uint32_t seed) : engine(seed) {}
    double Between(double lo, double hi) { return lo + (hi - lo) * (engine() / 4294967296.0); }
    int Below(int n) { return static_cast<int>(engine() % static_cast<std::uint32_t>(n)); }
    // A value between lo and hi as a dialog's four decimals keep it.
    double Typed(double lo, double hi) { return std::round(Between(lo, hi) * 1e4) / 1e4; }

private:
    std::mt19937 engine;
};
