// The mill's modal-group tables and the construction of the dialect.
#include "core/interp/MillInterpreter.h"

#include "core/interp/InterpreterErrors.h"

#include <initializer_list>

namespace {

struct GroupCodes {
    int group;
    std::initializer_list<int> codes;  // G codes times ten, or M numbers
};

// Every G code the mill knows, by modal group.
constexpr GroupCodes kGGroups[] = {
    {0, {40, 100, 280, 300, 520, 530, 600, 650, 920, 921, 922, 923}},
    {1, {0, 10, 20, 30, 60, 120, 130, 310, 311, 312, 313, 320, 801, 802}},
    {2, {170, 180, 190}},
    {3, {900, 910}},
    {4, {901, 911}},
    {5, {930, 940, 950}},
    {6, {200, 210, 700, 710}},
    {7, {400, 410, 420}},
    {8, {430, 440, 490}},
    {9, {730, 740, 760, 800, 810, 820, 830, 831, 832, 840, 842, 843, 850, 860, 870, 880, 890}},
    {10, {980, 990, 991}},
    {11, {500, 510}},
    {12, {660, 661, 670}},
    {13, {960, 970}},
    {14, {540, 541, 550, 560, 570, 580, 590, 591, 592, 593}},
    {15, {80, 90, 610, 611, 640}},
    {16, {680, 690}},
    {17, {150, 160}},
    {18, {401, 402}},
};

constexpr GroupCodes kMGroups[] = {
    {5, {29, 62, 63, 64, 65, 66}},
    {6, {6}},
    {7, {3, 4, 5}},
    {8, {7, 8, 9}},
    {9, {46, 47, 48, 49}},
};

// Group 4: stops, sub-programs and M-code macros (M0 to M2, M10 to M28, M30 to M45, M50 to
// M61, M67 to M99). M3 to M9, M29, M46 to M49 and M62 to M66 belong to the other groups.
bool IsStopGroupM(int code)
{
    return code <= 2 || (code >= 10 && code <= 28) || (code >= 30 && code <= 45) || (code >= 50 && code <= 61) ||
           code >= 67;
}

}  // namespace

MillInterpreter::MillInterpreter(Canon* canon, GcodeContainer* source, MachineState* state)
    : MillInterpreter(canon, source, state, kName)
{
}

MillInterpreter::MillInterpreter(Canon* canon, GcodeContainer* source, MachineState* state, const char* dialect_name)
    : GCodeInterpreter(canon, source, state),
      word_conflicts{{GCodeBlock::A, GCodeBlock::U, kErrorAWordWithUWordNotSupported},
                     {GCodeBlock::B, GCodeBlock::V, kErrorBWordWithVWordNotSupported},
                     {GCodeBlock::C, GCodeBlock::W, kErrorCWordWithWWordNotSupported}},
      name(dialect_name)
{
    cycle_flag = false;
    for (const auto& group : kGGroups)
        for (const int code : group.codes) g_group_table[std::size_t(code)] = group.group;
    for (int code = 0; code < kMTableSize; ++code)
        if (IsStopGroupM(code)) m_group_table[std::size_t(code)] = 4;
    for (const auto& group : kMGroups)
        for (const int code : group.codes) m_group_table[std::size_t(code)] = group.group;
}
