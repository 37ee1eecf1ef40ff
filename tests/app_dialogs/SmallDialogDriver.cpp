#include "tests/app_dialogs/SmallDialogDriver.h"

#include "app/AppFolders.h"
#include "tests/support/WxApp.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// One toolkit for the whole test program; an assertion of the toolkit fails the running test
// instead of opening a box nobody answers.
class ToolkitEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        app = std::make_unique<WxTestApp>();
        wxTheApp->SetAppName("DevIzev");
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

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

}  // namespace

std::string SmallDialogTest::MaterialPath() const
{
    return AppFolders::StandardMaterialsFile();
}

void SmallDialogTest::WriteMaterials(const std::string& bytes) const
{
    const std::filesystem::path path = MaterialPath();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string SmallDialogTest::ReadMaterials() const
{
    std::ifstream in(MaterialPath(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
