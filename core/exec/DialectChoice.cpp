#include "core/exec/DialectChoice.h"

#include "core/interp/MillInterpreter.h"
#include "core/interp/lathe/LatheInterpreter.h"

namespace {

constexpr int kMillDialect = 0;
constexpr int kLatheDialect = 1;

}  // namespace

int DialectOf(int machine_type)
{
    return machine_type == 1 || machine_type == 2 ? kLatheDialect : kMillDialect;
}

std::unique_ptr<GCodeInterpreter> CreateInterpreter(int machine_type, Canon* canon, GcodeContainer* source,
                                                    MachineState* state)
{
    if (DialectOf(machine_type) == kLatheDialect) return std::make_unique<LatheInterpreter>(canon, source, state);
    return std::make_unique<MillInterpreter>(canon, source, state);
}
