// The profile store and the machine settings kept in it.
#include "common/TextFile.h"
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/exec/GcodeExec.h"
#include "core/exec/TrajectoryControl.h"
#include "core/interp/Canon.h"
#include "core/interp/GCodeInterpreter.h"
#include "tests/core/ControllerFixture.h"
#include "tests/support/SmallDisk.h"

#include <wx/log.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class ProfileTest : public ControllerFixture {
protected:
    // Looked up anew each time, because a cleanup followed by an init makes an earlier reference
    // invalid. The instance must exist.
    Controller& controller() { return *ControllerTable::Find(kInstance); }

    std::string GetString(const char* section, const char* key)
    {
        char buffer[128];
        EXPECT_EQ(tvProfileGetString(kInstance, section, key, buffer, sizeof buffer, "<none>"), 0);
        return buffer;
    }
};

TEST_F(ProfileTest, AnEmptyProfileGivesTheMillDefaults)
{
    Controller& c = controller();
    EXPECT_EQ(c.gcode_defaults.defaults_line, "G0G17G90.1G94G20G40G49G50G54G64G97G69");
    EXPECT_EQ(c.gcode_defaults.user_lines[0], "G52 X0 Y0 Z0 A0 B0 C0");
    EXPECT_EQ(c.gcode_defaults.user_lines[1], "G92.1");
    // Goes with the G20 in the defaults line; a profile with G21 gives 210.
    EXPECT_EQ(c.gcode_defaults.setup_units, 200);
    EXPECT_EQ(c.CurrentState().machine_mode, 0);
    EXPECT_FALSE(c.CurrentState().diameter_mode);
    double motorMax = 0.0;
    ASSERT_EQ(tvSpindleGetMotorMaxRPM(kInstance, &motorMax), 0);
    EXPECT_EQ(motorMax, 3600.0);
    for (int range = 0; range < 20; ++range) {
        // The starting values differ from the expected ones, so a getter that fails without
        // writing anything is caught.
        double ratio = 0.0, max = -1.0;
        tvSpindleGetFeedbackRatio(kInstance, range, &ratio);
        tvSpindleGetMaxRPM(kInstance, range, &max);
        EXPECT_EQ(ratio, 1.0);
        EXPECT_EQ(max, 0.0);
    }
    EXPECT_EQ(c.GetTrajectoryControl()->GetLookAhead(), 20);
    EXPECT_DOUBLE_EQ(c.GetSpindle().GetStabilizeTolerance(), 0.10);
    EXPECT_EQ(c.colors.background_top, 16751392);
    EXPECT_TRUE(c.preferences.stop_is_controlled);
}

TEST_F(ProfileTest, DefaultModeKeysChooseTheMachineAndItsDefaults)
{
    // Machines 1 and 2 get the lathe line, with G18 and G99 and without G49, but only machine 1
    // uses diameters. FeedMode and UnitsMode replace their word in the line exactly as typed, so
    // "g20" stays in lower case. SetupUnits changes the units and leaves the line's G20 alone. Of
    // the rollover values shown, both 0 and 2 switch it off.
    struct Case {
        const char* profile;
        int machine;
        bool diameter;
        const char* line;
        int units;
        bool rolloverA;
    } cases[] = {
        {"[DefaultMode]\nMillMode=0\n", 1, true, "G0G18G90.1G99G20G40G50G54G64G97G69", 200, true},
        {"[DefaultMode]\nControlMode=2\n", 2, false, "G0G18G90.1G99G20G40G50G54G64G97G69", 200, true},
        {"[DefaultMode]\nControlMode=1\nFeedMode=G95\n", 1, true, "G0G18G90.1G95G20G40G50G54G64G97G69", 200, true},
        {"[DefaultMode]\nUnitsMode=G21\n", 0, false, "G0G17G90.1G94G21G40G49G50G54G64G97G69", 210, true},
        {"[DefaultMode]\nUnitsMode=g20\n", 0, false, "G0G17G90.1G94g20G40G49G50G54G64G97G69", 210, true},
        {"[Preferences]\nAxisRolloverA=2\nSetupUnits=210\n", 0, false, "G0G17G90.1G94G20G40G49G50G54G64G97G69", 210, false},
        {"[Preferences]\nAxisRolloverA=0\n", 0, false, "G0G17G90.1G94G20G40G49G50G54G64G97G69", 200, false},
    };
    for (const Case& k : cases) {
        // The cleanup saves the old controller's profile, so it has to run before the case's text
        // is written over it.
        tvCntlCleanup(kInstance);
        WriteProfile(k.profile);
        ASSERT_EQ(tvCntlInit(ProfileBase().c_str(), kInstance), kInstance);
        Controller& c = controller();
        EXPECT_EQ(c.CurrentState().machine_mode, k.machine) << k.profile;
        EXPECT_EQ(c.CurrentState().diameter_mode, k.diameter) << k.profile;
        EXPECT_EQ(c.gcode_defaults.defaults_line, k.line) << k.profile;
        EXPECT_EQ(c.gcode_defaults.setup_units, k.units) << k.profile;
        EXPECT_EQ(c.CurrentState().rollover_a, k.rolloverA) << k.profile;
    }
}

TEST_F(ProfileTest, TheDefaultsLineOfAFreshLatheProfileRunsInTheLatheDialect)
{
    // Both lathe types are run, since the interpreter's dialect depends on the machine type taken
    // from the profile.
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type);
        tvCntlCleanup(kInstance);
        WriteProfile("[DefaultMode]\nControlMode=" + std::to_string(type) + "\n");
        ASSERT_EQ(tvCntlInit(ProfileBase().c_str(), kInstance), kInstance);
        Controller& c = controller();
        // Held until the end of the pass, so the state stays locked while the interpreter works on
        // it.
        const LockedState state = c.LockCurrentState();
        // 0 means that the line was accepted. A word the dialect does not know would give another
        // result, and the trace names the machine type.
        EXPECT_EQ(c.GetFileExec()->GetInterpreter()->execute_line(c.gcode_defaults.defaults_line, 0, false, 0), 0)
            << c.gcode_defaults.defaults_line;
        // Removes what the line left in the canon before the next pass cleans the controller up.
        c.GetFileExec()->GetCanon()->Clear();
    }
}

TEST_F(ProfileTest, SettingsSurviveASaveAndANewInitAndTheMachineTypeIsNeverWritten)
{
    tvSpindleSetMaxRPM(kInstance, 3, 2500.0);
    tvSpindleSetMinRPM(kInstance, 3, 100.0);
    tvSpindleSetReverse(kInstance, 3, 1);
    tvSpindleSetMotorMaxRPM(kInstance, 3000.0);
    // These three are changed directly in the controller and not through a profile call, so
    // finding them in the file shows that the save collects the settings from there.
    controller().colors.arc = 0x123456;
    controller().statistics.m6 = 12;
    controller().preferences.rotation_about = 2;
    ASSERT_EQ(tvProfileSave(kInstance), 0);

    // Read before the Reinit, whose cleanup saves the profile once more.
    const std::string text = ProfileText();
    EXPECT_NE(text.find("MotorMaxRPM=3000.000000"), std::string::npos) << text;
    EXPECT_NE(text.find("Reversed=1"), std::string::npos);
    EXPECT_NE(text.find("M6=12"), std::string::npos);
    EXPECT_EQ(text.find("ControlMode"), std::string::npos);

    // The controller is set up anew from the file, so the getters below report what was stored and
    // not what is still in memory.
    Reinit();
    double max = 0.0, min = 0.0, motorMax = 0.0;
    int reversed = 0;
    tvSpindleGetMaxRPM(kInstance, 3, &max);
    tvSpindleGetMinRPM(kInstance, 3, &min);
    tvSpindleGetReverse(kInstance, 3, &reversed);
    tvSpindleGetMotorMaxRPM(kInstance, &motorMax);
    EXPECT_EQ(max, 2500.0);
    EXPECT_EQ(min, 100.0);
    EXPECT_EQ(reversed, 1);
    EXPECT_EQ(motorMax, 3000.0);
    EXPECT_EQ(controller().colors.arc, 0x123456);
    EXPECT_EQ(controller().statistics.m6, 12);
    EXPECT_EQ(controller().preferences.rotation_about, 2);
}

TEST_F(ProfileTest, NumbersAreWrittenWithAPointWhateverTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the text returned by setlocale may be overwritten by the next call.
    const std::string saved = previous ? previous : "C";
    // setlocale returns null and changes nothing when a locale is not installed, so skipping here
    // leaves the process as it was.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    tvProfileWriteDouble(kInstance, "S", "K", 1.23456789);
    double value = 0.0;
    tvProfileGetDouble(kInstance, "S", "K", &value, 0.0);
    const std::string text = GetString("S", "K");
    // Restored before the checks, so that neither they nor later tests run with a decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "1.234568");
    // Six decimals are stored, so 1.23456789 comes back rounded. Had the text been written with a
    // comma, reading could have stopped after the 1.
    EXPECT_EQ(value, 1.234568);
}

TEST_F(ProfileTest, ValuesReadWriteAndDelete)
{
    ASSERT_EQ(tvProfileWriteDouble(kInstance, "S", "D", 1.23456789), 0);
    EXPECT_EQ(GetString("S", "D"), "1.234568");
    ASSERT_EQ(tvProfileWriteInt(kInstance, "S", "I", -42), 0);
    EXPECT_EQ(GetString("S", "I"), "-42");

    // A number at the start of the text is used and the rest ignored: "12abc" gives 12. A text
    // without a number gives 0, not the default; 7.5 is returned only when the key is missing.
    struct DoubleCase {
        const char* stored;
        double expected;
    } doubles[] = {{"12abc", 12.0}, {"abc", 0.0}, {nullptr, 7.5}};
    for (const DoubleCase& k : doubles) {
        // The key still holds "abc" from the pass before, so it has to be deleted for the missing
        // case.
        if (k.stored) tvProfileWriteString(kInstance, "N", "V", k.stored);
        else tvProfileDeleteKey(kInstance, "N", "V");
        double value = -1.0;
        ASSERT_EQ(tvProfileGetDouble(kInstance, "N", "V", &value, 7.5), 0);
        EXPECT_EQ(value, k.expected) << (k.stored ? k.stored : "missing");
    }

    // A null key asks about the section itself.
    EXPECT_EQ(tvProfileExists(kInstance, "S", nullptr), 1);
    EXPECT_EQ(tvProfileExists(kInstance, "S", "I"), 1);
    EXPECT_EQ(tvProfileExists(kInstance, "Absent", nullptr), 0);
    EXPECT_EQ(tvProfileExists(kInstance, "S", "Absent"), 0);

    // An empty value removes the key, and the section with its last key.
    tvProfileWriteString(kInstance, "S", "I", "");
    EXPECT_EQ(tvProfileExists(kInstance, "S", "I"), 0);
    // The section still holds D at this point, so it has to stay; it goes once D is emptied as
    // well.
    EXPECT_EQ(tvProfileExists(kInstance, "S", nullptr), 1);
    tvProfileWriteString(kInstance, "S", "D", "");
    EXPECT_EQ(tvProfileExists(kInstance, "S", nullptr), 0);

    // An empty key deletes the whole section.
    tvProfileWriteInt(kInstance, "T", "A", 1);
    // Two keys, so that the deletion below is seen to take the section and not just one entry.
    tvProfileWriteInt(kInstance, "T", "B", 2);
    ASSERT_EQ(tvProfileDeleteKey(kInstance, "T", ""), 0);
    EXPECT_EQ(tvProfileExists(kInstance, "T", nullptr), 0);
    tvProfileWriteInt(kInstance, "U", "A", 1);
    ASSERT_EQ(tvProfileDeleteSection(kInstance, "U"), 0);
    EXPECT_EQ(tvProfileExists(kInstance, "U", nullptr), 0);
}

TEST_F(ProfileTest, TextsWithDollarSignsAreKeptAsWritten)
{
    tvProfileWriteString(kInstance, "S", "K", "$HOME/x");
    EXPECT_EQ(GetString("S", "K"), "$HOME/x");
}

TEST_F(ProfileTest, AProfileThatCannotBeWrittenIsReportedWithItsReason)
{
    wxLogNull quiet;  // the toolkit's own complaint goes to the log, not the test's output
    const std::string unwritable = (home.Path() / "missing-folder" / "Qls").string();
    // The missing folder does not stop the init: the path is first needed for writing when the
    // profile is saved.
    ASSERT_EQ(tvCntlInit(unwritable.c_str(), 1), 1);
    EXPECT_EQ(tvProfileSave(1), ApiResult::WriteFailed);
    char error[512];
    ASSERT_EQ(tvCntlGetLastError(1, error, sizeof error), 0);
    // The whole text is compared: the file, the step that failed, the system's reason for ENOENT
    // and what happens to the changes.
    EXPECT_EQ(std::string(error), "Profile could not be saved: " + unwritable + ".ini: Cannot lock the folder of \"" +
                                      unwritable + ".ini\" for saving: " + std::strerror(ENOENT) +
                                      "; the changes are kept for the next save");
    // Cleaning up tries the save again and passes its failure on, but removes the controller
    // nevertheless.
    EXPECT_EQ(tvCntlCleanup(1), ApiResult::WriteFailed);
    // The instance is checked before the result pointer, so null is enough for this question.
    EXPECT_EQ(tvCntlGetMode(1, nullptr), ApiResult::BadInstance) << "the controller is gone all the same";
}

TEST_F(ProfileTest, AProfileOnAFullDiskIsReportedWithItsReason)
{
    // Declared first and so released last, after the controller that keeps its profile there has
    // been cleaned up.
    const SmallDisk disk(home.Path() / "disk", 64 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk takes root's privilege";
    const std::string base = (home.Path() / "disk" / "Qls").string();
    ASSERT_EQ(tvCntlInit(base.c_str(), 1), 1);
    // Filled only after the init, so that the failure comes from the save and not from starting
    // the controller.
    disk.Fill();
    EXPECT_EQ(tvProfileSave(1), ApiResult::WriteFailed);
    char error[512];
    ASSERT_EQ(tvCntlGetLastError(1, error, sizeof error), 0);
    EXPECT_EQ(std::string(error), "Profile could not be saved: " + base + ".ini: Cannot write \"" + base + ".ini\": " +
                                      std::strerror(ENOSPC));
    // Gives the space back. The changes were kept after the failed save, so the one made by the
    // cleanup can now succeed.
    std::filesystem::remove(home.Path() / "disk" / "filler");
    EXPECT_EQ(tvCntlCleanup(1), ApiResult::Ok);
}

// A profile whose text would lose a character is not read as empty and replaced by the next
// save, which would take every group of it away: it is left as it is.
TEST_F(ProfileTest, AProfileWhoseTextCannotBeKeptWholeIsLeftAsItIs)
{
    const std::string base = (home.Path() / "Broken").string();
    // The bytes 00 D8 are the UTF-16 unit D800, the first half of a surrogate pair with no second
    // half, which cannot be converted to a character. The length is given because the text starts
    // with a zero byte, where a plain literal would end.
    const std::string broken =
        TextFile::EncodeText("[Spindle]\r\nMaxRPM=24000\r\nName=", TextFile::Encoding::Utf16Le) + std::string("\0\xD8", 2);
    std::ofstream(base + ".ini", std::ios::binary) << broken;
    // Opens the file at each call, so the comparison sees what is on the disk at that time.
    const auto bytes = [&] {
        std::ifstream in(base + ".ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_EQ(tvCntlInit(base.c_str(), 1), 1);
    // Changes a value, so that the save has something to write and would replace the file if it
    // were allowed to.
    tvProfileWriteString(1, "Spindle", "MaxRPM", "1000");
    EXPECT_EQ(tvProfileSave(1), ApiResult::WriteFailed);
    // The cleanup saves too and must refuse in the same way; the bytes are compared only after
    // both attempts.
    EXPECT_EQ(tvCntlCleanup(1), ApiResult::WriteFailed);
    EXPECT_EQ(bytes(), broken);
}

TEST(ProfileName, AnEmptyNameUsesTorvo4MillInTheWorkingDirectory)
{
    TempHome home;
    const auto previous = std::filesystem::current_path();
    // The empty name is resolved against the working directory, so this has to come before the
    // init.
    std::filesystem::current_path(home.Path());
    ASSERT_EQ(tvCntlInit("", 2), 2);
    char name[32];
    ASSERT_EQ(tvProfileGetName(2, name, sizeof name), 0);
    EXPECT_STREQ(name, "Torvo4Mill");
    // This save creates the file. The directory is changed back only afterwards, so the profile
    // ends up in the temporary home.
    EXPECT_EQ(tvCntlCleanup(2), 0);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::exists(home.Path() / "Torvo4Mill.ini"));
}

}  // namespace
