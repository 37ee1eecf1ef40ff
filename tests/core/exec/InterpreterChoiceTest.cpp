// The dialect each machine type gets, and that both executors of a controller build it from
// the profile's machine type.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/exec/GcodeExec.h"
#include "core/exec/InterpreterChoice.h"
#include "core/interp/MillInterpreter.h"
#include "core/interp/rp/rpInterpreter.h"
#include "core/interp/tang/TangInterpreter.h"
#include "tests/core/ControllerFixture.h"
#include "tests/core/interp/MillRig.h"

#include <string>

namespace {

// Names the dialect of an interpreter by its dynamic type and checks which one a machine type
// leads to. One test asks CreateInterpreter directly, on the parts of a MillRig; the other goes
// the long way, through a profile and a controller started from it. Both hand the result to
// DialectOf, so the two paths are held to the same classification.
enum class Dialect { Mill, Knife, Printer };

// Knife and printer are tried before the mill, so an interpreter that also derives from
// MillInterpreter still counts as the special one. A null pointer or a foreign type fails the
// expectation, yet Mill is returned.
Dialect DialectOf(const GCodeInterpreter* interp)
{
    if (dynamic_cast<const TangInterpreter*>(interp)) return Dialect::Knife;
    if (dynamic_cast<const rpInterpreter*>(interp)) return Dialect::Printer;
    EXPECT_NE(dynamic_cast<const MillInterpreter*>(interp), nullptr);
    return Dialect::Mill;
}

struct TypeCase {
    int machine_type;
    Dialect dialect;
};

TEST(InterpreterChoice, EachMachineTypeGetsItsDialect)
{
    MillRig rig;
    // 5 and -1 have no dialect of their own and must fall back to the mill.
    for (const TypeCase c : {TypeCase{0, Dialect::Mill}, TypeCase{1, Dialect::Mill}, TypeCase{2, Dialect::Mill},
                             TypeCase{3, Dialect::Knife}, TypeCase{4, Dialect::Printer}, TypeCase{5, Dialect::Mill},
                             TypeCase{-1, Dialect::Mill}}) {
        const auto interp = CreateInterpreter(c.machine_type, &rig.canon, &rig.source, &rig.state);
        EXPECT_EQ(DialectOf(interp.get()), c.dialect) << c.machine_type;
    }
    const auto printer = CreateInterpreter(4, &rig.canon, &rig.source, &rig.state);
    EXPECT_STREQ(static_cast<rpInterpreter*>(printer.get())->GetName(), "3D_PRINTER_GCODE");
}

class InterpreterChoiceTest : public ControllerFixture {};

TEST_F(InterpreterChoiceTest, BothExecutorsRunTheDialectOfTheProfilesMachineType)
{
    // Ending on 0 after 3 and 4 shows that no earlier dialect is left over.
    for (const TypeCase c : {TypeCase{3, Dialect::Knife}, TypeCase{4, Dialect::Printer}, TypeCase{0, Dialect::Mill}}) {
        // Cleaning up saves the profile: it is written in between.
        ASSERT_EQ(tvCntlCleanup(kInstance), 0);
        WriteProfile("[DefaultMode]\nControlMode=" + std::to_string(c.machine_type) + "\n");
        ASSERT_EQ(tvCntlInit(ProfileBase().c_str(), kInstance), kInstance);
        Controller& controller = *ControllerTable::Find(kInstance);
        EXPECT_EQ(DialectOf(controller.GetFileExec()->GetInterpreter()), c.dialect) << c.machine_type;
        EXPECT_EQ(DialectOf(controller.GetMdiExec()->GetInterpreter()), c.dialect) << c.machine_type;
    }
}

}  // namespace
