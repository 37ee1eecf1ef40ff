#pragma once
// The operation classes by type number: tag of the job-file line and caption in the job list.
#include <string_view>

struct OperationType {
    int type;
    std::string_view tag;
    std::string_view caption;
};

inline constexpr int kFirstOperationType = 1;
inline constexpr int kLastOperationType = 22;

// The entry of a type number, or null for a number outside 1..22.
const OperationType* FindOperationType(int type);
