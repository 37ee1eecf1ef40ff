#pragma once
// The operation classes by type number: tag of the job-file line, caption in the job list and
// whether the operation mills (cuts with the side of its tool, which a tap cannot).
#include <string_view>

struct OperationType {
    int type;
    std::string_view tag;
    std::string_view caption;
    bool mills = false;
};

inline constexpr int kFirstOperationType = 1;
inline constexpr int kLastOperationType = 22;

// The entry of a type number, or null for a number outside 1..22.
const OperationType* FindOperationType(int type);
