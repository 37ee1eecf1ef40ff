#pragma once
// Names that SETVN gives to parameters (#500 and up). The controller keeps one table for its
// lifetime, shared by all its interpreters, so names given by one program stay known to the
// next. Names are the lower-case, blank-free text of the normalised line.
#include <map>
#include <string>
#include <string_view>

class VariableNameTable {
public:
    // Gives number the name: the entry that held the number before (the first in name order)
    // and any earlier entry of the same name are removed first. An empty name is ignored: it
    // would stand at every position of every line.
    void Assign(std::string_view name, int number);

    // The first name, in ascending name order, that text begins with: its length and number;
    // length 0 when none does.
    struct Match {
        std::size_t length = 0;
        int number = -1;
    };
    Match Find(std::string_view text) const;

    // The number of a name, or -1.
    int NumberOf(std::string_view name) const;
    bool Empty() const { return names.empty(); }
    void Clear() { names.clear(); }

private:
    std::map<std::string, int, std::less<>> names;
};
