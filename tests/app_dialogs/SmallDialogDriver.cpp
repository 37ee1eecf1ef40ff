/*
 * Registers the toolkit environment during static initialisation, before the tests run, and gives
 * the fixture byte-for-byte access to the materials file.
 */
#include "tests/app_dialogs/SmallDialogDriver.h"

#include "app/AppFolders.h"
#include "tests/support/WxApp.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// One toolkit for the whole test program, named as the application names itself.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new ToolkitEnvironment("DevIzev"));

}  // namespace

std::string SmallDialogTest::MaterialPath() const
{
    return AppFolders::StandardMaterialsFile();
}

void SmallDialogTest::WriteMaterials(const std::string& bytes) const
{
    // The folder is made first, since a stream creates none; binary mode keeps line endings as
    // given.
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
