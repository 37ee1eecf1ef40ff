/*
 * Maps a machine type to one of four dialect numbers and builds the interpreter class for that
 * number, so a caller can compare two numbers first and keep its interpreter when they match.
 */
#include "core/exec/DialectChoice.h"

#include "core/interp/MillInterpreter.h"
#include "core/interp/lathe/LatheInterpreter.h"
#include "core/interp/rp/rpInterpreter.h"
#include "core/interp/tang/TangInterpreter.h"

namespace {

constexpr int kMillDialect = 0;
constexpr int kLatheDialect = 1;
constexpr int kKnifeDialect = 2;
constexpr int kPrinterDialect = 3;

constexpr int kKnifeMachine = 3;
constexpr int kPrinterMachine = 4;

}  // namespace

int DialectOf(int machine_type)
{
    switch (machine_type) {
    // Going from type 1 to 2 stays at dialect 1, while 2 to 3 goes from 1 to 2.
    case 1: case 2: return kLatheDialect;
    case kKnifeMachine: return kKnifeDialect;
    case kPrinterMachine: return kPrinterDialect;
    // A type outside 1 to 4, such as 0 or 7, ends here.
    default: return kMillDialect;
    }
}

std::unique_ptr<GCodeInterpreter> CreateInterpreter(int machine_type, Canon* canon, GcodeContainer* source,
                                                    MachineState* state)
{
    switch (DialectOf(machine_type)) {
    case kLatheDialect: return std::make_unique<LatheInterpreter>(canon, source, state);
    case kKnifeDialect: return std::make_unique<TangInterpreter>(canon, source, state);
    case kPrinterDialect: return std::make_unique<rpInterpreter>(canon, source, state);
    default: return std::make_unique<MillInterpreter>(canon, source, state);
    }
}
