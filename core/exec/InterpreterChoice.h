#pragma once
// The interpreter dialect of a machine type, as the executors build it.
#include "core/interp/GCodeInterpreter.h"

#include <memory>

// 3 the tangential knife, 4 the 3D printer, any other value the mill (the lathe types 1 and 2
// among them until the lathe dialect is built).
std::unique_ptr<GCodeInterpreter> CreateInterpreter(int machine_type, Canon* canon, GcodeContainer* source,
                                                    MachineState* state);
