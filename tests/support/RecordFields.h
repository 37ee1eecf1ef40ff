#pragma once
// A record's fields as its job line lists them, each number exactly ("Dia=1.2345;Num=6;"): two
// records whose texts are equal hold the same values to the last bit, which the job line's
// four decimals do not show.
#include "common/Numbers.h"

#include <string>
#include <string_view>
#include <type_traits>

template <class Record>
std::string ExactFields(const Record& record)
{
    std::string text;
    Record::JobLineFields(record, [&text](const char* name, const auto& value) {
        using T = std::remove_cvref_t<decltype(value)>;
        text += name;
        text += '=';
        if constexpr (std::is_floating_point_v<T>) text += Numbers::Exact(value);
        else if constexpr (std::is_arithmetic_v<T>) text += Numbers::Int(value);
        else text += std::string_view(value);
        text += ';';
    });
    return text;
}
