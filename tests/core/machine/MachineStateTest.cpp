#include "core/machine/MachineState.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>

namespace {

// Every reference a record holds, with the parameter number it designates.
std::vector<std::pair<double*, int>> References(MachineState& s)
{
    std::vector<std::pair<double*, int>> refs = {
        {s.axis_offset_a, 5033}, {s.position_a, 5024}, {s.work_offset_a, 4143},
        {s.axis_offset_b, 5034}, {s.position_b, 5025}, {s.work_offset_b, 4144},
        {s.axis_offset_c, 5035}, {s.position_c, 5026}, {s.work_offset_c, 4145},
        {s.position_x, 5021}, {s.position_y, 5022}, {s.position_z, 5023},
        {s.axis_offset_x, 5030}, {s.axis_offset_y, 5031}, {s.axis_offset_z, 5032},
        {s.work_offset_x, 4140}, {s.work_offset_y, 4141}, {s.work_offset_z, 4142},
        {s.rotation_centre_x, 2135}, {s.rotation_centre_y, 2136}, {s.rotation_angle, 2137},
        {s.feed_rate, 2134}, {s.spindle_speed, 2132}, {s.units_setting, 3005},
        {s.current_tool, 2029}, {s.d_number, 2028}, {s.length_offset_number, 2032},
        {s.tool_offset_x, 2033}, {s.tool_offset_y, 2036}, {s.tool_offset_z, 2035},
        {s.comp_radius, 2034}, {s.selected_tool, 2031}, {s.css_limit, 2130}, {s.surface_speed, 2131},
    };
    for (int a = 0; a < 6; ++a) {
        refs.push_back({s.common_offset[a], 5201 + a});
        refs.push_back({s.shift_offset[a], 5110 + a});
        refs.push_back({s.end_point[a], 5001 + a});
    }
    for (int i = 0; i < 3; ++i) refs.push_back({s.program_point[i], 5157 + i});
    for (int g = 1; g <= 18; ++g) refs.push_back({s.modal_group[g - 1], 4000 + g});
    return refs;
}

void ExpectReferencesInside(MachineState& s)
{
    for (auto [ref, number] : References(s)) EXPECT_EQ(ref, &s.parameters[number]) << "#" << number;
    EXPECT_EQ(s.tip_tool_ref, &s.tip_tool);
}

TEST(MachineState, StartsWithVacantArgumentsAndCommonsAndTheConstants)
{
    auto s = std::make_unique<MachineState>();
    for (int n : {0, 1, 33, 100, 199, 3100}) EXPECT_EQ(s->parameters[n], MachineState::kVacant) << n;
    for (int n : {34, 99, 200, 500, 5021, 14999}) EXPECT_EQ(s->parameters[n], 0.0) << n;
    EXPECT_EQ(s->parameters[3101], 3.141592653589793);
    EXPECT_EQ(s->parameters[3102], 2.718281828459045);
    EXPECT_TRUE(s->feed_override_enabled);
    EXPECT_TRUE(s->spindle_override_enabled);
    ExpectReferencesInside(*s);
}

// New records start from one set of initial values that they share until they write: what one
// writes, a record made before or after it never sees.
TEST(MachineState, NewRecordsNeverSeeEachOthersWrites)
{
    auto first = std::make_unique<MachineState>();
    first->parameters[100] = 5.0;
    first->parameters[3101] = 3.0;
    first->parameters[14999] = 7.0;
    *first->position_x = 4.0;
    first->SetToolDescription(7, "drill");
    first->feed_override_enabled = false;
    auto second = std::make_unique<MachineState>();
    EXPECT_EQ(second->parameters[100], MachineState::kVacant);
    EXPECT_EQ(second->parameters[3101], 3.141592653589793);
    EXPECT_EQ(second->parameters[14999], 0.0);
    EXPECT_EQ(*second->position_x, 0.0);
    EXPECT_EQ(second->ToolDescription(7), "");
    EXPECT_TRUE(second->feed_override_enabled);
    second->parameters[14999] = 9.0;
    EXPECT_EQ(first->parameters[14999], 7.0);
    ExpectReferencesInside(*second);
}

TEST(MachineState, CopiesAndAssignmentsReferToTheirOwnStorage)
{
    auto source = std::make_unique<MachineState>();
    *source->feed_rate = 120.0;
    *source->position_x = 4.0;
    source->SetToolDescription(7, "drill");

    auto copy = std::make_unique<MachineState>(*source);
    auto assigned = std::make_unique<MachineState>();
    *assigned = *source;

    for (MachineState* s : {copy.get(), assigned.get()}) {
        ExpectReferencesInside(*s);
        EXPECT_EQ(*s->feed_rate, 120.0);
        EXPECT_EQ(s->ToolDescription(7), "drill");
    }
    // Writes through the source's references and texts leave both copies as they were.
    *source->feed_rate = 5.0;
    *source->position_x = -1.0;
    source->SetToolDescription(7, "tap");
    for (MachineState* s : {copy.get(), assigned.get()}) {
        EXPECT_EQ(s->parameters[2134], 120.0);
        EXPECT_EQ(s->parameters[5021], 4.0);
        EXPECT_EQ(s->ToolDescription(7), "drill");
    }
}

// Copies share the parameter pages until one side writes; the parameters the references
// designate are each record's own, so a write through a reference stays in its record.
TEST(MachineState, CopiesShareParameterPagesUntilEitherSideWrites)
{
    auto source = std::make_unique<MachineState>();
    source->parameters[7771] = 3.0;  // a tool value, on a page no reference designates
    auto copy = std::make_unique<MachineState>(*source);
    const MachineState& reader = *copy;
    EXPECT_TRUE(reader.parameters.IsShared(7771));
    EXPECT_EQ(reader.parameters[7771], 3.0);
    EXPECT_TRUE(reader.parameters.IsShared(7771)) << "reading a const record copies nothing";
    for (auto [ref, number] : References(*copy)) EXPECT_FALSE(copy->parameters.IsShared(number)) << "#" << number;

    source->parameters[7771] = 4.0;
    source->parameters[7772] = 5.0;
    EXPECT_FALSE(source->parameters.IsShared(7771));
    EXPECT_EQ(reader.parameters[7771], 3.0);
    EXPECT_EQ(reader.parameters[7772], 0.0);
    copy->parameters[7773] = 6.0;
    EXPECT_EQ(source->parameters[7773], 0.0);

    // A line's own values (its words, the position it reaches) copy no page of the other side.
    auto next = std::make_unique<MachineState>(*source);
    next->parameters[4115] = 20.0;
    next->parameters[5041] = 1.5;
    *next->position_x = 2.5;
    EXPECT_TRUE(next->parameters.IsShared(7771));
    EXPECT_EQ(source->parameters[4115], 0.0);
    EXPECT_EQ(source->parameters[5041], 0.0);
    EXPECT_EQ(source->parameters[5021], 0.0);
    EXPECT_FALSE(next->parameters == source->parameters);
    next.reset();

    // An assignment shares again, and the records compare equal by value.
    *copy = *source;
    EXPECT_TRUE(copy->parameters.IsShared(7771));
    EXPECT_TRUE(copy->parameters == source->parameters);
    copy->parameters[14999] = 1.0;
    EXPECT_FALSE(copy->parameters == source->parameters);
    ExpectReferencesInside(*copy);

    // The last record holding a page frees it; the survivor keeps its values.
    source.reset();
    EXPECT_FALSE(reader.parameters.IsShared(7771));
    EXPECT_EQ(reader.parameters[7771], 4.0);
}

// A command's copy is read and dropped on another thread while the interpreter writes its own
// record: the shared pages are handed over without a race.
TEST(MachineState, ACopyDroppedOnAnotherThreadWhileTheSourceWrites)
{
    auto source = std::make_unique<MachineState>();
    for (int round = 0; round < 50; ++round) {
        source->parameters[7771] = round;
        auto copy = std::make_unique<MachineState>(*source);
        double seen = 0;
        std::thread reader([&seen, copy = std::move(copy)]() mutable {
            seen = std::as_const(*copy).parameters[7771];
            copy.reset();
        });
        source->parameters[7771] = -1.0;
        source->parameters[7772] = round;
        reader.join();
        EXPECT_EQ(seen, round);
    }
}

TEST(MachineState, SelfAssignmentKeepsEveryValue)
{
    auto s = std::make_unique<MachineState>();
    *s->spindle_speed = 1800.0;
    s->SetToolDescription(1, "mill");
    MachineState& same = *s;
    *s = same;
    EXPECT_EQ(*s->spindle_speed, 1800.0);
    EXPECT_EQ(s->ToolDescription(1), "mill");
    ExpectReferencesInside(*s);
}

TEST(MachineState, ToolDescriptionsAreReachedByToolNumberOneTo255Only)
{
    auto s = std::make_unique<MachineState>();
    EXPECT_TRUE(s->SetToolDescription(255, "last"));
    EXPECT_TRUE(s->SetToolDescription(1, "first"));
    EXPECT_EQ((*s->tool_description)[254], "last");
    EXPECT_EQ((*s->tool_description)[0], "first");
    for (int bad : {0, -1, 256, 100000}) {
        EXPECT_FALSE(s->SetToolDescription(bad, "x")) << bad;
        EXPECT_EQ(s->ToolDescription(bad), "") << bad;
    }
}

}  // namespace
