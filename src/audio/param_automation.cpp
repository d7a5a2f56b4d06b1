#include "audio/param_automation.h"

#include <algorithm>
#include <cmath>

namespace qz {
namespace {

constexpr double smallest_time_constant = 0.0001;
constexpr double smallest_ramp_span = 1e-9;
constexpr double trimming_age = 0.5;
constexpr size_t trimming_length = 4;

// The index of the first event later than t.
size_t first_event_after(const std::vector<AutomationEvent>& events, double t) {
    return static_cast<size_t>(
        std::upper_bound(events.begin(), events.end(), t,
                         [](double time, const AutomationEvent& event) { return time < event.time; }) -
        events.begin());
}

// Applies the walk's next event.
void apply_next_event(AutomationWalk& walk, const AutomationEvent& event) {
    if (walk.target_running) walk.value = walk.running.value_at(event.time);
    if (event.kind == AutomationEvent::target) {
        walk.running = {event.time, walk.value, event.value, std::max(event.time_constant, smallest_time_constant)};
        walk.target_running = true;
    } else {
        walk.value = event.value;
        walk.target_running = false;
    }
    walk.previous_time = event.time;
    ++walk.next;
}

// The walk with the events before `end` applied. Only the last set or ramp
// among them and the targets that follow it shape the value, so the walk
// starts there.
AutomationWalk walk_before(const AudioParam& param, size_t end) {
    size_t first = end;
    while (first > 0) {
        --first;
        if (param.events[first].kind != AutomationEvent::target) break;
    }
    AutomationWalk walk;
    walk.value = param.base_value;
    walk.next = first;
    while (walk.next < end) apply_next_event(walk, param.events[walk.next]);
    return walk;
}

// The value at t of a walk that has applied every event at or before t.
float value_after_walk(const AudioParam& param, const AutomationWalk& walk, double t) {
    const std::vector<AutomationEvent>& events = param.events;
    if (walk.next == events.size()) return walk.target_running ? walk.running.value_at(t) : walk.value;

    const AutomationEvent& next = events[walk.next];
    double ramp_time = walk.previous_time;
    float ramp_value = walk.value;
    if (walk.next == 0) {
        ramp_time = 0;
        ramp_value = param.base_value;
    } else if (walk.target_running) {
        ramp_value = walk.running.start_value;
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
        default: return walk.target_running ? walk.running.value_at(t) : walk.value;
    }
}

// The cursor's walk brought to t: carried on while the events stay the same
// and time does not go back, else walked afresh.
const AutomationWalk& walk_to(const AudioParam& param, double t) {
    AutomationCursor& cursor = param.cursor;
    if (cursor.revision != param.revision || t < cursor.time) {
        cursor.walk = walk_before(param, first_event_after(param.events, t));
        cursor.revision = param.revision;
    } else {
        while (cursor.walk.next < param.events.size() && param.events[cursor.walk.next].time <= t)
            apply_next_event(cursor.walk, param.events[cursor.walk.next]);
    }
    cursor.time = t;
    return cursor.walk;
}

// Whether the value at t is the running target's curve (no ramp under way).
bool follows_target(const AudioParam& param, const AutomationWalk& walk) {
    if (!walk.target_running) return false;
    if (walk.next == param.events.size()) return true;
    const uint32_t kind = param.events[walk.next].kind;
    return kind == AutomationEvent::set || kind == AutomationEvent::target;
}

}  // namespace

float RunningTarget::value_at(double x) const {
    return static_cast<float>(target +
                              (static_cast<double>(start_value) - target) * std::exp(-(x - start_time) / time_constant));
}

void insert_automation_event(AudioParam& param, const AutomationEvent& event) {
    const auto later = std::upper_bound(
        param.events.begin(), param.events.end(), event.time,
        [](double time, const AutomationEvent& other) { return time < other.time; });
    param.events.insert(later, event);
    ++param.revision;
}

void cancel_automation_events(AudioParam& param, double time) {
    std::erase_if(param.events, [time](const AutomationEvent& event) { return event.time >= time; });
    ++param.revision;
}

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
    if (param.events.empty()) return param.base_value;
    return value_after_walk(param, walk_before(param, first_event_after(param.events, t)), t);
}

float param_value_now(const AudioParam& param, double t) {
    if (param.events.empty()) return param.base_value;
    return value_after_walk(param, walk_to(param, t), t);
}

void param_values_at_frames(const AudioParam& param, double start, double sample_rate, std::span<float> values) {
    if (values.empty()) return;
    const auto frame_time = [&](size_t frame) { return start + static_cast<double>(frame) / sample_rate; };
    if (param_constant_between(param, start, frame_time(values.size() - 1))) {
        std::fill(values.begin(), values.end(), param_value_now(param, start));
        return;
    }
    // Runs of frames before the next event share one walk. Along a target's
    // curve the value goes from frame to frame by the factor of one frame's
    // step, anchored afresh at each run.
    const std::vector<AutomationEvent>& events = param.events;
    size_t frame = 0;
    while (frame < values.size()) {
        const AutomationWalk& walk = walk_to(param, frame_time(frame));
        const double next_time =
            walk.next < events.size() ? events[walk.next].time : std::numeric_limits<double>::infinity();
        size_t end = values.size();
        if (frame_time(end - 1) >= next_time) {
            end = frame + 1;
            while (frame_time(end) < next_time) ++end;
        }
        if (follows_target(param, walk)) {
            const RunningTarget& running = walk.running;
            const double start_value = running.start_value;
            double factor = std::exp(-(frame_time(frame) - running.start_time) / running.time_constant);
            const double step_factor = std::exp(-1 / (sample_rate * running.time_constant));
            for (size_t i = frame; i < end; ++i, factor *= step_factor)
                values[i] = static_cast<float>(running.target + (start_value - running.target) * factor);
        } else {
            for (size_t i = frame; i < end; ++i) values[i] = value_after_walk(param, walk, frame_time(i));
        }
        param.cursor.time = frame_time(end - 1);
        frame = end;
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

    // The events before `last` become one set of the value they reach at its
    // time. A target keeps its event, which then starts from that set; a set
    // or ramp goes too, its value held by the set.
    const double held_time = events[last].time;
    float held = 0;
    size_t removed = last + 1;
    if (events[last].kind == AutomationEvent::target) {
        const AutomationWalk walk = walk_before(param, last);
        held = walk.target_running ? walk.running.value_at(held_time) : walk.value;
        removed = last;
    } else {
        held = param_value_at(param, held_time);
    }
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(removed));
    events.insert(events.begin(), AutomationEvent{AutomationEvent::set, held, held_time, 0});
    param.base_value = held;
    ++param.revision;
}

}  // namespace qz
