// What a client sends after the WebSocket handshake: frames of any shape,
// read by the server side as the inspector reads them (in pieces, joined
// into messages up to the incoming limit), each text message turned into
// the engine's 16-bit text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/websocket.hpp>

#include "inspect/inspector_message.h"
#include "inspect/protocol_text.h"

namespace beast = boost::beast;
namespace websocket = beast::websocket;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    boost::asio::io_context io;
    beast::test::stream server(io);
    beast::test::stream client(io);
    server.connect(client);
    server.append(
        "GET /qzrt HTTP/1.1\r\nHost: 127.0.0.1:9229\r\nUpgrade: websocket\r\nConnection: upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    websocket::stream<beast::test::stream&> socket(server);
    beast::error_code ec;
    socket.accept(ec);
    if (ec) return 0;
    server.append(beast::string_view(reinterpret_cast<const char*>(data), size));
    server.close_remote();
    socket.read_message_max(qz::inspector_incoming_limit);
    std::array<char, 16 * 1024> piece;
    std::string message;
    for (int messages = 0; messages < 64;) {
        const size_t count = socket.read_some(boost::asio::buffer(piece), ec);
        if (ec) break;
        if (socket.got_text()) message.append(piece.data(), count);
        if (!socket.is_message_done()) continue;
        if (socket.got_text()) (void)qz::utf16_from_utf8(message);
        message.clear();
        ++messages;
    }
    return 0;
}
