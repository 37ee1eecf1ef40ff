// Cutter radius compensation of the mill. Only G40 is carried out yet: G41 and G42 are
// refused, so compensation is never on and the compensated moves are never reached.
#include "core/interp/MillInterpreter.h"

#include "core/interp/InterpreterTrace.h"

namespace {

constexpr int kCompNotSupported = 209;

}  // namespace

int MillInterpreter::convert_cutter_compensation(int code, GCodeBlock&, MachineState& state)
{
    if (code == 400) return comp_off(state);
    INTERP_CHECK(code != 410 && code != 420, 21);
    INTERP_ERROR(kCompNotSupported);
}

int MillInterpreter::comp_off(MachineState&)
{
    P(4007) = 400;
    for (int n = 5157; n <= 5159; ++n) P(n) = kUnset;
    return 0;
}

int MillInterpreter::advanced_straight_comp(int, GCodeBlock&, MachineState&, double, double, double, double, double,
                                            double)
{
    INTERP_ERROR(kCompNotSupported);
}

int MillInterpreter::convert_straight_comp2(int, GCodeBlock&, MachineState&, double, double, double, double, double,
                                            double)
{
    INTERP_ERROR(kCompNotSupported);
}

int MillInterpreter::convert_arc_comp(int, GCodeBlock&, MachineState&, double, double, double, double, double, double)
{
    INTERP_ERROR(kCompNotSupported);
}

int MillInterpreter::convert_arc_comp_start(int, GCodeBlock&, MachineState&, double, double, double, double, double,
                                            double)
{
    INTERP_ERROR(206);
}
