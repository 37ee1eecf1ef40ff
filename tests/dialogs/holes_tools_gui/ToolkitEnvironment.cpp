// One toolkit for the whole test program; its assertions fail the running test.
#include "tests/support/WxApp.h"

namespace {

[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

}  // namespace
