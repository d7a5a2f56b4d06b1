#pragma once
// A DevTools-protocol client of the player's inspector, as a front end
// talks to it: commands under increasing ids over one WebSocket, and a
// wait for a message that holds a text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qz::test {

class DevToolsClient {
public:
    // Connects to ws://127.0.0.1:{port}/qzrt.
    explicit DevToolsClient(uint16_t port);
    ~DevToolsClient();
    DevToolsClient(const DevToolsClient&) = delete;
    DevToolsClient& operator=(const DevToolsClient&) = delete;

    bool connected() const;
    // Sends the method with its params (a JSON object's text).
    bool send(std::string_view method, std::string_view params = "{}");
    // Reads messages until one holds `text`; false when the connection
    // ends first, or nothing came for the hang limit.
    bool wait_for(std::string_view text);

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    int next_id_ = 1;
};

// The port of the player's QZINSPECT line in its output, or 0.
uint16_t announced_inspector_port(const std::string& out);

}  // namespace qz::test
