#pragma once
// The inspector's loopback server: DevTools discovery over HTTP and the
// WebSocket connection whose text messages travel to and from the main
// thread. It runs on a thread of its own and never touches the engine.

#include <cstdint>
#include <memory>
#include <string>

#include "inspect/inspector_message.h"

namespace qz {

inline constexpr int inspector_port_tries = 20;

class InspectorServer {
public:
    // Listens on 127.0.0.1 at the first free port of base_port to
    // base_port + 19 and starts serving; nothing when none is free (and for
    // a base port above 65515, where the range would not fit).
    static std::unique_ptr<InspectorServer> start(uint16_t base_port, std::shared_ptr<InspectorChannel> channel,
                                                  std::string title);
    ~InspectorServer();
    InspectorServer(const InspectorServer&) = delete;
    InspectorServer& operator=(const InspectorServer&) = delete;

    // The port it listens on (the one the system chose for a base port 0).
    uint16_t port() const { return port_; }

    // Ends serving and waits for the server thread. Connections stay
    // alive, silent, until the server is released, so that their senders
    // may still be released on the main thread.
    void stop();

private:
    struct Impl;
    explicit InspectorServer(std::unique_ptr<Impl> impl, uint16_t port);

    std::unique_ptr<Impl> impl_;
    uint16_t port_ = 0;
};

}  // namespace qz
