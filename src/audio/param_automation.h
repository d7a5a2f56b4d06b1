#pragma once
// Automatable parameters: a base value and a time-sorted list of events
// (set, linear and exponential ramps, approaches to a target), how a value
// at an audio time follows from them, and how old events are trimmed.

#include <cstdint>
#include <vector>

namespace qz {

struct AutomationEvent {
    enum Kind : uint32_t { set = 0, linear_ramp = 1, exponential_ramp = 2, target = 3 };
    uint32_t kind = set;
    float value = 0;
    double time = 0;           // seconds of audio time
    double time_constant = 0;  // target events only
};

struct AudioParam {
    float base_value = 0;
    std::vector<AutomationEvent> events;  // sorted by time, equal times in arrival order
};

// Inserts before the first event that is later, so after events of equal time.
void insert_automation_event(AudioParam& param, const AutomationEvent& event);

// Removes every event at or after the time; the base value stays.
void cancel_automation_events(AudioParam& param, double time);

// The value at audio time t. Pure.
float param_value_at(const AudioParam& param, double t);

// Whether the value stays the same from t0 to t1: no event falls between
// them, no target is running and no ramp is under way.
bool param_constant_between(const AudioParam& param, double t0, double t1);

// Drops events older than half a second (lists of four or more), replacing
// them with one set event that holds the value they had reached, so that the
// ramps that follow keep their course.
void trim_automation_events(AudioParam& param, double now);

}  // namespace qz
