#pragma once
// What the connection threads hand to the main thread, and the channel that
// carries it. The engine is only touched by the main thread: the threads
// exchange texts with it, never handles.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace qz {

// The sending end of one connection's outgoing texts. It belongs to that
// connection: releasing it ends the connection's writing.
class FrontendSender {
public:
    virtual ~FrontendSender() = default;
    // False when the connection can take no more (closed, or its client
    // stopped reading); the text is then dropped.
    virtual bool send(std::string text) = 0;
};

struct InspectorConnected {
    uint64_t id = 0;
    std::unique_ptr<FrontendSender> sender;
};

// One protocol message (JSON as received) of a connection.
struct InspectorText {
    uint64_t id = 0;
    std::string text;
};

struct InspectorDisconnected {
    uint64_t id = 0;
};

using InspectorMessage = std::variant<InspectorConnected, InspectorText, InspectorDisconnected>;

// A many-to-one channel. It is disconnected once it is empty and no sender
// is attached, so a receiver that waits for messages that can never come
// stops waiting. It counts the bytes of the protocol texts waiting in it,
// so that connections can stop reading while too many wait.
class InspectorChannel {
public:
    void attach_sender();
    void detach_sender();

    // False once the receiver has closed the channel.
    bool send(InspectorMessage message);

    // The next waiting message, without blocking.
    std::optional<InspectorMessage> try_receive();

    // How many messages, and how many bytes of protocol texts, wait now.
    size_t waiting_count();
    size_t waiting_text_bytes();

    struct Timeout {};
    struct Disconnected {};
    using Received = std::variant<InspectorMessage, Timeout, Disconnected>;
    // Waits up to `limit` for the next message.
    Received receive_for(std::chrono::milliseconds limit);

    // Drops every waiting message; later sends fail.
    void close();

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    // Takes the first waiting message; the mutex is held.
    InspectorMessage take_first();

    std::deque<InspectorMessage> queue_;
    size_t text_bytes_ = 0;
    int senders_ = 0;
    bool closed_ = false;
};

}  // namespace qz
