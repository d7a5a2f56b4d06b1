// The main thread's inspector session in a real runtime: connections take
// over from each other, answers go only to the connection that asked, and
// the wait for a debugger ends as it should.
#include <chrono>

#include <gtest/gtest.h>

#include "inspect/inspector_session.h"
#include "script/script_runtime.h"
#include "support/script_harness.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

// Shared between the test and the sender, so the test can still read the texts after the session
// has destroyed the sender. released is set by the sender's destructor.
struct SentTexts {
    std::vector<std::string> texts;
    bool released = false;
};

// Records every text the session sends, and never reports a failed send.
class RecordingSender : public FrontendSender {
public:
    explicit RecordingSender(std::shared_ptr<SentTexts> sent) : sent_(std::move(sent)) {}
    ~RecordingSender() override { sent_->released = true; }
    bool send(std::string text) override {
        sent_->texts.push_back(std::move(text));
        return true;
    }

private:
    std::shared_ptr<SentTexts> sent_;
};

// The expression is inserted without escaping, so it must contain no quote or backslash.
std::string evaluate(int id, const std::string& expression) {
    return R"({"id":)" + std::to_string(id) + R"(,"method":"Runtime.evaluate","params":{"expression":")" +
           expression + R"("}})";
}

// The exact text the session sends for a numeric result. For example, answer(1, 3) gives
// {"id":1,"result":{"result":{"type":"number","value":3,"description":"3"}}}.
std::string answer(int id, int value) {
    const std::string number = std::to_string(value);
    return R"({"id":)" + std::to_string(id) + R"(,"result":{"result":{"type":"number","value":)" + number +
           R"(,"description":")" + number + R"("}}})";
}

class InspectorSession : public testing::Test {
protected:
    // Standard output is captured only while the runtime starts, so that announced_ holds just the
    // endpoint line.
    void SetUp() override {
        testing::internal::CaptureStdout();
        runtime_ = test::start_runtime(test::with_frame({}));
        announced_ = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(runtime_);
        state_ = runtime_->inspector();
        ASSERT_NE(state_, nullptr);
    }

    // Queues a message as a connection thread would; the next frame applies it.
    void arrive(InspectorMessage message) { ASSERT_TRUE(state_->receiver->send(std::move(message))); }

    void connect(uint64_t id, const std::shared_ptr<SentTexts>& sent) {
        arrive(InspectorConnected{id, std::make_unique<RecordingSender>(sent)});
    }

    // Messages queued by arrive are applied only here. Each test queues several and then runs one
    // frame to apply them in order.
    void frame() { ASSERT_TRUE(runtime_->run_frame(0, 0).ok()); }

    // Members are built before SetUp runs, so QZ_INSPECT is already "0" when start_runtime reads
    // it.
    test::ScopedEnv inspect_{"QZ_INSPECT", "0"};
    std::unique_ptr<ScriptRuntime> runtime_;
    InspectorState* state_ = nullptr;
    std::string announced_;
};

TEST_F(InspectorSession, TheEndpointIsAnnouncedOnStandardOutput) {
    EXPECT_TRUE(announced_.starts_with("QZINSPECT ws://127.0.0.1:")) << announced_;
    EXPECT_TRUE(announced_.ends_with("/qzrt\n")) << announced_;
}

// Connection 1 asks 1+2 and gets exactly one answer, and becomes the current connection.
TEST_F(InspectorSession, ANewConnectionTakesOverAndAnswersNeverCrossOver) {
    auto first = std::make_shared<SentTexts>();
    auto second = std::make_shared<SentTexts>();
    connect(1, first);
    arrive(InspectorText{1, evaluate(1, "1+2")});
    frame();
    EXPECT_EQ(first->texts, std::vector<std::string>{answer(1, 3)});
    EXPECT_EQ(state_->current_connection, 1u);

    // The first connection's sender goes with the takeover; its late
    // messages and its disconnect change nothing.
    connect(2, second);
    // Connection 2 has already taken over, so this request from connection 1 goes unanswered and
    // its texts stay at one.
    arrive(InspectorText{1, evaluate(2, "2+2")});
    arrive(InspectorText{2, evaluate(3, "3+3")});
    // The stale disconnect of connection 1 neither ends the session nor stops the answers to
    // connection 2 queued after it.
    arrive(InspectorDisconnected{1});
    arrive(InspectorText{2, evaluate(4, "4+4")});
    frame();
    EXPECT_TRUE(first->released);
    EXPECT_EQ(first->texts.size(), 1u);
    EXPECT_EQ(second->texts, (std::vector<std::string>{answer(3, 6), answer(4, 8)}));
    EXPECT_NE(state_->session, nullptr);

    arrive(InspectorDisconnected{2});
    // After connection 2 disconnects in the same frame, its later request gets no answer and the
    // session is gone.
    arrive(InspectorText{2, evaluate(5, "5+5")});
    frame();
    EXPECT_EQ(state_->session, nullptr);
    EXPECT_TRUE(second->released);
    EXPECT_EQ(second->texts.size(), 2u);
}

TEST_F(InspectorSession, RunIfWaitingForDebuggerEndsTheWait) {
    auto sent = std::make_shared<SentTexts>();
    connect(1, sent);
    // The request is queued before the wait starts. wait_for_debugger must take it from the queue
    // itself, since no frame runs during the wait.
    arrive(InspectorText{1, R"({"id":1,"method":"Runtime.runIfWaitingForDebugger"})"});
    state_->waiting = true;
    v8::Isolate* isolate = runtime_->isolate();
    // These scopes enter the isolate and the inspected context that wait_for_debugger runs in.
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Context::Scope context_scope(state_->context.Get(isolate));
    const auto start = std::chrono::steady_clock::now();
    wait_for_debugger(*state_, std::chrono::seconds(20));
    // The limit is 20 seconds, so ending within 5 shows that the request ended the wait, not the
    // limit. The request's answer is an empty result.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(state_->waiting);
    EXPECT_EQ(sent->texts, std::vector<std::string>{R"({"id":1,"result":{}})"});
}

// With no connection, the wait lasts at least its full limit and still clears the waiting flag.
TEST_F(InspectorSession, TheWaitEndsAtItsLimit) {
    state_->waiting = true;
    const auto start = std::chrono::steady_clock::now();
    wait_for_debugger(*state_, std::chrono::milliseconds(300));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_FALSE(state_->waiting);
}

// Starting at 65530 with ":wait", the runtime finds no free port. It prints exactly one line on
// standard error, runs the script and does not wait for a debugger, yet it still has inspector
// state.
TEST(InspectorWithoutPort, NoPortIsTriedPastTheRangeAndNothingIsWaitedFor) {
    test::ScopedEnv inspect("QZ_INSPECT", "65530:wait");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    auto runtime = test::start_runtime(test::with_frame({{"a.js", "QZN.log('ran');"}}));
    const auto waited = std::chrono::steady_clock::now() - start;
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(runtime);
    EXPECT_EQ(err, "отладка: нет свободного порта 65530…13\n");
    EXPECT_EQ(out, "[игра] ran\n");
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_NE(runtime->inspector(), nullptr);
}

}  // namespace
}  // namespace qz
