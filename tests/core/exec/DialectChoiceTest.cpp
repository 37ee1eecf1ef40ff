// The dialect each machine type gets, and that both executors of a controller build it from
// the profile's machine type.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/exec/DialectChoice.h"
#include "core/exec/GcodeExec.h"
#include "core/interp/MillInterpreter.h"
#include "core/interp/lathe/LatheInterpreter.h"
#include "core/interp/rp/rpInterpreter.h"
#include "core/interp/tang/TangInterpreter.h"
#include "tests/core/ControllerFixture.h"
#include "tests/core/interp/MillRig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Dialect { Mill, Lathe, Knife, Printer };

// Asks for each special dialect by run-time type and leaves the mill for last. Anything else, a
// null pointer included, fails the test here but still returns Mill, because a function with a
// return value cannot use a fatal ASSERT.
Dialect KindOf(const GCodeInterpreter* interp)
{
    if (dynamic_cast<const LatheInterpreter*>(interp)) return Dialect::Lathe;
    if (dynamic_cast<const TangInterpreter*>(interp)) return Dialect::Knife;
    if (dynamic_cast<const rpInterpreter*>(interp)) return Dialect::Printer;
    EXPECT_NE(dynamic_cast<const MillInterpreter*>(interp), nullptr);
    return Dialect::Mill;
}

struct TypeCase {
    int machine_type;
    Dialect dialect;
};

TEST(DialectChoice, LatheMachineTypesGetTheLatheAndEveryOtherTypeTheMill)
{
    MillRig rig;
    // Two machine types share the lathe, and the name is read through the lathe type once the cast
    // has succeeded.
    for (const int type : {1, 2}) {
        auto interp = CreateInterpreter(type, &rig.canon, &rig.source, &rig.state);
        auto* lathe = dynamic_cast<LatheInterpreter*>(interp.get());
        ASSERT_NE(lathe, nullptr) << type;
        EXPECT_STREQ(lathe->GetName(), "LATHEGCODE");
    }
    // Neither 7 nor -1 has a dialect of its own, so unknown numbers fall back to the mill instead
    // of yielding no interpreter.
    for (const int type : {0, 7, -1}) {
        auto interp = CreateInterpreter(type, &rig.canon, &rig.source, &rig.state);
        EXPECT_EQ(dynamic_cast<LatheInterpreter*>(interp.get()), nullptr) << type;
        auto* mill = dynamic_cast<MillInterpreter*>(interp.get());
        ASSERT_NE(mill, nullptr) << type;
        EXPECT_STREQ(mill->GetName(), "MILLGCODE");
    }
}

TEST(DialectChoice, EachMachineTypeGetsItsDialect)
{
    MillRig rig;
    for (const TypeCase c : {TypeCase{0, Dialect::Mill}, TypeCase{1, Dialect::Lathe}, TypeCase{2, Dialect::Lathe},
                             TypeCase{3, Dialect::Knife}, TypeCase{4, Dialect::Printer}, TypeCase{5, Dialect::Mill},
                             TypeCase{-1, Dialect::Mill}}) {
        const auto interp = CreateInterpreter(c.machine_type, &rig.canon, &rig.source, &rig.state);
        EXPECT_EQ(KindOf(interp.get()), c.dialect) << c.machine_type;
    }
    const auto printer = CreateInterpreter(4, &rig.canon, &rig.source, &rig.state);
    // static_cast checks nothing at run time. It relies on type 4 being an rpInterpreter, which
    // the loop above tests.
    EXPECT_STREQ(static_cast<rpInterpreter*>(printer.get())->GetName(), "3D_PRINTER_GCODE");
}

TEST(DialectChoice, TypesShareADialectOnlyWhenTheyGetTheSameInterpreter)
{
    EXPECT_EQ(DialectOf(1), DialectOf(2));
    EXPECT_EQ(DialectOf(0), DialectOf(5));
    EXPECT_EQ(DialectOf(0), DialectOf(-1));
    // One machine type stands for each of the four dialects. Both orders of every unequal pair are
    // compared, twelve in all.
    for (const int a : {0, 1, 3, 4}) {
        for (const int b : {0, 1, 3, 4}) {
            if (a != b) {
                EXPECT_NE(DialectOf(a), DialectOf(b)) << a << " " << b;
            }
        }
    }
}

class DialectChoiceTest : public ControllerFixture {};

TEST_F(DialectChoiceTest, BothExecutorsRunTheDialectOfTheProfilesMachineType)
{
    // Each round asks for a different dialect than the one before, so an interpreter left over
    // from the previous round would be noticed.
    for (const TypeCase c : {TypeCase{3, Dialect::Knife}, TypeCase{4, Dialect::Printer}, TypeCase{1, Dialect::Lathe},
                             TypeCase{0, Dialect::Mill}}) {
        // Cleaning up saves the profile: it is written in between.
        ASSERT_EQ(tvCntlCleanup(kInstance), 0);
        // ControlMode is the profile key that carries the machine type. It has to be in the file
        // before tvCntlInit reads it.
        WriteProfile("[DefaultMode]\nControlMode=" + std::to_string(c.machine_type) + "\n");
        // On success this returns the instance number, unlike the zero that tvCntlCleanup returns.
        ASSERT_EQ(tvCntlInit(ProfileBase().c_str(), kInstance), kInstance);
        // Looked up anew in every round, since the controller of the round before has been cleaned
        // up.
        Controller& controller = *ControllerTable::Find(kInstance);
        // The file and MDI executors each hold their own interpreter, so both are checked.
        EXPECT_EQ(KindOf(controller.GetFileExec()->GetInterpreter()), c.dialect) << c.machine_type;
        EXPECT_EQ(KindOf(controller.GetMdiExec()->GetInterpreter()), c.dialect) << c.machine_type;
    }
}

}  // namespace
