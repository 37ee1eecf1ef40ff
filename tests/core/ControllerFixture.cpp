/*
 * Reads and writes the profile in binary, so line ends stay exact, and restarts the controller
 * instance.
 */
#include "tests/core/ControllerFixture.h"

#include <fstream>
#include <sstream>

std::string ControllerFixture::ProfileText() const
{
    std::ifstream in(ProfileFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ControllerFixture::WriteProfile(const std::string& text) const
{
    std::ofstream(ProfileFile(), std::ios::binary) << text;
}

void ControllerFixture::Reinit()
{
    // A failed ASSERT leaves only this method; the calling test carries on.
    ASSERT_EQ(tvCntlCleanup(kInstance), 0);
    ASSERT_EQ(tvCntlInit(ProfileBase().c_str(), kInstance), kInstance);
}
