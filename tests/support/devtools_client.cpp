#include "support/devtools_client.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include "support/hang_limit.h"

namespace qz::test {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;

struct DevToolsClient::Connection {
    asio::io_context context;
    websocket::stream<asio::ip::tcp::socket> socket{context};
    bool open = false;
};

DevToolsClient::DevToolsClient(uint16_t port) : connection_(std::make_unique<Connection>()) {
    boost::system::error_code error;
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    connection_->socket.next_layer().connect(endpoint, error);
    // If connect fails, open stays false, so send and wait_for return false at once.
    if (error) return;
    // A read that hangs ends at the hang limit.
    timeval limit{static_cast<time_t>(hang_seconds), 0};
    // A timed-out read then fails in wait_for, which marks the connection closed.
    setsockopt(connection_->socket.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    connection_->socket.handshake("127.0.0.1:" + std::to_string(port), "/qzrt", error);
    connection_->open = !error;
}

DevToolsClient::~DevToolsClient() {
    boost::system::error_code ignored;
    if (connection_->open) connection_->socket.next_layer().close(ignored);
}

bool DevToolsClient::connected() const { return connection_->open; }

bool DevToolsClient::send(std::string_view method, std::string_view params) {
    if (!connection_->open) return false;
    // With next_id_ at 1, send("Ping", "{}") writes {"id":1,"method":"Ping","params":{}}; params
    // goes in verbatim, so it must already be JSON.
    const std::string text = "{\"id\":" + std::to_string(next_id_++) + ",\"method\":\"" + std::string(method) +
                             "\",\"params\":" + std::string(params) + "}";
    boost::system::error_code error;
    connection_->socket.write(asio::buffer(text), error);
    return !error;
}

bool DevToolsClient::wait_for(std::string_view text) {
    while (connection_->open) {
        boost::beast::flat_buffer buffer;
        boost::system::error_code error;
        connection_->socket.read(buffer, error);
        if (error) {
            connection_->open = false;
            return false;
        }
        const std::string message = boost::beast::buffers_to_string(buffer.data());
        // A plain substring match on the raw message text; messages that do not match are dropped.
        if (message.find(text) != std::string::npos) return true;
    }
    return false;
}

uint16_t announced_inspector_port(const std::string& out) {
    static constexpr std::string_view prefix = "QZINSPECT ws://127.0.0.1:";
    const size_t at = out.find(prefix);
    if (at == std::string::npos) return 0;
    return static_cast<uint16_t>(std::stoul(out.substr(at + prefix.size())));
}

}  // namespace qz::test
