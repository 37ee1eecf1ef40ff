// Programs that once crashed, hung, ran out of memory, converted undefined values or lost
// lines: each is loaded as a file and previewed through the exported functions, and must end
// within a bound with an error in the error list or a path of finite records.
#include "core/platform/inidoc.h"
#include "core/machine/ToolPathDisplayRecord.h"
#include "tests/core/ControllerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::filesystem::path kReproDir = std::filesystem::path(DEVIZEV_TEST_DATA_DIR) / "repro";

enum class Outcome {
    kError,   // refused: an error in the error list
    kFinite,  // previewed: no error, every record finite
    kEither,  // one or the other
};

struct Expectation {
    Outcome outcome;
    int records = -1;  // the number of records when the path is certain; -1 not checked
    const char* error = nullptr;  // how the first error ends when it is certain
};

// What each file must end with; a file not listed must end in either way.
const std::map<std::string, Expectation> kExpected = {
    {"gcode_bound_m98-L-beyond-int-runs-to-line-limit.ngc", {Outcome::kError, -1, "Line 3: Integer value out of range"}},
    {"gcode_dataloss_cr-only-lines-merge-when-loaded-as-file.ngc", {Outcome::kFinite, 3}},
    {"gcode_hang_endless-motion-loop_display-file-grows-257MB-per-min.ngc", {Outcome::kError}},
    {"gcode_hang_lathe-m98-repeat-99999999.ngc", {Outcome::kError}},
    {"gcode_nonfinite_inf-coordinates-centres-feed-accepted.ngc", {Outcome::kError}},
    {"gcode_nonfinite_nan-coordinates-and-arc-centre-accepted.ngc", {Outcome::kError}},
    {"gcode_nonfinite_x-1e250-record-inf.ngc", {Outcome::kError}},
    {"gcode_nonfinite_arc-r-1e200-centre-inf.ngc", {Outcome::kError}},
    {"gcode_oom_g65-self-recursion_unbounded-call-stack.ngc", {Outcome::kError}},
    {"gcode_oom_m98-self-recursion_unbounded-call-stack.ngc", {Outcome::kError}},
    {"gcode_silent_nul-byte-cuts-rest-of-line.ngc", {Outcome::kError, -1, "Line 3: NUL byte inside the line"}},
    {"gcode_ub_float-to-int_D-nan.ngc", {Outcome::kError}},
    {"gcode_ub_float-to-int_T-nan.ngc", {Outcome::kError}},
    {"gcode_ub_float-to-int_g10-P-nan.ngc", {Outcome::kError}},
    {"gcode_ub_float-to-int_g54.1-P.ngc", {Outcome::kError}},
    {"gcode_ub_float-to-int_g65-P.ngc", {Outcome::kError}},
    {"gcode_ub_float-to-int_g66-P.ngc", {Outcome::kError}},
    {"gcode_ub_float-to-int_macro-alarm-3000.ngc", {Outcome::kError}},
    {"gcode_ub_float-to-int_macro-alarm-vacant-var.ngc", {Outcome::kError}},
    {"gcode_ub_float-to-int_macro-message-3006.ngc", {Outcome::kError}},
    {"gcode_wrong_g28-retract-drawn-as-plunge-to-origin.ngc", {Outcome::kFinite, 9}},
    {"gcode_wrong_g53-retract-drawn-100-units-off.ngc", {Outcome::kFinite, 3}},
    {"gcode_wrong_loop-do1-reused-in-sub-ends-early.ngc", {Outcome::kFinite, 6}},
    {"gcode_wrong_loop-do3-end-jumps-into-nested-sub.ngc", {Outcome::kFinite}},
};

constexpr int kLineLimit = 100'000;

// A generation slower than this counts as a hang (sanitizer builds run several times slower).
constexpr auto kGenerationBound = std::chrono::seconds(60);

std::vector<std::string> ProgramFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kReproDir))
        if (entry.path().extension() == ".ngc") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Reproducer : public ControllerFixture, public ::testing::WithParamInterface<std::string> {
protected:
    // Waits for the generation to end; false when it outlasts the bound (it is then aborted).
    bool GenerationEnds()
    {
        const auto deadline = std::chrono::steady_clock::now() + kGenerationBound;
        double percent = 0.0;
        while (tvToolPathGeneratedPercent(kInstance, &percent) == 0 && percent < 100.0) {
            if (std::chrono::steady_clock::now() > deadline) {
                tvToolPathGenerateAbort(kInstance);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    std::vector<std::string> Errors()
    {
        std::vector<std::string> errors;
        char text[2048];
        while (tvCntlGetLastError(kInstance, text, sizeof text) == 0) errors.push_back(text);
        return errors;
    }

    // The records of the last generation; false when one holds a value that is not finite.
    static bool RecordsFinite(int& count)
    {
        count = 0;
        void* record = nullptr;
        bool finite = true;
        while (tvToolPathGetExecution(kInstance, count, &record, nullptr) == 0) {
            const auto& r = *static_cast<const ToolPathDisplayRecord*>(record);
            finite = finite && std::all_of(std::begin(r.end), std::end(r.end), [](float v) { return std::isfinite(v); }) &&
                     std::all_of(std::begin(r.centre), std::end(r.centre), [](float v) { return std::isfinite(v); }) &&
                     std::isfinite(r.feed_rate);
            ++count;
        }
        return finite;
    }
};

TEST_P(Reproducer, EndsWithAnErrorOrAFinitePath)
{
    const auto found = kExpected.find(GetParam());
    const Expectation expected = found != kExpected.end() ? found->second : Expectation{Outcome::kEither};

    // A lower bound than the default keeps the endless program quick under the sanitizers;
    // every other file ends long before it.
    ASSERT_EQ(tvProfileWriteInt(kInstance, "Preferences", "PreviewLineLimit", kLineLimit), 0);
    Errors();
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, (kReproDir / GetParam()).string().c_str()), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    ASSERT_TRUE(GenerationEnds()) << "the preview did not end";
    const std::vector<std::string> errors = Errors();
    int records = 0;
    const bool finite = RecordsFinite(records);
    if (expected.outcome == Outcome::kError) {
        ASSERT_FALSE(errors.empty());
        if (expected.error) {
            EXPECT_TRUE(errors.front().ends_with(expected.error)) << errors.front();
        }
    }
    if (expected.outcome == Outcome::kFinite) {
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    if (errors.empty()) {
        EXPECT_TRUE(finite) << "a record is not finite";
    }
    if (expected.records >= 0) {
        EXPECT_EQ(records, expected.records);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Reproducer, ::testing::ValuesIn(ProgramFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.find('.'));
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

TEST(ReproducerIni, ABlankLineInsideASectionIsSkipped)
{
    const std::string path = (kReproDir / "ini_precondition_front-on-empty-line_glibcxx-assertions.ini").string();
    inidoc_handle* h = nullptr;
    ASSERT_EQ(inidoc_open(&h, path.c_str(), ";", '[', ']', '=', 0), INIDOC_OK);
    ASSERT_EQ(inidoc_find_section(h, "a"), INIDOC_OK);
    std::string value;
    ASSERT_EQ(inidoc_locate(h, "a", "x", ""), INIDOC_OK);
    ASSERT_EQ(inidoc_key_value(h, value), INIDOC_OK);
    EXPECT_EQ(value, "1");
    inidoc_close(h);
}

}  // namespace
