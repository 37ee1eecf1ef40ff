#pragma once
// A wxWidgets application for tests that need the toolkit: construct one per test (or per
// suite) before creating windows; GUI tests run under xvfb-run.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <memory>
#include <string>

class WxTestApp {
public:
    WxTestApp();
    // Starts the toolkit with the given application (owned by the toolkit from here on); its
    // OnInit runs as the program's would.
    explicit WxTestApp(wxApp* application);
    ~WxTestApp();
    WxTestApp(const WxTestApp&) = delete;
    WxTestApp& operator=(const WxTestApp&) = delete;

    // Runs pending events until none is left.
    void Yield();
};

// One toolkit for a whole test program, registered with testing::AddGlobalTestEnvironment; an
// assertion of the toolkit fails the running test instead of opening a box nobody answers.
class ToolkitEnvironment : public testing::Environment {
public:
    // appName, when given, is the application name the toolkit reports (it names folders).
    explicit ToolkitEnvironment(std::string appName = {}) : name(std::move(appName)) {}
    void SetUp() override;
    void TearDown() override { app.reset(); }

private:
    std::string name;
    std::unique_ptr<WxTestApp> app;
};
