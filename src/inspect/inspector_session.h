#pragma once
// The main thread's side of the DevTools inspector: the engine's inspector
// for the isolate, the one session of the current connection, waiting for
// a debugger at start, and pausing in the debugger. The connection threads
// only pass texts in; everything here runs on the main thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <v8-inspector.h>
#include <v8.h>

#include "inspect/inspector_message.h"

namespace qz {

class InspectorServer;
class InspectorClient;
class SessionChannel;

inline constexpr int inspector_context_group = 1;

struct InspectorState {
    InspectorState() = default;
    ~InspectorState();
    InspectorState(const InspectorState&) = delete;
    InspectorState& operator=(const InspectorState&) = delete;

    std::unique_ptr<v8_inspector::V8Inspector> inspector;
    // The current session and the channel it answers through, which holds
    // its connection's own sender (installed from the Connected message), so
    // that answers never reach another connection. The session goes first.
    std::unique_ptr<SessionChannel> session_channel;
    std::unique_ptr<v8_inspector::V8InspectorSession> session;
    // The connection whose messages are accepted; 0 before the first.
    uint64_t current_connection = 0;
    bool paused = false;
    bool waiting = false;
    // Asked while start-up waits for a debugger and while the debugger
    // holds the script paused: once the run is to end, the wait ends
    // without the scripts, and a pause lets the session go, so that the
    // script runs on and the frame can end.
    std::function<bool()> stop_requested;
    // Told when the debugger starts and stops holding the script paused,
    // a time in which the frame takes nothing from anyone.
    std::function<void(bool)> pause_changed;
    std::shared_ptr<InspectorChannel> receiver;

    v8::Isolate* isolate = nullptr;
    v8::Global<v8::Context> context;
    std::unique_ptr<InspectorClient> client;
    std::unique_ptr<InspectorServer> server;
};

// Creates the inspector for the isolate and starts the loopback server at
// the first free port from `port`, announcing it on standard output with
// "QZINSPECT ws://127.0.0.1:{port}/qzrt". Without a free port it says so on
// standard error; the state then exists but nothing can connect (and
// nothing is waited for).
std::shared_ptr<InspectorState> start_inspector(v8::Isolate* isolate, uint16_t port, bool wait);

// Tells the inspector of the game's context.
void register_inspector_context(InspectorState& state, v8::Local<v8::Context> context);

// Applies messages until the front end lets the game run, the limit passes
// or no connection can come any more; waiting is clear afterwards. False
// when the run is to end instead (stop_requested): no script is to run.
bool wait_for_debugger(InspectorState& state, std::chrono::milliseconds limit);

// Applies one message of a connection.
void handle_inspector_message(InspectorState& state, InspectorMessage message);

// Applies the messages waiting when it is called, without blocking.
void apply_waiting_inspector_messages(InspectorState& state);

// Tells the front end of an exception that no script caught
// (Runtime.exceptionThrown, "Uncaught"), with the engine's message for it.
void report_uncaught_exception(InspectorState& state, v8::Local<v8::Message> message,
                               v8::Local<v8::Value> exception);

}  // namespace qz
