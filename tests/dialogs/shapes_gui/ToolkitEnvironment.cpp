// One toolkit for the whole test program; an assertion of the toolkit fails the running test
// instead of opening a box nobody answers.
#include "tests/support/WxApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ToolkitEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        app = std::make_unique<WxTestApp>();
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE() << "toolkit assertion " << cond << " in " << func << " (" << file << ":" << line
                          << "): " << msg;
        });
    }
    void TearDown() override { app.reset(); }

private:
    std::unique_ptr<WxTestApp> app;
};

[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

}  // namespace
