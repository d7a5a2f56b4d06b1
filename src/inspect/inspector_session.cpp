#include "inspect/inspector_session.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <variant>

#include "base/standard_output.h"
#include "inspect/discovery.h"
#include "inspect/inspector_server.h"
#include "inspect/profiler_sampling.h"
#include "inspect/protocol_text.h"

namespace qz {

namespace {

constexpr auto pause_poll = std::chrono::milliseconds(100);
constexpr auto wait_poll = std::chrono::milliseconds(50);

v8_inspector::StringView string_view_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

v8_inspector::StringView string_view_of(const std::u16string& text) {
    return {reinterpret_cast<const uint16_t*>(text.data()), text.size()};
}

// A string's UTF-16 code units, which the view below borrows.
std::u16string utf16_of(v8::Isolate* isolate, v8::Local<v8::String> text) {
    if (text.IsEmpty()) return {};
    std::u16string units(static_cast<size_t>(text->Length()), u'\0');
    text->Write(isolate, reinterpret_cast<uint16_t*>(units.data()), 0, static_cast<int>(units.size()),
                v8::String::NO_NULL_TERMINATION);
    return units;
}

std::string utf8_of(const v8_inspector::StringView& view) {
    if (view.is8Bit()) return utf8_from_latin1({view.characters8(), view.length()});
    return utf8_from_utf16({view.characters16(), view.length()});
}

// Waits up to `limit` for the next message and handles it; false once no
// connection can come any more.
bool handle_next_inspector_message(InspectorState& state, std::chrono::milliseconds limit) {
    auto received = state.receiver->receive_for(limit);
    if (auto* message = std::get_if<InspectorMessage>(&received)) {
        handle_inspector_message(state, std::move(*message));
    }
    return !std::holds_alternative<InspectorChannel::Disconnected>(received);
}

// The current connection's session goes; the script runs on.
void release_session(InspectorState& state) {
    state.session.reset();
    state.session_channel.reset();
    state.paused = false;
}

}  // namespace

// A session's answers go to the connection that the session belongs to;
// releasing the channel releases that connection's sender, which ends its
// writing.
class SessionChannel : public v8_inspector::V8Inspector::Channel {
public:
    explicit SessionChannel(std::unique_ptr<FrontendSender> sender) : sender_(std::move(sender)) {}
    void sendResponse(int, std::unique_ptr<v8_inspector::StringBuffer> message) override {
        send_to_frontend(message->string());
    }
    void sendNotification(std::unique_ptr<v8_inspector::StringBuffer> message) override {
        send_to_frontend(message->string());
    }
    void flushProtocolNotifications() override {}

    void flush_to_frontend() {
        if (sender_) sender_->flush();
    }

private:
    // A text that the connection cannot take is dropped.
    void send_to_frontend(const v8_inspector::StringView& message) {
        if (sender_) sender_->send(utf8_of(message));
    }

    std::unique_ptr<FrontendSender> sender_;
};

class InspectorClient : public v8_inspector::V8InspectorClient {
public:
    explicit InspectorClient(InspectorState& state) : state_(state) {}

    // The script stays stopped here while the front end looks around; the
    // pause ends with its resume, when its connection goes, when no
    // connection can come any more, or when the run is to end (the session
    // is then let go).
    void runMessageLoopOnPause(int) override {
        state_.paused = true;
        if (state_.pause_changed) state_.pause_changed(true);
        while (state_.paused && state_.session) {
            if (state_.stop_requested && state_.stop_requested()) {
                release_session(state_);
                break;
            }
            if (!handle_next_inspector_message(state_, pause_poll)) break;
        }
        state_.paused = false;
        if (state_.pause_changed) state_.pause_changed(false);
    }

    void quitMessageLoopOnPause() override { state_.paused = false; }

    void runIfWaitingForDebugger(int) override { state_.waiting = false; }

    // Evaluations without a context id run in the game's context.
    v8::Local<v8::Context> ensureDefaultContextInGroup(int) override {
        if (state_.context.IsEmpty()) return {};
        return state_.context.Get(state_.isolate);
    }

    // Wall-clock milliseconds, as the front end expects for its timestamps.
    double currentTimeMS() override {
        return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

private:
    InspectorState& state_;
};

InspectorState::~InspectorState() {
    // What the current client was sent reaches it before the run ends: the
    // exception that ends a run is told last.
    if (session_channel) session_channel->flush_to_frontend();
    // No connection sends anything from here on; the senders held here and
    // in waiting messages are released while the server's queues still exist.
    if (server) server->stop();
    session.reset();
    session_channel.reset();
    if (receiver) receiver->close();
    server.reset();
    context.Reset();
    inspector.reset();
    client.reset();
}

std::shared_ptr<InspectorState> start_inspector(v8::Isolate* isolate, uint16_t port, bool wait) {
    auto state = std::make_shared<InspectorState>();
    state->isolate = isolate;
    state->waiting = wait;
    state->receiver = std::make_shared<InspectorChannel>();
    state->client = std::make_unique<InspectorClient>(*state);
    state->inspector = v8_inspector::V8Inspector::create(isolate, state->client.get());

    state->server = InspectorServer::start(port, state->receiver, inspector_title());
    if (state->server) {
        // The host reads this line at once, also while start-up waits for a debugger.
        write_standard_output_line("QZINSPECT ws://127.0.0.1:" + std::to_string(state->server->port()) + "/qzrt");
    } else {
        const auto last = static_cast<uint16_t>(port + inspector_port_tries - 1);
        std::cerr << "отладка: нет свободного порта " << port << "…" << last << std::endl;
    }
    return state;
}

void register_inspector_context(InspectorState& state, v8::Local<v8::Context> context) {
    if (!state.inspector) return;
    state.context.Reset(state.isolate, context);
    static constexpr std::string_view name = "Quzelle";
    state.inspector->contextCreated(
        v8_inspector::V8ContextInfo(context, inspector_context_group, string_view_of(name)));
}

bool wait_for_debugger(InspectorState& state, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool run_ends = false;
    while (state.waiting) {
        if (state.stop_requested && state.stop_requested()) {
            run_ends = true;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (!handle_next_inspector_message(state, std::min(wait_poll, left + std::chrono::milliseconds(1)))) break;
    }
    state.waiting = false;
    return !run_ends;
}

void handle_inspector_message(InspectorState& state, InspectorMessage message) {
    if (auto* connected = std::get_if<InspectorConnected>(&message)) {
        state.current_connection = connected->id;
        auto channel = std::make_unique<SessionChannel>(std::move(connected->sender));
        std::unique_ptr<v8_inspector::V8InspectorSession> session;
        if (state.inspector) session = state.inspector->connect(inspector_context_group, channel.get(), {});
        // The previous session goes before its channel, whose sender then
        // ends the previous connection's writing.
        std::swap(state.session, session);
        std::swap(state.session_channel, channel);
        session.reset();
        channel.reset();
    } else if (auto* disconnected = std::get_if<InspectorDisconnected>(&message)) {
        if (disconnected->id != state.current_connection) return;
        release_session(state);
    } else if (auto* text = std::get_if<InspectorText>(&message)) {
        if (text->id != state.current_connection) return;
        if (state.session) state.session->dispatchProtocolMessage(string_view_of(utf16_from_utf8(text->text)));
        if (text->text.find("\"Runtime.runIfWaitingForDebugger\"") != std::string::npos) state.waiting = false;
        // The profiler's thread exists once the profile has started.
        if (text->text.find("\"Profiler.start\"") != std::string::npos) let_profiler_sample_promptly();
    }
}

void apply_waiting_inspector_messages(InspectorState& state) {
    // Only those that wait now: connections read on while these are
    // applied, and a client that keeps sending must not keep the frame.
    for (size_t count = state.receiver->waiting_count(); count > 0; --count) {
        auto message = state.receiver->try_receive();
        if (!message) break;
        handle_inspector_message(state, std::move(*message));
    }
}

void report_uncaught_exception(InspectorState& state, v8::Local<v8::Message> message,
                               v8::Local<v8::Value> exception) {
    if (!state.inspector) return;
    v8::Isolate* isolate = state.isolate;
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    if (context.IsEmpty()) return;
    const std::u16string text = utf16_of(isolate, message->Get());
    v8::Local<v8::String> url;
    if (message->GetScriptResourceName()->IsString()) url = message->GetScriptResourceName().As<v8::String>();
    const std::u16string url_text = utf16_of(isolate, url);
    // As Node does: with a stack trace whose top frame is in the message's
    // script, the front end takes the place from the trace.
    int script_id = message->GetScriptOrigin().ScriptId();
    v8::Local<v8::StackTrace> trace = message->GetStackTrace();
    if (!trace.IsEmpty() && trace->GetFrameCount() > 0 && trace->GetFrame(isolate, 0)->GetScriptId() == script_id) {
        script_id = 0;
    }
    static constexpr std::string_view uncaught = "Uncaught";
    state.inspector->exceptionThrown(context, string_view_of(uncaught), exception, string_view_of(text),
                                     string_view_of(url_text),
                                     static_cast<unsigned>(std::max(0, message->GetLineNumber(context).FromMaybe(0))),
                                     static_cast<unsigned>(std::max(0, message->GetStartColumn(context).FromMaybe(0))),
                                     state.inspector->createStackTrace(trace), script_id);
}

}  // namespace qz
