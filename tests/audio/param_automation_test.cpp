/*
 * Checks the automation of an AudioParam, a base value plus a time-ordered list of events built
 * with insert_automation_event. param_value_at gives the exact value at a time, and the other
 * functions are measured against it: param_constant_between over a span, cancel and trim, which
 * must leave values unchanged while shortening the list, and the incremental
 * param_values_at_frames and param_value_now that rendering uses, which must agree with it frame
 * by frame.
 */
#include "audio/param_automation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace qz {
namespace {

// Inserting one event at a time applies the same ordering as live use.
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

// Events are kind, value, time and time constant. A linear ramp from base 0 at time 0 to 1 at 2 s
// gives 0.25 at 0.5 s; an exponential ramp toward 0 holds the previous 0.5 until its end time;
// from 1 at 1 s to 4 at 2 s it gives 1 * 4^0.5 = 2 halfway; a target from 1 toward 0 with time
// constant 0.1 s reaches e^-1 = 0.36788 after 0.1 s; a set at 3 s leaves the base 0.2 in place at
// 2.9 s.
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
    // Every case asks about the span from 1.0 to 1.1 s with base 0.3; a set at 1.2 s lies beyond
    // the span, and a set at 0.9 s ends the target before the span starts.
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
    // Inserted last but earliest in time, it goes first; the two events at 1.0 s keep their
    // insertion order.
    insert_automation_event(param, {Kind::set, 0.1f, 0.5, 0});
    ASSERT_EQ(param.events.size(), 3u);
    EXPECT_EQ(param.events[0].time, 0.5);
    EXPECT_EQ(param.events[1].kind, Kind::set);
    EXPECT_EQ(param.events[2].kind, Kind::linear_ramp);
}

TEST(ParamAutomation, CancelRemovesEventsAtAndAfterTheTime) {
    AudioParam param = param_with(0, {{Kind::set, 1, 0.999, 0}, {Kind::set, 2, 1.0, 0}, {Kind::set, 3, 2.0, 0}});
    // Cancelling at 1.0 s removes the events at exactly 1.0 s and after, leaving the one at 0.999
    // s.
    cancel_automation_events(param, 1.0);
    ASSERT_EQ(param.events.size(), 1u);
    EXPECT_EQ(param.events[0].time, 0.999);
}

TEST(ParamAutomation, TrimmingKeepsTheCourseOfALaterRamp) {
    AudioParam param = param_with(0, {{Kind::set, 1, 0.1, 0}, {Kind::set, 2, 0.2, 0}, {Kind::set, 3, 0.3, 0},
                                      {Kind::linear_ramp, 4, 10.0, 0}});
    const float before = param_value_at(param, 5.0);
    // The sets at 0.1 and 0.2 s are folded away; the set at 0.3 s stays as the ramp's start and
    // becomes the base. At 5 s the ramp gives 3 + (4 - 3) * (5 - 0.3) / (10 - 0.3) = 3 + 4.7 /
    // 9.7.
    trim_automation_events(param, 1.0);
    ASSERT_EQ(param.events.size(), 2u);
    EXPECT_EQ(param.events[0].kind, Kind::set);
    EXPECT_EQ(param.events[0].time, 0.3);
    EXPECT_FLOAT_EQ(param.base_value, 3.0f);
    EXPECT_FLOAT_EQ(param_value_at(param, 5.0), before);
    EXPECT_NEAR(param_value_at(param, 5.0), 3.0 + 4.7 / 9.7, 1e-5);
}

TEST(ParamAutomation, ShortListsAreNotTrimmed) {
    AudioParam short_list = param_with(0, {{Kind::set, 1, 0.1, 0}, {Kind::set, 2, 0.2, 0}, {Kind::set, 3, 0.3, 0}});
    // Three events, all before the trim time, stay as they are.
    trim_automation_events(short_list, 100.0);
    EXPECT_EQ(short_list.events.size(), 3u);
}

// A target keeps its event, which then starts from a set of the value the
// trimmed events reached: the curve and a ramp after it run as before.
TEST(ParamAutomation, TrimmingBeforeATargetKeepsItsCurve) {
    AudioParam target = param_with(0, {{Kind::set, 1, 0.1, 0}, {Kind::set, 2, 0.2, 0}, {Kind::target, 0, 0.3, 1},
                                       {Kind::linear_ramp, 4, 10.0, 0}});
    const AudioParam before = target;
    // The two sets fold into a set of 2 at 0.3 s, the target's start, followed by the target and
    // then the ramp.
    trim_automation_events(target, 1.0);
    ASSERT_EQ(target.events.size(), 3u);
    EXPECT_EQ(target.events[0].kind, Kind::set);
    EXPECT_EQ(target.events[0].time, 0.3);
    EXPECT_FLOAT_EQ(target.base_value, 2.0f);
    EXPECT_EQ(target.events[1].kind, Kind::target);
    for (double t : {0.3, 0.8, 1.3, 5.0, 10.0, 11.0}) {
        EXPECT_FLOAT_EQ(param_value_at(target, t), param_value_at(before, t)) << t;
    }

    // Targets alone, one after another (attack and release envelopes with
    // no set between): the list stays short and the values stay the same.
    AudioParam envelope{0, {}};
    AudioParam untrimmed{0, {}};
    // Forty pairs, one every half second: an attack toward 1 at 0.5 * i and a release toward 0 a
    // quarter second later; only envelope is trimmed.
    for (int i = 0; i < 40; ++i) {
        const AutomationEvent attack{Kind::target, 1, 0.5 * i, 0.05};
        const AutomationEvent release{Kind::target, 0, 0.5 * i + 0.25, 0.1};
        for (AudioParam* param : {&envelope, &untrimmed}) {
            insert_automation_event(*param, attack);
            insert_automation_event(*param, release);
        }
    }
    for (double now = 0.5; now < 20; now += 0.5) {
        trim_automation_events(envelope, now);
        // Values are compared just before, at and just after each trim time, and again within the
        // following release.
        for (double t : {now - 0.1, now, now + 0.1, now + 0.37}) {
            EXPECT_NEAR(param_value_at(envelope, t), param_value_at(untrimmed, t), 1e-6) << now << " " << t;
        }
    }
    // Of the 80 events inserted, at most 6 remain after the last trim.
    EXPECT_LE(envelope.events.size(), 6u);
}

TEST(ParamAutomation, TrimmingEveryOldEventLeavesOneSetOfTheFinalValue) {
    AudioParam param = param_with(0, {{Kind::set, 1, 0.1, 0}, {Kind::set, 2, 0.2, 0}, {Kind::set, 3, 0.3, 0},
                                      {Kind::linear_ramp, 4, 0.4, 0}});
    // The trim time is past the ramp's end at 0.4 s, so a single set of its final value 4 remains.
    trim_automation_events(param, 5.0);
    ASSERT_EQ(param.events.size(), 1u);
    EXPECT_FLOAT_EQ(param_value_at(param, 5.0), 4.0f);
}

// The incremental evaluation that rendering uses gives the values of the
// pure one at every frame, across quanta, after the events change and when
// time goes back.
TEST(ParamAutomation, FrameValuesFollowThePureValues) {
    struct Case {
        const char* name;
        float base;
        std::vector<AutomationEvent> events;
    };
    const Case cases[] = {
        {"no events", 0.3f, {}},
        {"sets", 0, {{Kind::set, 1, 0.001, 0}, {Kind::set, 2, 0.0105, 0}}},
        {"linear ramps", 0, {{Kind::linear_ramp, 1, 0.004, 0}, {Kind::linear_ramp, -2, 0.009, 0}}},
        {"exponential ramps", 0.5f, {{Kind::set, 0.5f, 0.001, 0}, {Kind::exponential_ramp, 8, 0.01, 0}}},
        {"targets in a row", 1, {{Kind::target, 0, 0.001, 0.002}, {Kind::target, 2, 0.004, 0.0005},
                                 {Kind::target, 0.5f, 0.0071, 0}}},
        {"a target then a ramp", 1, {{Kind::target, 0, 0.001, 0.003}, {Kind::linear_ramp, 3, 0.012, 0}}},
        {"a target then a set", 1, {{Kind::target, 4, 0.0, 0.01}, {Kind::set, 0.25f, 0.006, 0}}},
    };
    // Six 128-frame quanta at 48000 Hz cover 16 ms, past every event time in these cases.
    constexpr double rate = 48000;
    constexpr size_t frames = 128;
    for (const Case& c : cases) {
        const AudioParam param = param_with(c.base, c.events);
        std::array<float, frames> values{};
        for (size_t quantum = 0; quantum < 6; ++quantum) {
            const double start = static_cast<double>(quantum * frames) / rate;
            param_values_at_frames(param, start, rate, values);
            for (size_t i = 0; i < frames; ++i) {
                const double t = start + static_cast<double>(i) / rate;
                const float expected = param_value_at(param, t);
                // The tolerance is 1e-6 absolute for values up to 1 and relative above that.
                ASSERT_NEAR(values[i], expected, 1e-6 * std::max(1.0f, std::abs(expected)))
                    << c.name << " quantum " << quantum << " frame " << i;
            }
            EXPECT_EQ(param_value_now(param, start), param_value_at(param, start)) << c.name;
        }
    }

    // New events and a step back in time start the walk over.
    AudioParam param = param_with(1, {{Kind::target, 0, 0.0, 0.01}});
    std::array<float, frames> values{};
    // A walk at 0.02 s, then a set at 0.001 s, earlier than that walk; at 0.03 s the values must
    // show the set's 3, not the target's decay.
    param_values_at_frames(param, 0.02, rate, values);
    insert_automation_event(param, {Kind::set, 3, 0.001, 0});
    param_values_at_frames(param, 0.03, rate, values);
    EXPECT_EQ(values[5], 3.0f);
    EXPECT_FLOAT_EQ(param_value_now(param, 0.0005), param_value_at(param, 0.0005));
    // Cancelling from 0.001 s removes the set again, so the target's decay returns.
    cancel_automation_events(param, 0.001);
    EXPECT_FLOAT_EQ(param_value_now(param, 0.03), param_value_at(param, 0.03));
}

}  // namespace
}  // namespace qz
