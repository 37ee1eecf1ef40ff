#pragma once
// Checks that look at every number of a record (an operation's, the job's or the tool's) through
// its field list: the range every number keeps, and what the four decimals of the job-file line
// make of it.
//
// The four decimals: "%.4f" moves a value by at most 0.00005, the job's resolution, and a value
// it moves is kept when that changes nothing that matters. Two things would matter, and a value
// that does either is refused with "<field> must have at most 4 decimals":
//  - a value other than 0 that would be saved as 0 (below 0.00005 in size): 0 often means
//    "none" (no rotation, a sharp corner), so the reloaded job would cut something else;
//  - a value whose rounding makes the operation fail a check that it passed as entered, with
//    the job and the tool rounded alike: the saved job would be refused when opened again.
#include "common/Numbers.h"
#include "operations/base/Limits.h"

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

namespace RecordChecks {

inline constexpr const char* kMoreThanFourDecimals = " must have at most 4 decimals";

// The fields the checks look at: a record's CheckedFields where it has values that do not count
// (the unused entries of a hole list), else its JobLineFields.
template <class Record, class Visitor>
void VisitChecked(Record& r, Visitor&& v)
{
    using Plain = std::remove_const_t<Record>;
    if constexpr (requires { Plain::CheckedFields(r, v); }) Plain::CheckedFields(r, v);
    else Plain::JobLineFields(r, v);
}

// Calls f(name, value) for each checked number, in order.
template <class Record, class F>
void ForEachNumber(Record& r, F&& f)
{
    VisitChecked(r, [&](std::string_view name, auto&& field) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, double>) f(name, field);
    });
}

// "<field> is out of range" for the first number that is not finite or beyond kMaxMagnitude.
template <class Record>
std::string OutOfRange(const Record& r)
{
    std::string message;
    ForEachNumber(r, [&](std::string_view name, double v) {
        if (message.empty() && !(std::fabs(v) <= kMaxMagnitude)) message = std::string(name) + kOutOfRange;
    });
    return message;
}

// The value as the job-file line gives it back.
inline double AsSaved(double v)
{
    double back = v;
    Numbers::ParseDouble(Numbers::Fixed(v, 4), back);
    return back;
}

// The record with its number `index` (0-based, in field order) as the job-file line gives it back,
// or with every number so when index is negative.
template <class Record>
Record AsSaved(Record r, int index = -1)
{
    int i = 0;
    ForEachNumber(r, [&](std::string_view, double& v) {
        if (index < 0 || i == index) v = AsSaved(v);
        ++i;
    });
    return r;
}

// The message naming number `index`, and the count of numbers.
template <class Record>
std::string TooManyDecimals(const Record& r, int index)
{
    std::string message;
    int i = 0;
    ForEachNumber(r, [&](std::string_view name, double) {
        if (i++ == index) message = std::string(name) + kMoreThanFourDecimals;
    });
    return message;
}

template <class Record>
int NumberCount(const Record& r)
{
    int n = 0;
    ForEachNumber(r, [&](std::string_view, double) { ++n; });
    return n;
}

// The message for the first number other than 0 that would be saved as 0.
template <class Record>
std::string VanishingNumber(const Record& r)
{
    std::string message;
    ForEachNumber(r, [&](std::string_view name, double v) {
        if (message.empty() && v != 0 && AsSaved(v) == 0) message = std::string(name) + kMoreThanFourDecimals;
    });
    return message;
}

// The message for the first number of r whose rounding alone makes fails(rounded record) true;
// empty when there is none.
template <class Record, class Fails>
std::string FirstRoundingThatFails(const Record& r, Fails&& fails)
{
    for (int i = 0, n = NumberCount(r); i < n; ++i)
        if (fails(AsSaved(r, i))) return TooManyDecimals(r, i);
    return {};
}

}  // namespace RecordChecks
