#pragma once
// Readable names for table-driven cases: the case's `name` with everything but letters and
// digits turned into '_'.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}
