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
    // Waits until the texts sent so far are written, as long as the client
    // reads: one that stops reading is given up as a send would give it up.
    virtual void flush() {}
};

// All the connections together hold at most this many bytes of protocol
// texts, from the moment they read them until the main thread lets go of
// them; a longer message ends its connection.
inline constexpr size_t inspector_incoming_limit = 16u << 20;

// The count of those bytes, shared by every connection and the channel.
class IncomingBytes {
public:
    // Takes `count` bytes more when they fit under the limit.
    bool take(size_t count);
    void give_back(size_t count);
    size_t held();

private:
    std::mutex mutex_;
    size_t held_ = 0;
};

// Bytes taken from an IncomingBytes, given back when this goes.
class HeldBytes {
public:
    HeldBytes() = default;
    explicit HeldBytes(std::shared_ptr<IncomingBytes> from) : from_(std::move(from)) {}
    HeldBytes(HeldBytes&& other) noexcept;
    HeldBytes& operator=(HeldBytes&& other) noexcept;
    ~HeldBytes() { give_back(); }

    // False, taking nothing, when `count` more do not fit.
    bool add(size_t count);
    void give_back();

private:
    std::shared_ptr<IncomingBytes> from_;
    size_t count_ = 0;
};

struct InspectorConnected {
    uint64_t id = 0;
    std::unique_ptr<FrontendSender> sender;
};

// One protocol message (JSON as received) of a connection.
struct InspectorText {
    uint64_t id = 0;
    std::string text;
    HeldBytes held{};  // the text's bytes, counted until it goes
};

struct InspectorDisconnected {
    uint64_t id = 0;
};

using InspectorMessage = std::variant<InspectorConnected, InspectorText, InspectorDisconnected>;

// A many-to-one channel. It is disconnected once it is empty and no sender
// is attached, so a receiver that waits for messages that can never come
// stops waiting. Connections count the texts they read and send here in
// its IncomingBytes, so that they stop reading while too many are held.
class InspectorChannel {
public:
    const std::shared_ptr<IncomingBytes>& incoming() const { return incoming_; }

    void attach_sender();
    void detach_sender();

    // False once the receiver has closed the channel.
    bool send(InspectorMessage message);

    // The next waiting message, without blocking.
    std::optional<InspectorMessage> try_receive();

    // How many messages wait now.
    size_t waiting_count();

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

    std::shared_ptr<IncomingBytes> incoming_ = std::make_shared<IncomingBytes>();
    std::deque<InspectorMessage> queue_;
    int senders_ = 0;
    bool closed_ = false;
};

}  // namespace qz
