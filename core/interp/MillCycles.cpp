// Canned cycles of the mill. G80, G80.1 and G80.2 end a cycle; the drilling, tapping and
// boring cycles themselves are not carried out yet and are refused.
#include "core/interp/MillInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

int MillInterpreter::convert_cycle(int code, GCodeBlock& block, MachineState& state, int)
{
    if (block.l_number == -1) block.l_number = 1;
    state.cycle_repeat = block.l_number;
    switch (code) {
    case 800:
        canon->CycleCancel();
        P(4001) = state.default_motion;
        P(4009) = 800;
        cycle_flag = false;
        return 0;
    case 801:
        P(4009) = 801;
        return 0;
    case 802:
        P(4009) = 802;
        canon->CycleCancel();
        cycle_flag = false;
        return 0;
    default:
        INTERP_ERROR(210);
    }
}
