/*
 * Picks the interpreter class with one switch on the machine type number and passes it the
 * caller's canonical layer, program source and machine state; each call builds a new interpreter,
 * which the caller then owns.
 */
#include "core/exec/InterpreterChoice.h"

#include "core/interp/MillInterpreter.h"
#include "core/interp/rp/rpInterpreter.h"
#include "core/interp/tang/TangInterpreter.h"

namespace {

constexpr int kKnifeMachine = 3;
constexpr int kPrinterMachine = 4;

}  // namespace

std::unique_ptr<GCodeInterpreter> CreateInterpreter(int machine_type, Canon* canon, GcodeContainer* source,
                                                    MachineState* state)
{
    switch (machine_type) {
    case kKnifeMachine: return std::make_unique<TangInterpreter>(canon, source, state);
    case kPrinterMachine: return std::make_unique<rpInterpreter>(canon, source, state);
    default: return std::make_unique<MillInterpreter>(canon, source, state);
    }
}
