#pragma once
// Readable names for table-driven cases: the case's `name` with everything but letters and
// digits turned into '_'.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

namespace test_cases {
// Cases print as their name, so test lists read as sentences rather than byte dumps. A test
// file brings this in with `using test_cases::PrintTo;` in the namespace holding its case type.
template <class Case>
    requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}
}  // namespace test_cases
