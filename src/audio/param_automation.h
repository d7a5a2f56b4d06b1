#pragma once
// Automatable parameters: a base value and a time-sorted list of events
// (set, linear and exponential ramps, approaches to a target), how a value
// at an audio time follows from them, and how old events are trimmed.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace qz {

struct AutomationEvent {
    enum Kind : uint32_t { set = 0, linear_ramp = 1, exponential_ramp = 2, target = 3 };
    uint32_t kind = set;
    float value = 0;
    double time = 0;           // seconds of audio time
    double time_constant = 0;  // target events only
};

// An approach to a target that started at an event: its curve is
// target + (start - target) · exp(-(x - start time) / time constant).
struct RunningTarget {
    double start_time = 0;
    float start_value = 0;
    float target = 0;
    double time_constant = 0;  // at least the smallest one

    float value_at(double x) const;
};

// The walk over the events up to some time: the events before `next` are
// applied, leaving the current value, the time of the last applied event
// and the target that runs from it, if any.
struct AutomationWalk {
    size_t next = 0;
    float value = 0;
    double previous_time = 0;
    bool target_running = false;
    RunningTarget running;
};

// Where the rendering of a parameter stands: the walk up to the latest time
// asked for, kept as long as the events stay the same and time goes on.
struct AutomationCursor {
    uint64_t revision = std::numeric_limits<uint64_t>::max();
    double time = 0;
    AutomationWalk walk;
};

struct AudioParam {
    float base_value = 0;
    std::vector<AutomationEvent> events;  // sorted by time, equal times in arrival order
    // Counts the changes of the events and the base value through the
    // functions below, so that a cursor knows when to start over.
    uint64_t revision = 0;
    // The audio thread's evaluation state (a cache: values never depend on it).
    mutable AutomationCursor cursor{};
};

// Inserts before the first event that is later, so after events of equal time.
void insert_automation_event(AudioParam& param, const AutomationEvent& event);

// Removes every event at or after the time; the base value stays.
void cancel_automation_events(AudioParam& param, double time);

// The value at audio time t. Pure.
float param_value_at(const AudioParam& param, double t);

// The same value through the parameter's cursor, for times that mostly move
// forward (each quantum's start): the walk goes on from the last time asked.
float param_value_now(const AudioParam& param, double t);

// The values at the frames start + i / sample_rate, i from 0, the same as
// param_value_at gives, evaluated incrementally: the walk goes on from the
// previous call, and a running target advances by one multiplication per
// frame.
void param_values_at_frames(const AudioParam& param, double start, double sample_rate, std::span<float> values);

// Whether the value stays the same from t0 to t1: no event falls between
// them, no target is running and no ramp is under way.
bool param_constant_between(const AudioParam& param, double t0, double t1);

// Drops events older than half a second (lists of four or more), replacing
// them with one set event that holds the value they had reached, so that the
// ramps and targets that follow keep their course.
void trim_automation_events(AudioParam& param, double now);

}  // namespace qz
