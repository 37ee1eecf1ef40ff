// Every exported function on the common frame: bad instances, missing pointers and buffers,
// outputs left alone on refusal, and texts cut to the caller's buffer.
#include "core/ApiResult.h"
#include "tests/core/ControllerFixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

// Output arguments, filled with marks that no function writes.
struct Outputs {
    // The mark is a fraction that binary floating point holds exactly, so the plain equality in
    // Untouched is reliable.
    double d = -7.5;
    int i = -77;
    // Eight bytes, the same length the table passes for text outputs. The marks fill the array
    // without a terminator, so it has to be compared with memcmp and not as a C string.
    char text[8];
    Outputs() { std::memset(text, 'Z', sizeof text); }
    // Compares with a newly built Outputs, so the marks are defined in one place and a changed
    // mark needs no second edit here.
    bool Untouched() const
    {
        Outputs fresh;
        return d == fresh.d && i == fresh.i && std::memcmp(text, fresh.text, sizeof text) == 0;
    }
};

using Call = std::function<int(int inst, Outputs&)>;

// One row of the table the first three tests share. The instance is a parameter and not fixed in
// the row, so the same valid call can be sent to a live controller or to a number that has none.
struct ApiCase {
    const char* name;
    Call call;       // valid arguments
    // A row given nullptr here holds an empty std::function, which tests as false. Calling it
    // would throw std::bad_function_call, so a loop must check it first.
    Call withNull;   // a required pointer null or a length of 0; empty when there is none
};

// Section and key are shared by both tables: a profile setter and its getter must name the same
// entry for the read-back to mean anything.
const char* const S = "Section";
const char* const K = "Key";

// The valid arguments come in their own parentheses, which keeps their commas inside one macro
// argument and lets them be pasted straight after the function name: CASE(tvCntlSetMode, (inst,
// 0.0), nullptr) returns tvCntlSetMode (inst, 0.0). The arguments must use the names inst and o.
// The cast to void keeps rows that have no output from warning about an unused parameter.
#define CASE(fn, valid, null) ApiCase{#fn, [](int inst, Outputs& o) { (void)o; return fn valid; }, null}
// Takes the whole call, function name included, unlike the bare argument list that CASE takes. The
// commas lie inside the call's own parentheses, so it still counts as one macro argument.
#define NULLS(args) [](int inst, Outputs& o) { (void)o; return args; }

// The order of the rows matters, because the valid-argument test runs them from top to bottom on
// one controller. tvCntlGetLastError stands before tvCntlSetLastError and tvCntlGetLastLogMsg
// before tvCntlLog, so that both still find nothing pending. The profile writes stand before the
// deletes, which then have an entry to remove.
const ApiCase kCases[] = {
    CASE(tvCntlCleanup, (inst), nullptr),
    CASE(tvCntlSetMode, (inst, 0.0), nullptr),
    CASE(tvCntlGetMode, (inst, &o.i), NULLS(tvCntlGetMode(inst, nullptr))),
    CASE(tvCntlGetLastError, (inst, o.text, 8), NULLS(tvCntlGetLastError(inst, o.text, 0))),
    CASE(tvCntlSetLastError, (inst, "e"), NULLS(tvCntlSetLastError(inst, nullptr))),
    CASE(tvCntlGetLastLogMsg, (inst, o.text, 8), NULLS(tvCntlGetLastLogMsg(inst, nullptr, 8))),
    CASE(tvCntlLog, (inst, "m", nullptr, -1), nullptr),
    CASE(tvCntlGetLogging, (inst, &o.i), NULLS(tvCntlGetLogging(inst, nullptr))),
    CASE(tvCntlSetLogging, (inst, 0), nullptr),
    CASE(tvProfileGetString, (inst, S, K, o.text, 8, "d"), NULLS(tvProfileGetString(inst, S, nullptr, o.text, 8, "d"))),
    CASE(tvProfileGetInt, (inst, S, K, &o.i, 3), NULLS(tvProfileGetInt(inst, nullptr, K, &o.i, 3))),
    CASE(tvProfileGetDouble, (inst, S, K, &o.d, 3.0), NULLS(tvProfileGetDouble(inst, S, K, nullptr, 3.0))),
    CASE(tvProfileWriteString, (inst, S, K, "v"), NULLS(tvProfileWriteString(inst, S, K, nullptr))),
    CASE(tvProfileWriteInt, (inst, S, K, 1), NULLS(tvProfileWriteInt(inst, S, nullptr, 1))),
    CASE(tvProfileWriteDouble, (inst, S, K, 1.0), NULLS(tvProfileWriteDouble(inst, nullptr, K, 1.0))),
    CASE(tvProfileDeleteKey, (inst, S, K), NULLS(tvProfileDeleteKey(inst, S, nullptr))),
    CASE(tvProfileDeleteSection, (inst, S), NULLS(tvProfileDeleteSection(inst, nullptr))),
    CASE(tvProfileExists, (inst, S, nullptr), NULLS(tvProfileExists(inst, nullptr, K))),
    CASE(tvProfileSave, (inst), nullptr),
    CASE(tvProfileGetName, (inst, o.text, 8), NULLS(tvProfileGetName(inst, o.text, -3))),
    CASE(tvSpindleCalcCSSToRPM, (inst, 2.0, 1), nullptr),
    CASE(tvSpindleGetCommandRPM, (inst, &o.d), NULLS(tvSpindleGetCommandRPM(inst, nullptr))),
    CASE(tvSpindleSetCommandRPM, (inst, 100.0), nullptr),
    CASE(tvSpindleGetMotorRPM, (inst, &o.d), NULLS(tvSpindleGetMotorRPM(inst, nullptr))),
    CASE(tvSpindleGetTrueRPM, (inst, &o.d), NULLS(tvSpindleGetTrueRPM(inst, nullptr))),
    CASE(tvSpindleGetSensorRPM, (inst, &o.d), NULLS(tvSpindleGetSensorRPM(inst, nullptr))),
    CASE(tvSpindleSetSensorRPM, (inst, 10.0), nullptr),
    CASE(tvSpindleGetOverride, (inst, &o.d), NULLS(tvSpindleGetOverride(inst, nullptr))),
    CASE(tvSpindleSetOverride, (inst, 1.0), nullptr),
    CASE(tvSpindleGetMotorMaxRPM, (inst, &o.d), NULLS(tvSpindleGetMotorMaxRPM(inst, nullptr))),
    CASE(tvSpindleSetMotorMaxRPM, (inst, 3000.0), nullptr),
    CASE(tvSpindleGetCurrentRange, (inst, &o.i), NULLS(tvSpindleGetCurrentRange(inst, nullptr))),
    CASE(tvSpindleSetRange, (inst, 0), nullptr),
    CASE(tvSpindleGetDirection, (inst, &o.i), NULLS(tvSpindleGetDirection(inst, nullptr))),
    CASE(tvSpindleSetDirection, (inst, 0), nullptr),
    CASE(tvSpindleSetDirectionWait, (inst, 0), nullptr),
    CASE(tvSpindleGetMaxRPM, (inst, 0, &o.d), NULLS(tvSpindleGetMaxRPM(inst, 0, nullptr))),
    CASE(tvSpindleSetMaxRPM, (inst, 0, 1000.0), nullptr),
    CASE(tvSpindleGetMinRPM, (inst, 0, &o.d), NULLS(tvSpindleGetMinRPM(inst, 0, nullptr))),
    CASE(tvSpindleSetMinRPM, (inst, 0, 0.0), nullptr),
    CASE(tvSpindleGetFeedbackRatio, (inst, 0, &o.d), NULLS(tvSpindleGetFeedbackRatio(inst, 0, nullptr))),
    CASE(tvSpindleSetFeedbackRatio, (inst, 0, 1.0), nullptr),
    CASE(tvSpindleGetMotorAccel, (inst, 0, &o.d), NULLS(tvSpindleGetMotorAccel(inst, 0, nullptr))),
    CASE(tvSpindleSetMotorAccel, (inst, 0, 1.0), nullptr),
    CASE(tvSpindleGetAccelTime, (inst, 0, &o.d), NULLS(tvSpindleGetAccelTime(inst, 0, nullptr))),
    CASE(tvSpindleSetAccelTime, (inst, 0, 1.0), nullptr),
    CASE(tvSpindleGetDecelTime, (inst, 0, &o.d), NULLS(tvSpindleGetDecelTime(inst, 0, nullptr))),
    CASE(tvSpindleSetDecelTime, (inst, 0, 1.0), nullptr),
    CASE(tvSpindleGetMotorRatio, (inst, 0, &o.d), NULLS(tvSpindleGetMotorRatio(inst, 0, nullptr))),
    CASE(tvSpindleGetReverse, (inst, 0, &o.i), NULLS(tvSpindleGetReverse(inst, 0, nullptr))),
    CASE(tvSpindleSetReverse, (inst, 0, 0), nullptr),
    CASE(tvCntlGetValue, (inst, 2017, 1, &o.d), NULLS(tvCntlGetValue(inst, 2017, 1, nullptr))),
    CASE(tvCntlSetValue, (inst, 2017, 1, 1.0), nullptr),
    CASE(tvCntlGetBlockDelete, (inst, 0, &o.i), NULLS(tvCntlGetBlockDelete(inst, 0, nullptr))),
    CASE(tvCntlSetBlockDelete, (inst, 0, 1), nullptr),
    CASE(tvCntlGetOptionalStop, (inst, &o.i), NULLS(tvCntlGetOptionalStop(inst, nullptr))),
    CASE(tvCntlSetOptionalStop, (inst, 1), nullptr),
    CASE(tvCntlGetSingleBlock, (inst, &o.i), NULLS(tvCntlGetSingleBlock(inst, nullptr))),
    CASE(tvCntlSetSingleBlock, (inst, 1), nullptr),
    CASE(tvCntlGetPoundVar, (inst, 100, &o.d), NULLS(tvCntlGetPoundVar(inst, 100, nullptr))),
    CASE(tvCntlSetPoundVar, (inst, 100, 1.0), nullptr),
    CASE(tvCntlGcodeInterpGetPos, (inst, 0, &o.d), NULLS(tvCntlGcodeInterpGetPos(inst, 0, nullptr))),
    CASE(tvCntlGetDistToGo, (inst, 0, &o.d), NULLS(tvCntlGetDistToGo(inst, 0, nullptr))),
    CASE(tvCntlGetToolOffset, (inst, 0, &o.d), NULLS(tvCntlGetToolOffset(inst, 0, nullptr))),
    CASE(tvCntlGetGcodeLineNbr, (inst, &o.i), NULLS(tvCntlGetGcodeLineNbr(inst, nullptr))),
    CASE(tvToolSaveFile, (inst), nullptr),
    CASE(tvToolLoadFile, (inst, "/proc/none/t.tbl"), NULLS(tvToolLoadFile(inst, nullptr))),
    CASE(tvToolGetData, (inst, 0, 1, &o.d), NULLS(tvToolGetData(inst, 0, 1, nullptr))),
    CASE(tvToolSetData, (inst, 0, 1, 1.0), nullptr),
    CASE(tvToolGetDesc, (inst, 1, o.text, 8), NULLS(tvToolGetDesc(inst, 1, o.text, 0))),
    CASE(tvToolSetDesc, (inst, 1, "d"), NULLS(tvToolSetDesc(inst, 1, nullptr))),
    CASE(tvToolGetCurrent, (inst, &o.i), NULLS(tvToolGetCurrent(inst, nullptr))),
    CASE(tvToolSetCurrent, (inst, 1), nullptr),
    CASE(tvToolGetSelected, (inst, &o.i), NULLS(tvToolGetSelected(inst, nullptr))),
    CASE(tvFixtureSaveFile, (inst), nullptr),
    CASE(tvFixtureLoadFile, (inst, "/proc/none/f.fix"), NULLS(tvFixtureLoadFile(inst, nullptr))),
};

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class ApiFrameTest : public ControllerFixture {};

// Sends each row's valid call to five numbers without a controller, so the instance is the only
// thing left to refuse. The table includes tvCntlCleanup, so cleaning up instance 4 a second time
// is covered as well.
TEST_F(ApiFrameTest, BadEmptyOrCleanedUpInstancesAnswerMinusOneAndWriteNothing)
{
    // Instance 4 was initialised and cleaned up; 3 never was.
    ASSERT_EQ(tvCntlInit(ProfileBase().c_str(), 4), 4);
    // Has to come before the loop: with a live controller on instance 4 the valid calls would be
    // carried out instead of refused.
    ASSERT_EQ(tvCntlCleanup(4), 0);
    for (const ApiCase& c : kCases) {
        for (int inst : {6, -1, 3, 4, 1000}) {
            // Built anew for each call, so a write by one function is not blamed on the next.
            Outputs out;
            EXPECT_EQ(c.call(inst, out), ApiResult::BadInstance) << c.name << " instance " << inst;
            EXPECT_TRUE(out.Untouched()) << c.name << " instance " << inst;
        }
    }
}

// Runs on the live instance, so the refusal can only come from the argument. Several rows pass a
// good buffer beside the bad argument: a length of 0 must not even get a terminator written, and a
// null key must not let the default text "d" through.
TEST_F(ApiFrameTest, MissingPointersAndEmptyBuffersAnswerMinusTwoAndWriteNothing)
{
    for (const ApiCase& c : kCases) {
        // Functions with no required pointer or length have nothing to check here.
        if (!c.withNull) continue;
        Outputs out;
        EXPECT_EQ(c.withNull(kInstance, out), ApiResult::BadArgument) << c.name;
        EXPECT_TRUE(out.Untouched()) << c.name;
    }
}

TEST_F(ApiFrameTest, EveryFunctionAcceptsValidArgumentsOnAnInitialisedInstance)
{
    // A fresh controller has no error or log line pending, is not in CSS mode and has no tool
    // or fixture file (the saves come before the loads); a file where none can be created is answered as missing; the distance
    // to go is not kept.
    const std::map<std::string, int> refusedWhenFresh = {{"tvCntlGetLastError", ApiResult::NothingThere},
                                                         {"tvCntlGetLastLogMsg", ApiResult::NothingThere},
                                                         {"tvSpindleCalcCSSToRPM", ApiResult::Refused},
                                                         {"tvCntlGetDistToGo", ApiResult::UnknownValueId},
                                                         {"tvToolLoadFile", ApiResult::FileEmpty},
                                                         {"tvToolSaveFile", ApiResult::FileBadType},
                                                         {"tvFixtureLoadFile", ApiResult::FileEmpty},
                                                         {"tvFixtureSaveFile", ApiResult::FileBadType}};
    for (const ApiCase& c : kCases) {
        // Cleanup is the first row and would remove the controller under test, leaving every later
        // row to answer BadInstance. The name is turned into a std::string so that the text is
        // compared and not two pointers.
        if (std::string(c.name) == "tvCntlCleanup") continue;
        Outputs out;
        const auto refused = refusedWhenFresh.find(c.name);
        // A function without an entry in the map is expected to answer 0, so a new row in the
        // table needs a map entry only when a fresh controller refuses it.
        EXPECT_EQ(c.call(kInstance, out), refused == refusedWhenFresh.end() ? 0 : refused->second) << c.name;
    }
}

TEST_F(ApiFrameTest, InitRefusesBadInstancesNullNamesAndASecondInit)
{
    EXPECT_EQ(tvCntlInit(ProfileBase().c_str(), 6), ApiResult::BadInstance);
    EXPECT_EQ(tvCntlInit(ProfileBase().c_str(), -1), ApiResult::BadInstance);
    EXPECT_EQ(tvCntlInit(nullptr, 2), ApiResult::BadArgument);
    // Passes a null pointer as well, yet expects BadInstance: the instance is checked before the
    // arguments.
    EXPECT_EQ(tvCntlGetMode(2, nullptr), ApiResult::BadInstance) << "a refused init creates nothing";
    // Leaves a trace in the running controller. If the second init below replaced it, the mode
    // read back would no longer be the 3 set here.
    tvCntlSetMode(kInstance, 3.0);
    EXPECT_EQ(tvCntlInit(ProfileBase().c_str(), kInstance), ApiResult::BadInstance);
    int mode = 0;
    ASSERT_EQ(tvCntlGetMode(kInstance, &mode), 0);
    EXPECT_EQ(mode, 3) << "the running controller is left as it was";
}

TEST_F(ApiFrameTest, TextOutIsCutToTheBufferAndAlwaysTerminated)
{
    // The profile name is the text: ".../Qls".
    const std::string name = ProfileBase();
    // The length counts the terminator, so len - 1 characters fit. With a name of 10 characters,
    // length 1 gives an empty text, 4 gives the first 3, 10 loses the last character and 11 holds
    // the whole name.
    struct Case {
        int len;
        std::string expected;
    } cases[] = {
        {1, ""},
        {4, name.substr(0, 3)},
        {int(name.size()), name.substr(0, name.size() - 1)},
        {int(name.size()) + 1, name},
    };
    for (const Case& c : cases) {
        // Eight bytes longer than the name, so that even for the longest case, the name's size
        // plus 1, the byte at index len is still inside the buffer and can be checked for its
        // mark.
        std::string buffer(name.size() + 8, 'Z');
        ASSERT_EQ(tvProfileGetName(kInstance, buffer.data(), c.len), 0) << c.len;
        // Going through c_str() ends the text at the first terminator, which leaves the marks
        // behind it out of the comparison.
        EXPECT_EQ(std::string(buffer.c_str()), c.expected) << c.len;
        // In each case the text fills the given length completely, so the terminator must be in
        // its very last byte.
        EXPECT_EQ(buffer[c.len - 1], '\0') << c.len;
        EXPECT_EQ(buffer[c.len], 'Z') << "nothing written past the length " << c.len;
    }
}

TEST_F(ApiFrameTest, TextOutNeverCutsACharacterInHalf)
{
    // The last character takes two bytes in UTF-8, so the text is 4 bytes long and needs 5 with
    // its terminator. The buffer of 4 has room for 3, and a plain cut would leave the lone lead
    // byte C3 after "ab"; the whole character has to go instead.
    ASSERT_EQ(tvProfileWriteString(kInstance, "S", "K", "ab\xC3\xA9"), 0);  // "abé"
    char buffer[4];
    ASSERT_EQ(tvProfileGetString(kInstance, "S", "K", buffer, sizeof buffer, ""), 0);
    EXPECT_STREQ(buffer, "ab");
}

TEST_F(ApiFrameTest, InvalidUtf8ArrivesAsAnEmptyText)
{
    // The byte FF never occurs in UTF-8. The readable words around it are lost too, but the error
    // itself is still queued: the read below answers 0 and not NothingThere.
    ASSERT_EQ(tvCntlSetLastError(kInstance, "bad \xFF text"), 0);
    char buffer[16];
    ASSERT_EQ(tvCntlGetLastError(kInstance, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ApiFrameTest, SetModeTruncatesAndRefusesValuesNoIntegerHolds)
{
    int mode = -1;
    // Truncation gives 1 where rounding would give 2.
    EXPECT_EQ(tvCntlSetMode(kInstance, 1.9), 0);
    tvCntlGetMode(kInstance, &mode);
    EXPECT_EQ(mode, 1);
    // Converting a double to an integer type that cannot hold it is undefined in C++, so these
    // must be refused before any cast: two finite values far out of range, a NaN and an infinity.
    for (double bad : {1e300, -1e300, std::nan(""), HUGE_VAL}) EXPECT_EQ(tvCntlSetMode(kInstance, bad), ApiResult::BadArgument);
    tvCntlGetMode(kInstance, &mode);
    EXPECT_EQ(mode, 1);
}

// Every exported function that sets a number, with the getter that reads it back (none where
// nothing reads it): NaN and the infinities are refused as a bad argument and change nothing.
struct NumberSetter {
    const char* name;
    std::function<int(int inst, double value)> set;
    // Gives a double even where the exported getter fills an int, so one comparison serves every
    // row. It is empty for a setter whose value cannot be read back.
    std::function<double(int inst)> get;
};

// Reads through any exported getter of the form (instance, double*). The answer code is ignored,
// and -7.5 comes back when the getter writes nothing.
double Read(int (*get)(int, double*), int inst)
{
    double value = -7.5;
    get(inst, &value);
    return value;
}

// The same for getters that take an index, used for spindle ranges and hand wheels alike. The
// index 0 must match the one the setters in the table write to, or the read-back would look at
// another value.
double ReadRange(int (*get)(int, int, double*), int inst)
{
    double value = -7.5;
    get(inst, 0, &value);
    return value;
}

// Works like CASE, with v as the name the argument list must use for the number under test.
#define SETTER(fn, args, getter) NumberSetter{#fn, [](int inst, double v) { return fn args; }, getter}

// tvSpindleCalcCSSToRPM has no value of its own to read, so its row watches the commanded speed. A
// fresh controller answers Refused to it for a good number, so expecting BadArgument also shows
// that the number is checked before the mode. The profile row reads with -7.5 as its default, so a
// refused write that still stored a number would show.
const NumberSetter kNumberSetters[] = {
    SETTER(tvCntlSetMode, (inst, v), [](int inst) { int mode = -1; tvCntlGetMode(inst, &mode); return double(mode); }),
    SETTER(tvProfileWriteDouble, (inst, S, K, v),
           [](int inst) { double d = -7.5; tvProfileGetDouble(inst, S, K, &d, -7.5); return d; }),
    SETTER(tvSpindleCalcCSSToRPM, (inst, v, 0), [](int inst) { return Read(tvSpindleGetCommandRPM, inst); }),
    SETTER(tvSpindleSetCommandRPM, (inst, v), [](int inst) { return Read(tvSpindleGetCommandRPM, inst); }),
    SETTER(tvSpindleSetSensorRPM, (inst, v), [](int inst) { return Read(tvSpindleGetSensorRPM, inst); }),
    SETTER(tvSpindleSetOverride, (inst, v), [](int inst) { return Read(tvSpindleGetOverride, inst); }),
    SETTER(tvSpindleSetMotorMaxRPM, (inst, v), [](int inst) { return Read(tvSpindleGetMotorMaxRPM, inst); }),
    SETTER(tvSpindleSetMaxRPM, (inst, 0, v), [](int inst) { return ReadRange(tvSpindleGetMaxRPM, inst); }),
    SETTER(tvSpindleSetMinRPM, (inst, 0, v), [](int inst) { return ReadRange(tvSpindleGetMinRPM, inst); }),
    SETTER(tvSpindleSetFeedbackRatio, (inst, 0, v), [](int inst) { return ReadRange(tvSpindleGetFeedbackRatio, inst); }),
    SETTER(tvSpindleSetMotorAccel, (inst, 0, v), [](int inst) { return ReadRange(tvSpindleGetMotorAccel, inst); }),
    SETTER(tvSpindleSetAccelTime, (inst, 0, v), [](int inst) { return ReadRange(tvSpindleGetAccelTime, inst); }),
    SETTER(tvSpindleSetDecelTime, (inst, 0, v), [](int inst) { return ReadRange(tvSpindleGetDecelTime, inst); }),
    SETTER(tvCntlSetValue, (inst, 2017, 1, v), [](int inst) { double d = -7.5; tvCntlGetValue(inst, 2017, 1, &d); return d; }),
    SETTER(tvCntlSetPoundVar, (inst, 100, v), [](int inst) { double d = -7.5; tvCntlGetPoundVar(inst, 100, &d); return d; }),
    SETTER(tvCntlSetGcodeLineNbr, (inst, v), [](int inst) { int line = -1; tvCntlGetGcodeLineNbr(inst, &line); return double(line); }),
    SETTER(tvToolSetData, (inst, 7, 1, v), [](int inst) { double d = -7.5; tvToolGetData(inst, 7, 1, &d); return d; }),
    SETTER(tvCntlSetFRO, (inst, v), [](int inst) { return Read(tvCntlGetFRO, inst); }),
    SETTER(tvCntlSetRRO, (inst, v), [](int inst) { return Read(tvCntlGetRRO, inst); }),
    SETTER(tvCntlSetCoolantDelay, (inst, v), [](int inst) { return Read(tvCntlGetCoolantDelay, inst); }),
    SETTER(tvCntlSetMistDelay, (inst, v), [](int inst) { return Read(tvCntlGetMistDelay, inst); }),
    SETTER(tvMpgSetInc, (inst, 0, v), [](int inst) { return ReadRange(tvMpgGetInc, inst); }),
    SETTER(tvMpgSetAccel, (inst, 0, v), [](int inst) { return ReadRange(tvMpgGetAccel, inst); }),
    SETTER(tvMpgSetRate, (inst, 0, v), [](int inst) { return ReadRange(tvMpgGetRate, inst); }),
    SETTER(tvToolPathSetZoom, (inst, 1, v), nullptr),
};

TEST_F(ApiFrameTest, EverySetterOfANumberRefusesNaNAndInfinitiesAndKeepsItsValue)
{
    const double refused[] = {std::nan(""), INFINITY, -INFINITY};
    for (const NumberSetter& setter : kNumberSetters) {
        // Read once before the three attempts, so each of them is measured against the original
        // value and not against what the previous attempt left. The 0.0 is never compared.
        const double before = setter.get ? setter.get(kInstance) : 0.0;
        for (const double value : refused) {
            EXPECT_EQ(setter.set(kInstance, value), ApiResult::BadArgument) << setter.name << ' ' << value;
            if (setter.get) {
                // The comparison is exact. A NaN that did get stored would fail it too, since NaN
                // equals nothing, not even itself.
                EXPECT_EQ(setter.get(kInstance), before) << setter.name << ' ' << value;
            }
        }
    }
}

}  // namespace
