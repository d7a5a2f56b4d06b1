#pragma once
// One upgraded WebSocket connection of the inspector server: its text
// messages go to the main thread, and the sender it announces there writes
// the main thread's answers back.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "inspect/inspector_message.h"

namespace qz {

// What the server's connections share.
struct ServerContext {
    std::shared_ptr<InspectorChannel> channel;
    std::string version_body;
    std::string list_body;
    // Counted from 1 for each WebSocket connection that completes its handshake.
    std::atomic<uint64_t> connection_count{0};

    // The newest connection takes over: the one before it is told so,
    // through what it left here.
    void take_over(std::function<void()> tell_taken_over);

private:
    std::mutex current_mutex_;
    std::function<void()> tell_current_;
};

// Completes the opening handshake for the request already read from the
// stream, then serves the connection until it ends. A failed handshake
// drops the connection.
void serve_websocket(boost::beast::tcp_stream stream, boost::beast::http::request<boost::beast::http::string_body> request,
                     std::shared_ptr<ServerContext> context);

}  // namespace qz
