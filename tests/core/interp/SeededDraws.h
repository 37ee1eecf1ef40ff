#pragma once
// The draws of a seeded case generator: one seed always makes the same cases.
#include <random>

class SeededDraws {
protected:
    explicit SeededDraws(unsigned seed) : random(seed) {}

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }
    bool Chance(int percent) { return Pick(0, 99) < percent; }

    std::mt19937 random;
};
