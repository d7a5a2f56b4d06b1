#pragma once
// The V8 host for the whole run: one isolate, one context, the bridge object
// QZN with its natives and shared arrays, the evaluated script list, and the
// calls into script that the shell makes (the frame tick and named globals).
// An exception that reaches the runtime counts as uncaught (a debugger
// pausing on uncaught exceptions stops at it); after each script, frame and
// call, promise rejections still without a handler go to the global
// __reportRejection.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "script/script_source.h"

namespace v8 {
class Isolate;
class BackingStore;
}  // namespace v8

namespace qz {

struct InspectorState;

// One argument of a call into script.
using ScriptArg = std::variant<double, std::string>;

inline constexpr size_t draws_floats = 2'621'440;
inline constexpr size_t head_floats = 320;
inline constexpr size_t layers_floats = 385;
inline constexpr size_t lamps_floats = 16'384;

struct HeapStatsMib {
    uint64_t used = 0;
    uint64_t external = 0;
};

class ScriptRuntime {
public:
    // Evaluates the scripts in order; width, height and scale reach the
    // scripts as QZN.width, QZN.height and QZN.scale. `stop_requested`,
    // when given, is asked while start-up waits for a debugger and while a
    // debugger holds the script paused: once it answers true the run is to
    // end, so the wait ends without evaluating any script
    // (ended_before_start), and a pause lets the script go.
    static Result<std::unique_ptr<ScriptRuntime>> create(const ScriptList& scripts, uint32_t width,
                                                         uint32_t height, double scale,
                                                         std::function<bool()> stop_requested = {});
    ~ScriptRuntime();
    ScriptRuntime(const ScriptRuntime&) = delete;
    ScriptRuntime& operator=(const ScriptRuntime&) = delete;

    // Pumps the platform's tasks and microtasks, then calls __frame(t, dt).
    Result<void> run_frame(double t, double dt);

    // Calls the named global function when it is one; a throw prints one
    // "ошибка JS: {}" line and is not reported to the caller.
    void call_global(const std::string& name, const std::vector<ScriptArg>& args);

    std::span<const float> head_view() const;
    std::span<const float> layers_view() const;
    std::span<const float> lamps_view(size_t count) const;
    // QZN.draws, read in place.
    std::span<const float> draws_view() const;

    HeapStatsMib heap_stats_mib() const;

    // Tells the engine whether the main thread is waiting for something
    // outside the game (the next frame), so that a CPU profile counts that
    // time as idle rather than as the program's.
    void set_waiting(bool waiting);

    v8::Isolate* isolate() const { return isolate_; }
    // The DevTools inspector's state; none unless QZ_INSPECT is set.
    InspectorState* inspector() const { return inspector_.get(); }
    // The run was to end while start-up waited for a debugger: no script
    // ran, and there is no frame to run.
    bool ended_before_start() const { return ended_before_start_; }

private:
    struct Handles;
    ScriptRuntime();

    v8::Isolate* isolate_ = nullptr;
    // With the inspector, the main thread stays in the isolate for the whole
    // run: the CPU profiler keeps no sample taken while no thread is in it,
    // which would leave out all the time between frames.
    bool entered_ = false;
    bool ended_before_start_ = false;
    std::unique_ptr<Handles> handles_;
    // Present when QZ_INSPECT configured the DevTools inspector.
    std::shared_ptr<InspectorState> inspector_;
    std::shared_ptr<v8::BackingStore> draws_storage_;
    std::shared_ptr<v8::BackingStore> head_storage_;
    std::shared_ptr<v8::BackingStore> layers_storage_;
    std::shared_ptr<v8::BackingStore> lamps_storage_;
};

// The origin name under which an entry of the list is evaluated.
std::string script_origin_name(const std::string& entry_name, bool is_last_page_script);

}  // namespace qz
