// The work offsets of the fixture table, kept in the machine state's parameters.
#include "core/Controller.h"

#include "core/MachineState.h"

namespace {

// Parameter of fixture index 0 to 254, axis 0 to 5; -1 for anything else. G54 to G59 sit at
// #5221, the extended systems from #7001, each fixture 20 numbers apart.
int FixtureParameter(int fixture, int axis)
{
    if (fixture < 0 || fixture > 254 || axis < 0 || axis > 5) return -1;
    return (fixture < 6 ? 5221 : 6881) + 20 * fixture + axis;
}

}  // namespace

int Controller::GetFixtureOffset(MachineState* state, int fixture, int axis, double* value)
{
    const int number = FixtureParameter(fixture, axis);
    if (state == nullptr || value == nullptr || number < 0) return -2;
    *value = state->parameters[std::size_t(number)];
    return 0;
}

int Controller::SetFixtureOffset(MachineState* state, int fixture, int axis, double value)
{
    const int number = FixtureParameter(fixture, axis);
    if (state == nullptr || number < 0) return -2;
    state->parameters[std::size_t(number)] = value;
    return 0;
}
