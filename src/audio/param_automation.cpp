#include "audio/param_automation.h"

#include <algorithm>
#include <cmath>

namespace qz {
namespace {

constexpr double smallest_time_constant = 0.0001;
constexpr double smallest_ramp_span = 1e-9;
constexpr double trimming_age = 0.5;
constexpr size_t trimming_length = 4;

struct RunningTarget {
    double start_time = 0;
    float start_value = 0;
    float target = 0;
    double time_constant = 0;

    float value_at(double x) const {
        const double tau = std::max(time_constant, smallest_time_constant);
        return static_cast<float>(target + (static_cast<double>(start_value) - target) *
                                               std::exp(-(x - start_time) / tau));
    }
};

}  // namespace

void insert_automation_event(AudioParam& param, const AutomationEvent& event) {
    const auto later = std::upper_bound(
        param.events.begin(), param.events.end(), event.time,
        [](double time, const AutomationEvent& other) { return time < other.time; });
    param.events.insert(later, event);
}

void cancel_automation_events(AudioParam& param, double time) {
    std::erase_if(param.events, [time](const AutomationEvent& event) { return event.time >= time; });
}

namespace {

// The index of the first event later than t.
size_t first_event_after(const std::vector<AutomationEvent>& events, double t) {
    return static_cast<size_t>(
        std::upper_bound(events.begin(), events.end(), t,
                         [](double time, const AutomationEvent& event) { return time < event.time; }) -
        events.begin());
}

}  // namespace

bool param_constant_between(const AudioParam& param, double t0, double t1) {
    const std::vector<AutomationEvent>& events = param.events;
    if (events.empty()) return true;
    const size_t after = first_event_after(events, t0);
    if (after != first_event_after(events, t1)) return false;
    if (after > 0 && events[after - 1].kind == AutomationEvent::target) return false;
    if (after < events.size()) {
        const uint32_t kind = events[after].kind;
        if (kind == AutomationEvent::linear_ramp || kind == AutomationEvent::exponential_ramp) return false;
    }
    return true;
}

float param_value_at(const AudioParam& param, double t) {
    const std::vector<AutomationEvent>& events = param.events;
    if (events.empty()) return param.base_value;

    // The events at or before t are [0, after). Only the last set or ramp
    // among them and the targets that follow it shape the value, so the walk
    // starts there.
    const size_t after = first_event_after(events, t);
    size_t first = after;
    while (first > 0) {
        --first;
        if (events[first].kind != AutomationEvent::target) break;
    }

    float value = param.base_value;
    double previous_time = 0;
    bool target_running = false;
    RunningTarget running;
    for (size_t index = first; index < after; ++index) {
        const AutomationEvent& event = events[index];
        if (target_running) value = running.value_at(event.time);
        if (event.kind == AutomationEvent::target) {
            running = {event.time, value, event.value, event.time_constant};
            target_running = true;
        } else {
            value = event.value;
            target_running = false;
        }
        previous_time = event.time;
    }
    if (after == events.size()) return target_running ? running.value_at(t) : value;

    const AutomationEvent& next = events[after];
    double ramp_time = previous_time;
    float ramp_value = value;
    if (after == 0) {
        ramp_time = 0;
        ramp_value = param.base_value;
    } else if (target_running) {
        ramp_value = running.start_value;
    }
    const double ratio =
        std::clamp((t - ramp_time) / std::max(next.time - ramp_time, smallest_ramp_span), 0.0, 1.0);
    switch (next.kind) {
        case AutomationEvent::linear_ramp:
            return ramp_value + (next.value - ramp_value) * static_cast<float>(ratio);
        case AutomationEvent::exponential_ramp:
            if ((ramp_value > 0 && next.value > 0) || (ramp_value < 0 && next.value < 0)) {
                const double base = static_cast<double>(next.value) / ramp_value;
                return ramp_value * static_cast<float>(std::pow(base, ratio));
            }
            return ramp_value;
        default: return target_running ? running.value_at(t) : value;
    }
}

void trim_automation_events(AudioParam& param, double now) {
    std::vector<AutomationEvent>& events = param.events;
    if (events.size() < trimming_length) return;
    const double cutoff = now - trimming_age;
    size_t last = events.size() - 1;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        if (events[i + 1].time >= cutoff) {
            last = i;
            break;
        }
    }
    if (last == 0) return;
    if (events[last].kind == AutomationEvent::target) return;

    const double held_time = events[last].time;
    const float held = param_value_at(param, held_time);
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    events.insert(events.begin(), AutomationEvent{AutomationEvent::set, held, held_time, 0});
    param.base_value = held;
}

}  // namespace qz
