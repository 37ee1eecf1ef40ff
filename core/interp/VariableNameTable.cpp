/*
 * Keeps names and numbers paired one to one, so that a line's text can be matched against names
 * and a name turned into its number.
 */
#include "core/interp/VariableNameTable.h"

void VariableNameTable::Assign(std::string_view name, int number)
{
    if (name.empty()) return;
    for (auto it = names.begin(); it != names.end(); ++it) {
        if (it->second == number) {
            names.erase(it);
            break;
        }
    }
    // Needed because emplace would keep an existing entry and drop the new number.
    names.erase(std::string(name));
    names.emplace(std::string(name), number);
}

VariableNameTable::Match VariableNameTable::Find(std::string_view text) const
{
    for (const auto& [name, number] : names)
        if (text.substr(0, name.size()) == name) return {name.size(), number};
    return {};
}

int VariableNameTable::NumberOf(std::string_view name) const
{
    const auto it = names.find(name);
    return it == names.end() ? -1 : it->second;
}
