// A count or index the kernel keeps as an int, as the size that addresses its arrays.
#pragma once

#include <cstddef>

inline std::size_t sz(int n) { return static_cast<std::size_t>(n); }
