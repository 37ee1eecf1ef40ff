#pragma once
// The interpreter dialect an executor builds for the profile's machine type.
#include <memory>

class Canon;
class GCodeInterpreter;
class GcodeContainer;
class MachineState;

// 1 and 2 lathe, 3 tangential knife, 4 3D printer, any other value mill.
std::unique_ptr<GCodeInterpreter> CreateInterpreter(int machine_type, Canon* canon, GcodeContainer* source,
                                                    MachineState* state);
// Which dialect serves a machine type: types with the same number share one.
int DialectOf(int machine_type);
