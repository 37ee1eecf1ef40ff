#pragma once
// The work offsets (fixtures) inside a machine state's parameters. Fixture f counts from 0
// (0 = G54 ... 5 = G59, 6 = G54.1 P1 and on), axis a from 0 to 5 (X, Y, Z, A, B, C):
// fixtures 0 to 5 are at #5221 + 20f + a, the others at #6881 + 20f + a (G54.1 P1 X is #7001).
//
// The second block runs into the tool table from fixture 45 on (#7781 is tool 1's X offset), so
// the table ends at fixture 44 (G54.1 P39): a fixture beyond it would overwrite tool values.
#include "core/ApiResult.h"
#include "core/machine/MachineState.h"

namespace FixtureTable {

constexpr int kFixtureCount = 45;  // fixtures 0..44
constexpr int kAxisCount = 6;

// The parameter number of a fixture's axis, or -1 outside 0..44 and 0..5.
inline int ParameterNumber(int fixture, int axis)
{
    if (fixture < 0 || fixture >= kFixtureCount || axis < 0 || axis >= kAxisCount) return -1;
    return (fixture < 6 ? 5221 : 6881) + 20 * fixture + axis;
}

// A fixture's axis value in the state: ApiResult::Ok, or BadArgument for a null pointer or a
// fixture or axis out of range.
inline int ReadOffset(const MachineState* state, int fixture, int axis, double* value)
{
    const int number = ParameterNumber(fixture, axis);
    if (!state || !value || number < 0) return ApiResult::BadArgument;
    *value = state->parameters[number];
    return ApiResult::Ok;
}

inline int WriteOffset(MachineState* state, int fixture, int axis, double value)
{
    const int number = ParameterNumber(fixture, axis);
    if (!state || number < 0) return ApiResult::BadArgument;
    state->parameters[number] = value;
    return ApiResult::Ok;
}

}  // namespace FixtureTable
