/*
 * Feeds short INI texts to the reader of the frame's settings and checks which values it accepts
 * and which it replaces by a default or leaves unset. Each text is parsed by wxFileConfig from
 * memory, so no settings file is involved.
 */
#include "app/FrameSettings.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/sstream.h>

namespace {

FrameSettings ReadFrom(const std::string& ini)
{
    wxStringInputStream in(wxString::FromUTF8(ini));
    wxFileConfig config(in);
    return FrameSettings::Read(config);
}

// wxInitializer starts the wxWidgets library before each test body uses its classes.
class FrameSettingsTest : public testing::Test {
    wxInitializer toolkit;
};

TEST_F(FrameSettingsTest, AnEmptyFileGivesTheDefaultMaximaAndNoController)
{
    const FrameSettings s = ReadFrom("");
    EXPECT_EQ(s.maxima.MaxRPM, 4500);
    EXPECT_EQ(s.maxima.MaxFeed, 100);
    EXPECT_EQ(s.maxima.MaxPlunge, 60);
    EXPECT_TRUE(s.controllerDir.empty());
    EXPECT_FALSE(s.colors.backgroundTop);
    EXPECT_FALSE(s.colors.highlight);
}

TEST_F(FrameSettingsTest, NumbersAreReadFromTheStartOfTheText)
{
    const FrameSettings s = ReadFrom("[MachineSettings]\nMaxRPM=3000.5rpm\nMaxFeed=abc\nMaxPlunge= 12\n");
    EXPECT_EQ(s.maxima.MaxRPM, 3000.5);
    EXPECT_EQ(s.maxima.MaxFeed, 100);  // no number: the limit keeps its default, never 0
    EXPECT_EQ(s.maxima.MaxPlunge, 12);
}

TEST_F(FrameSettingsTest, ColoursAreWholeNumbersOrNone)
{
    const FrameSettings s =
        ReadFrom("[Colors]\nTPbackgroundTop=5253160\nTPbackgroundBot=0\nTPrapColor=red\nTPlinColor=65280\n");
    // A colour of 0 is a value like another, so it must differ from none: "red" and the absent arc
    // key both give none.
    EXPECT_EQ(s.colors.backgroundTop, 5253160);
    EXPECT_EQ(s.colors.backgroundBottom, 0);
    EXPECT_FALSE(s.colors.rapid);
    EXPECT_EQ(s.colors.linear, 65280);
    EXPECT_FALSE(s.colors.arc);
}

TEST_F(FrameSettingsTest, AControllerFolderOfBlanksIsNotEmpty)
{
    // The quotes keep the blanks, which wxFileConfig would otherwise trim from the value.
    EXPECT_EQ(ReadFrom("[OutpuSettings]\nTorvo4Dir=\"   \"\n").controllerDir, "   ");
    EXPECT_EQ(ReadFrom("[OutpuSettings]\nTorvo4Dir=/opt/torvo\n").controllerDir, "/opt/torvo");
}

}  // namespace
