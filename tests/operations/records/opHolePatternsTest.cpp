/*
 * Validates four hole patterns (circle, line, list and rectangle) and checks how they are stored
 * in job lines. Builders make a sound record of each pattern, a case changes a few fields, and the
 * message from Validate is compared, an empty one meaning accepted. Rules that depend on the tool
 * or the drilling cycle go through ExpectEachPattern, so the four patterns must agree on them. The
 * order of the basic checks differs between patterns and is pinned case by case in the message
 * table. The last tests read and write job lines without validating.
 */
#include "operations/records/opHolePatterns.h"

#include "operations/base/Limits.h"
#include "operations/records/opCircle.h"
#include "operations/records/opPocketCircle.h"
#include "tests/support/CaseName.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using test_cases::PrintTo;

// A job with the rapid plane at 1 and sound records of each pattern, top at 0, depth -0.5.
JobSetup Job()
{
    JobSetup j;
    j.Rapid = 1;
    // With the top at 0 this clearance puts the R plane at 0.1, which the peck limit cases below
    // count from.
    j.Clear = 0.1;
    return j;
}

// Sets the fields the four patterns share and returns the changed copy. The hole width of 0.25 is
// also the boundary in the tool width cases, and the top at 0 enters the peck counts, so changing
// either moves those limits.
template <class Params>
Params Sound(Params p)
{
    p.Depth = -0.5;
    p.Ztop = 0;
    p.Peck = 0.1;
    p.HoleDia = 0.25;
    return p;
}

HoleCircleParams SoundCircle()
{
    HoleCircleParams p;
    p.Num = 4;
    p.Dia = 2;
    return Sound(p);
}

HoleLineParams SoundLine()
{
    HoleLineParams p;
    p.Num = 3;
    p.Inc = 1;
    return Sound(p);
}

HoleListParams SoundList()
{
    HoleListParams p;
    // Only this entry is switched on. Cases that need another hole use a later index, and clearing
    // this flag leaves a list without holes.
    p.Holes[0] = {1, 1, true};
    return Sound(p);
}

HoleRectangleParams SoundRectangle()
{
    HoleRectangleParams p;
    p.NumLength = 3;
    p.NumWidth = 2;
    p.Length = 2;
    p.Width = 1;
    return Sound(p);
}

struct HoleCheckCase {
    const char* name;
    // Being a stored call, it runs inside the test body and not while the table of cases is built,
    // so the box watcher there is already in place.
    std::function<std::string()> validate;  // builds the operation and validates it
    const char* message;
};

template <class Op, class Params>
std::function<std::string()> Validating(Params p, std::function<void(Params&)> change, bool enabled = true)
{
    // The record is captured by value, and mutable lets the change edit that captured copy. The
    // edit lasts between calls, which does no harm while changes assign fixed values; one that
    // added to a field would pile up if called twice.
    return [=]() mutable {
        change(p);
        Op op(p);
        op.SetEnabled(enabled);
        // No tool is passed, so these messages come from the record and the job alone.
        return op.Validate(Job(), nullptr);
    };
}

// Taking a std::function, and not a bare lambda, matters: Validating deduces Params from this
// argument too, and deduction does not look through a lambda's conversion. It also gives the auto&
// lambdas in the table their parameter type.
auto HoleCircle(std::function<void(HoleCircleParams&)> f, bool on = true)
{
    return Validating<opHoleCircle>(SoundCircle(), f, on);
}
// Unlike HoleCircle, this wrapper and the two below take no enabled flag, so the disabled case is
// tried with the circle only.
auto Line(std::function<void(HoleLineParams&)> f) { return Validating<opHoleLine>(SoundLine(), f); }
auto List(std::function<void(HoleListParams&)> f) { return Validating<opHoleList>(SoundList(), f); }
auto Rect(std::function<void(HoleRectangleParams&)> f) { return Validating<opHoleRectangle>(SoundRectangle(), f); }

// Each of the four sound patterns, changed alike, validates to the expected message.
template <class Change>
void ExpectEachPattern(Change change, const JobSetup& job, const ToolRecord* tool, std::string_view expected)
{
    // The change is called with four different record types, so callers pass a generic lambda that
    // takes its record by value and returns it. Each pattern starts from a fresh sound record.
    EXPECT_EQ(opHoleCircle(change(SoundCircle())).Validate(job, tool), expected);
    EXPECT_EQ(opHoleLine(change(SoundLine())).Validate(job, tool), expected);
    EXPECT_EQ(opHoleList(change(SoundList())).Validate(job, tool), expected);
    EXPECT_EQ(opHoleRectangle(change(SoundRectangle())).Validate(job, tool), expected);
}

class HoleChecks : public testing::TestWithParam<HoleCheckCase> {};

TEST_P(HoleChecks, FirstFailingCheckWinsAndNoBoxIsShown)
{
    // Must exist before validate() is called, or a box shown during validation would not be
    // recorded.
    MessageBoxAnswerer boxes;
    EXPECT_EQ(GetParam().validate(), GetParam().message);
    EXPECT_TRUE(boxes.Shown().empty());
}

// Cases that break two rules pin which one is reported. For the line and the rectangle, depth 2
// with the top at 0 is above both the top and the rapid plane at 1, and the top is reported;
// raising the top to 3 leaves only the rapid plane to complain about. The circle lets one hole
// fail before a depth of 5, while the line accepts one hole and refuses none. In the rectangle,
// 100000 by 100000 holes make 10^10, more than a 32-bit integer holds.
INSTANTIATE_TEST_SUITE_P(
    Messages, HoleChecks,
    testing::Values(
        HoleCheckCase{"circle sound", HoleCircle([](auto&) {}), ""},
        HoleCheckCase{"circle disabled", HoleCircle([](auto& p) { p.Num = 0; }, false), ""},
        HoleCheckCase{"circle one hole", HoleCircle([](auto& p) { p.Num = 1; p.Depth = 5; }), "Must have more than 1 hole"},
        HoleCheckCase{"circle depth above rapid", HoleCircle([](auto& p) { p.Depth = 2; p.Ztop = 3; }),
                  "Rapid Height below depth of drill"},
        HoleCheckCase{"circle top above rapid", HoleCircle([](auto& p) { p.Ztop = 1.5; p.Depth = 0.5; }),
                  "Rapid Height below Top of work"},
        HoleCheckCase{"circle depth above top", HoleCircle([](auto& p) { p.Depth = 0.5; p.Type = 6; p.HoleDia = 0; }),
                  "Ztop of work below Depth of hole"},
        HoleCheckCase{"circle tap without diameter", HoleCircle([](auto& p) { p.Type = 6; p.HoleDia = 0; }),
                  "Hole diameter must be larger than Zero"},
        HoleCheckCase{"circle milled without diameter", HoleCircle([](auto& p) { p.Type = 4; p.HoleDia = -1; }),
                  "Hole diameter must be larger than Zero"},
        HoleCheckCase{"circle hand drill needs no diameter", HoleCircle([](auto& p) { p.Type = 3; p.HoleDia = 0; }), ""},
        HoleCheckCase{"circle deep holes without a peck", HoleCircle([](auto& p) { p.Type = 1; p.Peck = 0; }),
                  "Z Step/Peck must be larger than Zero"},
        HoleCheckCase{"circle drilled holes need no peck", HoleCircle([](auto& p) { p.Type = 0; p.Peck = 0; }), ""},
        HoleCheckCase{"circle too many holes", HoleCircle([](auto& p) { p.Num = 100001; }), "Too many holes"},
        HoleCheckCase{"circle far away", HoleCircle([](auto& p) { p.Dia = 1e300; }), "Hole positions out of range"},

        HoleCheckCase{"line of one hole", Line([](auto& p) { p.Num = 1; }), ""},
        HoleCheckCase{"line no hole", Line([](auto& p) { p.Num = 0; p.Depth = 5; }), "Must have more than 1 hole"},
        HoleCheckCase{"line depth above top first", Line([](auto& p) { p.Depth = 2; }), "Ztop of work below Depth of hole"},
        HoleCheckCase{"line depth above rapid", Line([](auto& p) { p.Ztop = 3; p.Depth = 2; }),
                  "Rapid Height below depth of drill"},
        // Its R plane (top and clearance) and the moves between milled holes would be in the work.
        HoleCheckCase{"line top above rapid", Line([](auto& p) { p.Ztop = 3; }),
                  "Rapid Height must be above the Clearance Height"},
        HoleCheckCase{"line pocket without diameter", Line([](auto& p) { p.Type = 5; p.HoleDia = 0; }),
                  "Hole diameter must be larger than Zero"},
        HoleCheckCase{"line pecked holes with a negative peck", Line([](auto& p) { p.Type = 2; p.Peck = -0.1; }),
                  "Z Step/Peck must be larger than Zero"},
        HoleCheckCase{"line far away", Line([](auto& p) { p.Inc = 2e9; }), "Hole positions out of range"},

        // The list refuses a depth above the rapid plane like the other patterns, without a box.
        HoleCheckCase{"list depth above rapid", List([](auto& p) { p.Depth = 2; }), "Rapid Height below depth of drill"},
        HoleCheckCase{"list depth above top", List([](auto& p) { p.Depth = 0.5; }), "Ztop of work below Depth of hole"},
        HoleCheckCase{"list tap without diameter", List([](auto& p) { p.Type = 6; p.HoleDia = 0; }),
                  "Hole diameter must be larger than Zero"},
        HoleCheckCase{"list milled holes without a step", List([](auto& p) { p.Type = 4; p.HoleDia = 0.5; p.Peck = 0; }),
                  "Cut depth must be larger than Zero"},
        HoleCheckCase{"list without holes", List([](auto& p) { p.Holes[0].Used = false; }), ""},
        HoleCheckCase{"list far away", List([](auto& p) { p.Holes[3] = {0, -1e10, true}; }),
                  "Hole positions out of range"},
        HoleCheckCase{"list unused entries are not checked", List([](auto& p) { p.Holes[3] = {0, -1e10, false}; }), ""},

        HoleCheckCase{"rectangle sound", Rect([](auto&) {}), ""},
        HoleCheckCase{"rectangle one column", Rect([](auto& p) { p.NumLength = 1; p.NumWidth = 1; }),
                  "Must have more than 1 hole in Length"},
        HoleCheckCase{"rectangle one row", Rect([](auto& p) { p.NumWidth = 1; p.Depth = 2; }),
                  "Must have more than 1 hole in Width"},
        HoleCheckCase{"rectangle depth above top first", Rect([](auto& p) { p.Depth = 2; }),
                  "Ztop of work below Depth of hole"},
        HoleCheckCase{"rectangle depth above rapid", Rect([](auto& p) { p.Ztop = 3; p.Depth = 2; }),
                  "Rapid Height below depth of drill"},
        HoleCheckCase{"rectangle milled without diameter", Rect([](auto& p) { p.Type = 4; p.HoleDia = 0; }),
                  "Hole diameter must be larger than Zero"},
        HoleCheckCase{"rectangle pocketed holes with a negative step",
                  Rect([](auto& p) { p.Type = 5; p.HoleDia = 0.5; p.Peck = -1; }), "Cut depth must be larger than Zero"},
        HoleCheckCase{"rectangle too many holes", Rect([](auto& p) { p.NumLength = 100000; p.NumWidth = 100000; }),
                  "Too many holes"},
        HoleCheckCase{"rectangle far away", Rect([](auto& p) { p.Xstart = 1e10; }), "Hole positions out of range"}),
    CaseName<HoleCheckCase>);

// A tap of 20 threads per inch at 300 rpm: it feeds 15 in/min.
ToolRecord Tap(double reps)
{
    // The feed is speed over threads per inch, 300 / 20 = 15. Holder and hand keep the values of a
    // new record unless a test sets them.
    ToolRecord tap;
    tap.ToolType = 1;
    tap.TapRPM = 300;
    tap.TapPitch = 20;
    tap.TapReps = reps;
    return tap;
}

// With a tap as the current tool every pattern takes the tapping cycle and nothing else, turning
// forward at a feed above zero that the machine allows. No other tool taps.
struct TapCase {
    const char* name;
    int type;
    double maxFeed;
    std::string message;
    // The defaults here and below describe a sound tap, so a case names only what it spoils. Cases
    // are filled by position: reaching the pitch means giving the tool type first, and reaching
    // the speed means giving both.
    int toolType = 1;  // a tap
    double pitch = 20, rpm = 300;
};

class HoleTapping : public testing::TestWithParam<TapCase> {};

TEST_P(HoleTapping, TapsOnlyAtAFeedTheMachineAllows)
{
    const auto& c = GetParam();
    JobSetup job = Job();
    // The limit is set in every case, because the feed of a tapping cycle is compared with it; a
    // feed equal to the limit is accepted.
    job.MaxFeed = c.maxFeed;
    ToolRecord tap = Tap(1);
    tap.ToolType = c.toolType;
    tap.TapPitch = c.pitch;
    tap.TapRPM = c.rpm;
    // Only the cycle changes in the records; everything else that varies sits in the tool or the
    // job.
    auto withTap = [&](auto p) {
        p.Type = c.type;
        return p;
    };
    ExpectEachPattern(withTap, job, &tap, c.message);
}

// The feed is judged as it is written, with two decimals: 300 / 100000 = 0.003 would read 0.00 and
// is refused, while 300 / 50000 = 0.006 reads 0.01 and passes. A speed of -300 with a pitch of -20
// gives a feed of +15 and is still refused, so checking the sign of the quotient alone is not
// enough.
INSTANTIATE_TEST_SUITE_P(
    Cycles, HoleTapping,
    testing::Values(TapCase{"tapped", kHoleTapped, 39.37, ""},
                    TapCase{"tapped at the machines feed", kHoleTapped, 15, ""},
                    TapCase{"tapped faster than the machine", kHoleTapped, 14.99, "Requested feed greater than Machine maximum"},
                    TapCase{"drilled", kHoleDrill, 39.37, std::string(kTapOnlyTapsMessage)},
                    TapCase{"hand drilled", kHoleHandDrill, 39.37, std::string(kTapOnlyTapsMessage)},
                    TapCase{"milled", kHoleMilled, 39.37, std::string(kTapOnlyTapsMessage)},
                    TapCase{"pocketed", kHolePocketed, 39.37, std::string(kTapOnlyTapsMessage)},
                    TapCase{"tapped with a milling tool", kHoleTapped, 39.37, std::string(kTapCycleNeedsATapMessage), 0},
                    TapCase{"tapped without pitch", kHoleTapped, 39.37, std::string(kTapFeedMessage), 1, 0},
                    TapCase{"tapped at a negative pitch", kHoleTapped, 39.37, std::string(kTapFeedMessage), 1, -20},
                    TapCase{"tapped without speed", kHoleTapped, 39.37, std::string(kTapFeedMessage), 1, 20, 0},
                    TapCase{"tapped turning backwards", kHoleTapped, 39.37, std::string(kTapFeedMessage), 1, -20, -300},
                    TapCase{"tapped at a feed written as zero", kHoleTapped, 39.37, std::string(kTapFeedMessage), 1,
                            100000},
                    TapCase{"tapped at the least feed written", kHoleTapped, 39.37, "", 1, 50000}),
    CaseName<TapCase>);

// Every pattern writes the tap's repetitions as its first hole's L word, with four decimals: a
// controller taps that hole L times, leaves it untapped at L0 and refuses a fraction, with either
// holder and hand. Only a word that reads as a whole number of at least 1 is accepted, and at
// most as many as the controller repeats one tapping block.
struct TapRepsCase {
    const char* name;
    double reps;
    // A view does not own its text, so the message it refers to must outlive the table; the
    // constants and literals used here do.
    std::string_view refusal;  // empty when accepted
};

class HoleTapRepeats : public testing::TestWithParam<TapRepsCase> {};

TEST_P(HoleTapRepeats, AreAWholeNumberFromOneToTheLimitForEveryPatternAndHolder)
{
    const auto& c = GetParam();
    JobSetup job = Job();
    // Well above the tap's feed of 15, so that the feed limit cannot hide the answer about
    // repetitions.
    job.MaxFeed = 39.37;
    auto tapped = [](auto p) {
        p.Type = kHoleTapped;
        return p;
    };
    // The four combinations of holder and hand must give the same answer, so a check placed in the
    // branch of one holder or hand would fail here.
    for (int holder : {0, 1}) {
        for (int hand : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "holder " << holder << " hand " << hand);
            ToolRecord tap = Tap(c.reps);
            tap.TapHolder = holder;
            tap.TapHand = hand;
            ExpectEachPattern(tapped, job, &tap, c.refusal);
        }
    }
}

// The value is rounded to four decimals before it is judged: 0.99996 becomes 1.0000 and passes,
// 0.99994 becomes 0.9999 and does not. Whether it is whole is decided before whether it is too
// large, so 1000.0001 gets the whole-number message and 1001 the limit message. Infinity and
// not-a-number also get the whole-number message, so they must be caught before any comparison
// with the limit.
INSTANTIATE_TEST_SUITE_P(
    Taps, HoleTapRepeats,
    testing::Values(TapRepsCase{"none as a new tool holds", 0, kTapRepsMessage},
                    TapRepsCase{"negative zero", -0.0, kTapRepsMessage},
                    TapRepsCase{"negative", -1, kTapRepsMessage},
                    TapRepsCase{"half", 0.5, kTapRepsMessage},
                    TapRepsCase{"written 0.9999", 0.99994, kTapRepsMessage},
                    TapRepsCase{"written 1.0000 from below", 0.99996, ""},
                    TapRepsCase{"once", 1, ""},
                    TapRepsCase{"written 1.0000 from above", 1.00004, ""},
                    TapRepsCase{"written 1.0001", 1.0001, kTapRepsMessage},
                    TapRepsCase{"one and a half", 1.5, kTapRepsMessage},
                    TapRepsCase{"twice", 2, ""},
                    TapRepsCase{"two and a half", 2.5, kTapRepsMessage},
                    TapRepsCase{"three times", 3, ""},
                    TapRepsCase{"a hundred times", 100, ""},
                    TapRepsCase{"a thousand times", 1000, ""},
                    TapRepsCase{"written 1000.0000 from above", 1000.00004, ""},
                    TapRepsCase{"written 1000.0001", 1000.0001, kTapRepsMessage},
                    TapRepsCase{"a thousand and one times", 1001, kTooManyTapRepeats},
                    TapRepsCase{"a million times", 1e6, kTooManyTapRepeats},
                    TapRepsCase{"not a number", std::nan(""), kTapRepsMessage},
                    TapRepsCase{"infinite", std::numeric_limits<double>::infinity(), kTapRepsMessage}),
    CaseName<TapRepsCase>);

// A G83 or G73 hole pecks every Z Step/Peck from R (0.1 above the top) towards the bottom, the
// last peck being the final feed; every pattern refuses more pecks than the controller makes
// in one block. With a peck of 0.0002: 1.3322 from R is 6661 pecks deep.
struct PeckLimitCase {
    const char* name;
    // The Z of the hole's bottom, so it is negative here; the pecks cover this distance plus the
    // 0.1 from the top up to R.
    double depth;
    std::string_view refusal;  // empty when accepted
};

class HolePeckLimit : public testing::TestWithParam<PeckLimitCase> {};

TEST_P(HolePeckLimit, HoldsForEveryPatternAndPeckingCycle)
{
    const auto& c = GetParam();
    // Both pecking cycles share one limit, so each depth is tried with both.
    for (int type : {kHoleDeep, kHolePeck}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        auto pecked = [&](auto p) {
            p.Type = type;
            p.Depth = c.depth;
            // So small a peck reaches the limit in a shallow hole, and half of it, 0.0001, is
            // still one step of the four decimals written.
            p.Peck = 0.0002;
            return p;
        };
        ExpectEachPattern(pecked, Job(), nullptr, c.refusal);
    }
}

// From R, -1.2321 is 1.3321 / 0.0002 = 6660.5 pecks, which counts as 6661 and passes; -1.2323 is
// 6661.5, counts as 6662 and is refused. At -1.2322 the quotient is 6661, but these values are not
// exact in binary, so a tiny excess from the division must not count as one more peck.
INSTANTIATE_TEST_SUITE_P(
    Pecks, HolePeckLimit,
    testing::Values(PeckLimitCase{"a half peck short of the limit", -1.2321, ""},
                    PeckLimitCase{"whole pecks to the limit", -1.2322, ""},
                    PeckLimitCase{"a half peck beyond", -1.2323, kTooManyPecks},
                    PeckLimitCase{"far beyond", -100, kTooManyPecks}),
    CaseName<PeckLimitCase>);

// Milled and pocketed holes are cut as circles and circular pockets, so like them they need a
// tool narrower than the hole (0.25 wide in the sound records); the drilled types do not.
struct HoleToolCase {
    const char* name;
    int type;
    double toolDia;
    // Milled and pocketed holes are refused with different messages, so the table names the text
    // for each type.
    const char* message;
};

class HoleToolWidth : public testing::TestWithParam<HoleToolCase> {};

TEST_P(HoleToolWidth, MilledHolesNeedAToolNarrowerThanTheHole)
{
    const auto& c = GetParam();
    ToolRecord mill;
    // Only the width is set; the rest stays as in a new tool record.
    mill.ToolDia = c.toolDia;
    auto typed = [&](auto p) {
        p.Type = c.type;
        return p;
    };
    ExpectEachPattern(typed, Job(), &mill, c.message);
}

// A tool as wide as the hole is refused as well: at 0.25 in a 0.25 hole its centre would have no
// circle left to follow. At 0.2499 a path remains, however small. The drilled cases use a 0.5 tool
// to show that the rule stays with the two milling types.
INSTANTIATE_TEST_SUITE_P(
    Cycles, HoleToolWidth,
    testing::Values(HoleToolCase{"milled with a narrower tool", kHoleMilled, 0.2499, ""},
                    HoleToolCase{"milled with a tool as wide", kHoleMilled, 0.25, kToolLargerThanCircle},
                    HoleToolCase{"milled with a wider tool", kHoleMilled, 0.5, kToolLargerThanCircle},
                    HoleToolCase{"pocketed with a narrower tool", kHolePocketed, 0.2499, ""},
                    HoleToolCase{"pocketed with a tool as wide", kHolePocketed, 0.25, kToolLargerThanPocket},
                    HoleToolCase{"pocketed with a wider tool", kHolePocketed, 0.5, kToolLargerThanPocket},
                    HoleToolCase{"drilled with a wider tool", kHoleDrill, 0.5, ""},
                    HoleToolCase{"hand drilled with a wider tool", kHoleHandDrill, 0.5, ""}),
    CaseName<HoleToolCase>);

struct LineCase {
    const char* name;
    // Numbers must already be in the written form, with four decimals for lengths and angles,
    // because the test compares text and not values.
    const char* line;  // a complete job-file line
    int type;
};

class HoleJobLines : public testing::TestWithParam<LineCase> {};

TEST_P(HoleJobLines, ReadBackAndWrittenAgainUnchanged)
{
    const auto& c = GetParam();
    auto op = CreateOperationFromJobLine(c.line);
    ASSERT_NE(op, nullptr) << c.line;
    EXPECT_EQ(op->Type(), c.type);
    // GetJobLine leaves out the type number and the enabled flag, so both are put back in front
    // before comparing. The flag is fixed at 1, so a case line must be enabled.
    EXPECT_EQ(std::to_string(c.type) + "|1|" + op->GetJobLine(), c.line);
    EXPECT_EQ(op->Clone()->GetJobLine(), op->GetJobLine());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HoleJobLines,
    testing::Values(
        LineCase{"circle", "12|1|HOLECIRCLE|1.5000|-2.0000|6|10.0000|30.0000|-0.5000|0.1000|1|0.2500|0.0000", 12},
        LineCase{"line", "14|1|HOLELINE|0.0000|1.0000|3|0.7500|0.7854|-0.5000|0.1000|2|0.0000|0.1250", 14},
        LineCase{"rectangle",
                 "15|1|HOLERCTANGLE|1.0000|2.0000|4.0000|3.0000|5|4|2|1|-0.2500|0.0500|6|0.2000|0.0000|-15.0000", 15}),
    CaseName<LineCase>);

// Short lines are accepted, even a bare tag, and a disabled flag still yields an operation. The
// tag must match exactly: HOLERCTANGLE is the spelling stored in job files, so correcting it would
// stop existing rectangle lines from being read. A known tag under another pattern's number is
// refused too.
TEST(HoleJobLine, TypeNumbersAndTagsMustMatch)
{
    EXPECT_NE(CreateOperationFromJobLine("12|1|HOLECIRCLE|0|0|4"), nullptr);
    EXPECT_NE(CreateOperationFromJobLine("13|1|HOLELIST"), nullptr);
    EXPECT_NE(CreateOperationFromJobLine("14|0|HOLELINE"), nullptr);
    EXPECT_NE(CreateOperationFromJobLine("15|1|HOLERCTANGLE"), nullptr);
    EXPECT_EQ(CreateOperationFromJobLine("15|1|HOLERECTANGLE"), nullptr);
    EXPECT_EQ(CreateOperationFromJobLine("12|1|HOLELINE"), nullptr);
    EXPECT_EQ(CreateOperationFromJobLine("13|1|HOLECIRCLE"), nullptr);
}

TEST(HoleJobLine, ListStoresEachEntryFlagFirst)
{
    HoleListParams p;
    p.Depth = -0.5;
    p.Peck = 0.1;
    p.Type = 1;
    p.HoleDia = 0.25;
    // Entry 3 is used and entry 4 is not, and both have coordinates, so the positions checked
    // below show where an entry starts and that a cleared flag does not erase its point.
    p.Holes[3] = {1.5, 2, true};
    p.Holes[4] = {7, 8, false};
    p.Ztop = 0.125;
    opHoleList op(p);
    const std::string line = op.GetJobLine();
    const auto tokens = JobLine::Split(line);
    // Asserted, not just expected, because the lines below index into the tokens. The 65 values
    // are four leading fields, 20 entries of three, and the top at the end.
    ASSERT_EQ(tokens.size(), 66u);  // the tag and 65 values
    // The 58 characters cover the leading fields, the whole first entry and the first two values
    // of the second.
    EXPECT_EQ(line.substr(0, 58), "HOLELIST|-0.5000|0.1000|1|0.2500|0|0.0000|0.0000|0|0.0000|");
    // Entry i starts at token 5 + 3 * i, so entry 3 has its flag at 14 and entry 4 at 17.
    EXPECT_EQ(tokens[14], "1");
    EXPECT_EQ(tokens[15], "1.5000");
    EXPECT_EQ(tokens[16], "2.0000");
    EXPECT_EQ(tokens[17], "0");  // an unused entry keeps its coordinates
    EXPECT_EQ(tokens[18], "7.0000");
    EXPECT_EQ(tokens[65], "0.1250");

    auto back = CreateOperationFromJobLine("13|1|" + line);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetJobLine(), line);
}

TEST(HoleJobLine, ListFlagsAreUsedOnlyAboveZero)
{
    // After the four leading values come the entries 2|1|1, -1|2|2, 0|3|3 and x|4|4, so the flags
    // tried are above zero, below zero, zero and not a number.
    auto op = CreateOperationFromJobLine("13|0|HOLELIST|-1|0.1|0|0|2|1|1|-1|2|2|0|3|3|x|4|4");
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->IsEnabled());
    // This refers to the record inside op, so op must stay alive while p is used.
    const auto& p = *static_cast<HoleListParams*>(op->GetData());
    EXPECT_TRUE(p.Holes[0].Used);
    EXPECT_FALSE(p.Holes[1].Used);
    EXPECT_FALSE(p.Holes[2].Used);
    EXPECT_FALSE(p.Holes[3].Used);  // no number: the flag stays as a new record has it
    // An unreadable flag does not stop the rest of its entry from being read.
    EXPECT_EQ(p.Holes[3].X, 4);
    EXPECT_EQ(p.Ztop, 0);           // missing: stays as a new record has it
}

}  // namespace
