#include "core/exec/DialectChoice.h"
#include "core/interp/lathe/LatheInterpreter.h"
#include "tests/core/interp/MillRig.h"

#include <gtest/gtest.h>

namespace {

TEST(DialectChoice, LatheMachineTypesGetTheLatheAndEveryOtherTypeTheMill)
{
    MillRig rig;
    for (const int type : {1, 2}) {
        auto interp = CreateInterpreter(type, &rig.canon, &rig.source, &rig.state);
        auto* lathe = dynamic_cast<LatheInterpreter*>(interp.get());
        ASSERT_NE(lathe, nullptr) << type;
        EXPECT_STREQ(lathe->GetName(), "LATHEGCODE");
    }
    for (const int type : {0, 3, 4, 7, -1}) {
        auto interp = CreateInterpreter(type, &rig.canon, &rig.source, &rig.state);
        EXPECT_EQ(dynamic_cast<LatheInterpreter*>(interp.get()), nullptr) << type;
        auto* mill = dynamic_cast<MillInterpreter*>(interp.get());
        ASSERT_NE(mill, nullptr) << type;
        EXPECT_STREQ(mill->GetName(), "MILLGCODE");
    }
}

}  // namespace
