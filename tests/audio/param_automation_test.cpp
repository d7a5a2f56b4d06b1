#include "audio/param_automation.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

AudioParam param_with(float base, std::vector<AutomationEvent> events) {
    AudioParam param{base, {}};
    for (const AutomationEvent& event : events) insert_automation_event(param, event);
    return param;
}

using Kind = AutomationEvent::Kind;

TEST(ParamAutomation, WithoutEventsTheBaseValueHoldsAtEveryTime) {
    const AudioParam param{0.75f, {}};
    for (double t : {0.0, 1.0, 1e6}) EXPECT_EQ(param_value_at(param, t), 0.75f);
}

struct ValueCase {
    const char* name;
    float base;
    std::vector<AutomationEvent> events;
    double time;
    float expected;
};

class ParamValueAt : public testing::TestWithParam<ValueCase> {};

TEST_P(ParamValueAt, FollowsTheEvents) {
    const ValueCase& c = GetParam();
    EXPECT_NEAR(param_value_at(param_with(c.base, c.events), c.time), c.expected, 1e-5) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParamValueAt,
    testing::Values(
        ValueCase{"linear ramp from base, quarter way", 0, {{Kind::linear_ramp, 1, 2, 0}}, 0.5, 0.25f},
        ValueCase{"linear ramp reached", 0, {{Kind::linear_ramp, 1, 2, 0}}, 2.0, 1.0f},
        ValueCase{"linear ramp held after", 0, {{Kind::linear_ramp, 1, 2, 0}}, 7.0, 1.0f},
        ValueCase{"exp ramp to zero holds before", 1, {{Kind::set, 0.5f, 1, 0}, {Kind::exponential_ramp, 0, 2, 0}}, 1.99, 0.5f},
        ValueCase{"exp ramp to zero reached", 1, {{Kind::set, 0.5f, 1, 0}, {Kind::exponential_ramp, 0, 2, 0}}, 2.0, 0.0f},
        ValueCase{"exp ramp halfway", 1, {{Kind::set, 1, 1, 0}, {Kind::exponential_ramp, 4, 2, 0}}, 1.5, 2.0f},
        ValueCase{"target after one time constant", 0, {{Kind::set, 1, 0, 0}, {Kind::target, 0, 1.0, 0.1}}, 1.1, 0.36788f},
        ValueCase{"target with time constant 0 acts as 0.0001", 0, {{Kind::set, 1, 0, 0}, {Kind::target, 0, 1.0, 0}}, 1.0001, 0.36788f},
        ValueCase{"set then ramp at the same time: the ramp's value", 0, {{Kind::set, 0.5f, 1, 0}, {Kind::linear_ramp, 1, 1, 0}}, 1.0, 1.0f},
        ValueCase{"set before its time does nothing", 0.2f, {{Kind::set, 0.9f, 3, 0}}, 2.9, 0.2f},
        ValueCase{"target then set: set takes the curve's end", 0, {{Kind::set, 1, 0, 0}, {Kind::target, 0, 0, 1}, {Kind::set, 5, 2, 0}}, 2.5, 5.0f}));

TEST(ParamAutomation, AValueIsConstantOnlyWithoutEventsRampsOrTargetsInTheSpan) {
    struct Case {
        const char* name;
        std::vector<AutomationEvent> events;
        bool constant;
    };
    const Case cases[] = {
        {"no events", {}, true},
        {"a set long before", {{Kind::set, 1, 0.5, 0}}, true},
        {"a set inside", {{Kind::set, 1, 1.05, 0}}, false},
        {"a set just after", {{Kind::set, 1, 1.2, 0}}, true},
        {"a ramp still to come", {{Kind::set, 1, 0.5, 0}, {Kind::linear_ramp, 0, 5, 0}}, false},
        {"an exponential ramp to come", {{Kind::exponential_ramp, 2, 5, 0}}, false},
        {"a running target", {{Kind::target, 0, 0.5, 0.1}}, false},
        {"a set after a target", {{Kind::target, 0, 0.5, 0.1}, {Kind::set, 1, 0.9, 0}}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(param_constant_between(param_with(0.3f, c.events), 1.0, 1.1), c.constant) << c.name;
    }
}

TEST(ParamAutomation, EqualTimesKeepArrivalOrder) {
    AudioParam param{0, {}};
    insert_automation_event(param, {Kind::set, 0.5f, 1.0, 0});
    insert_automation_event(param, {Kind::linear_ramp, 1.0f, 1.0, 0});
    insert_automation_event(param, {Kind::set, 0.1f, 0.5, 0});
    ASSERT_EQ(param.events.size(), 3u);
    EXPECT_EQ(param.events[0].time, 0.5);
    EXPECT_EQ(param.events[1].kind, Kind::set);
    EXPECT_EQ(param.events[2].kind, Kind::linear_ramp);
}

TEST(ParamAutomation, CancelRemovesEventsAtAndAfterTheTime) {
    AudioParam param = param_with(0, {{Kind::set, 1, 0.999, 0}, {Kind::set, 2, 1.0, 0}, {Kind::set, 3, 2.0, 0}});
    cancel_automation_events(param, 1.0);
    ASSERT_EQ(param.events.size(), 1u);
    EXPECT_EQ(param.events[0].time, 0.999);
}

TEST(ParamAutomation, TrimmingKeepsTheCourseOfALaterRamp) {
    AudioParam param = param_with(0, {{Kind::set, 1, 0.1, 0}, {Kind::set, 2, 0.2, 0}, {Kind::set, 3, 0.3, 0},
                                      {Kind::linear_ramp, 4, 10.0, 0}});
    const float before = param_value_at(param, 5.0);
    trim_automation_events(param, 1.0);
    ASSERT_EQ(param.events.size(), 2u);
    EXPECT_EQ(param.events[0].kind, Kind::set);
    EXPECT_EQ(param.events[0].time, 0.3);
    EXPECT_FLOAT_EQ(param.base_value, 3.0f);
    EXPECT_FLOAT_EQ(param_value_at(param, 5.0), before);
    EXPECT_NEAR(param_value_at(param, 5.0), 3.0 + 4.7 / 9.7, 1e-5);
}

TEST(ParamAutomation, ShortListsAndRunningTargetsAreNotTrimmed) {
    AudioParam short_list = param_with(0, {{Kind::set, 1, 0.1, 0}, {Kind::set, 2, 0.2, 0}, {Kind::set, 3, 0.3, 0}});
    trim_automation_events(short_list, 100.0);
    EXPECT_EQ(short_list.events.size(), 3u);

    AudioParam target = param_with(0, {{Kind::set, 1, 0.1, 0}, {Kind::set, 2, 0.2, 0}, {Kind::target, 0, 0.3, 1},
                                       {Kind::linear_ramp, 4, 10.0, 0}});
    trim_automation_events(target, 1.0);
    EXPECT_EQ(target.events.size(), 4u);
}

TEST(ParamAutomation, TrimmingEveryOldEventLeavesOneSetOfTheFinalValue) {
    AudioParam param = param_with(0, {{Kind::set, 1, 0.1, 0}, {Kind::set, 2, 0.2, 0}, {Kind::set, 3, 0.3, 0},
                                      {Kind::linear_ramp, 4, 0.4, 0}});
    trim_automation_events(param, 5.0);
    ASSERT_EQ(param.events.size(), 1u);
    EXPECT_FLOAT_EQ(param_value_at(param, 5.0), 4.0f);
}

}  // namespace
}  // namespace qz
