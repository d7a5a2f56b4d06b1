#include "inspect/inspector_server.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <system_error>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "inspect/discovery.h"
#include "inspect/http_answer.h"
#include "inspect/websocket_connection.h"

namespace qz {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// A request must arrive whole within this time; an idle client or a port
// scan then goes away without holding anything up.
constexpr auto request_timeout = std::chrono::seconds(10);
// This is the pause before accepting again after a failed accept, so a persistent error such as
// descriptor exhaustion does not turn into a busy loop.
constexpr auto accept_retry_delay = std::chrono::milliseconds(100);

// One accepted connection until it is answered or upgraded.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket socket, std::shared_ptr<ServerContext> context)
        : stream_(std::move(socket)), context_(std::move(context)) {}

    // The parser limits bound how much one request may buffer, and the expiry covers the whole
    // read, so a client that sends slowly is cut off after 10 seconds.
    void start() {
        parser_.header_limit(request_header_limit);
        parser_.body_limit(request_body_limit);
        stream_.expires_after(request_timeout);
        http::async_read(stream_, buffer_, parser_, beast::bind_front_handler(&HttpSession::on_read, shared_from_this()));
    }

private:
    void on_read(beast::error_code ec, size_t) {
        // Nothing sent, or not in time: close without an answer.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout) return close();
        // Any other read error, including a limit being exceeded, gets a 400 with an empty body
        // before the connection closes.
        if (ec) return answer(http::status::bad_request, "", "");
        HttpAnswer reply = answer_for_request(parser_.get(), context_->version_body, context_->list_body);
        // The stream and the parsed request move to the WebSocket side, so this session is left
        // with a moved-from stream and ends once this handler returns.
        if (reply.upgrade) return serve_websocket(std::move(stream_), parser_.release(), context_);
        answer(reply.status, reply.content_type, std::move(reply.body));
    }

    // Every answer closes the connection, and says so.
    void answer(http::status status, std::string_view content_type, std::string body) {
        response_.result(status);
        response_.version(11);
        if (!content_type.empty()) response_.set(http::field::content_type, beast::string_view(content_type.data(), content_type.size()));
        response_.content_length(body.size());
        response_.set(http::field::connection, "close");
        response_.body() = std::move(body);
        // The timer is re-armed so that a client that never reads the answer cannot hold the
        // session past the timeout.
        stream_.expires_after(request_timeout);
        http::async_write(stream_, response_, beast::bind_front_handler(&HttpSession::on_written, shared_from_this()));
    }

    void on_written(beast::error_code, size_t) { close(); }

    // Shutting down the sending side first ends the response cleanly before the socket closes; its
    // error is ignored because the peer may already be gone.
    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    http::request_parser<http::string_body> parser_;
    http::response<http::string_body> response_;
    std::shared_ptr<ServerContext> context_;
};

class Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(asio::io_context& io, tcp::acceptor acceptor, std::shared_ptr<ServerContext> context)
        : io_(io), acceptor_(std::move(acceptor)), retry_(io), context_(std::move(context)) {}

    void accept() {
        acceptor_.async_accept(asio::make_strand(io_),
                               beast::bind_front_handler(&Listener::on_accept, shared_from_this()));
    }

private:
    void on_accept(beast::error_code ec, tcp::socket socket) {
        // operation_aborted arrives when the io_context is stopped or the acceptor closes, and
        // then no further accept is started.
        if (ec == asio::error::operation_aborted) return;
        if (ec) {
            // Out of descriptors and the like: say so once, and go on a
            // moment later. Once, even when an accept succeeds in between,
            // as descriptors come and go near the limit.
            if (ec != last_error_) std::cerr << "отладка: ошибка приёма соединения: " << ec.message() << std::endl;
            // last_error_ is never cleared on success, so an error that repeats after a successful
            // accept is not printed again.
            last_error_ = ec;
            retry_.expires_after(accept_retry_delay);
            retry_.async_wait([self = shared_from_this()](beast::error_code wait_ec) {
                // The retry is skipped when the wait itself fails, for example when the timer is
                // cancelled while shutting down.
                if (!wait_ec) self->accept();
            });
            return;
        }
        // The session keeps itself alive through shared_from_this in its pending handlers, so the
        // pointer created here is not stored.
        std::make_shared<HttpSession>(std::move(socket), context_)->start();
        accept();
    }

    asio::io_context& io_;
    tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    std::shared_ptr<ServerContext> context_;
    beast::error_code last_error_;  // the last error said
};

// Each step runs only if the previous ones succeeded, and any failure, typically a port in use at
// bind, yields nothing so the caller moves on to the next port.
std::optional<tcp::acceptor> listen_on_loopback(asio::io_context& io, uint16_t port) {
    tcp::acceptor acceptor(io);
    beast::error_code ec;
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return std::nullopt;
    return acceptor;
}

}  // namespace

// The concurrency hint of 1 matches the single thread that runs the io_context.
struct InspectorServer::Impl {
    asio::io_context io{1};
    std::shared_ptr<ServerContext> context;
    std::thread thread;
    bool running = false;
};

InspectorServer::InspectorServer(std::unique_ptr<Impl> impl, uint16_t port) : impl_(std::move(impl)), port_(port) {}

std::unique_ptr<InspectorServer> InspectorServer::start(uint16_t base_port, std::shared_ptr<InspectorChannel> channel,
                                                        std::string title) {
    // This keeps the tried range within 16 bits: base 65516 plus 20 is 65536 and is refused, while
    // base 65515 can still reach 65534.
    if (base_port + inspector_port_tries > 65535) return nullptr;
    auto impl = std::make_unique<Impl>();
    std::optional<tcp::acceptor> acceptor;
    uint16_t port = base_port;
    for (int i = 0; i < inspector_port_tries && !acceptor; ++i) {
        port = static_cast<uint16_t>(base_port + i);
        acceptor = listen_on_loopback(impl->io, port);
    }
    if (!acceptor) return nullptr;
    beast::error_code ec;
    // The bound port is read back so that base port 0, where the system picks the port, reports
    // the real port; if the query fails, the last tried port is kept.
    const tcp::endpoint local = acceptor->local_endpoint(ec);
    if (!ec) port = local.port();

    impl->context = std::make_shared<ServerContext>();
    impl->context->channel = channel;
    impl->context->version_body = discovery_version_body();
    impl->context->list_body = discovery_list_body(port, title);
    std::make_shared<Listener>(impl->io, std::move(*acceptor), impl->context)->accept();

    // The server counts as one sender while its thread runs, so the receiver does not see the
    // channel as disconnected before any connection exists.
    channel->attach_sender();
    try {
        impl->thread = std::thread([io = &impl->io] { io->run(); });
    } catch (const std::system_error& failure) {
        std::cerr << "отладка: поток сервера не запущен: " << failure.what() << std::endl;
        // The process ends here because the server cannot run without its thread.
        std::exit(1);
    }
    impl->running = true;
    return std::unique_ptr<InspectorServer>(new InspectorServer(std::move(impl), port));
}

void InspectorServer::stop() {
    if (!impl_->running) return;
    impl_->running = false;
    // Stopping the io_context makes run return, and joining guarantees no handler is still running
    // before the sender count drops.
    impl_->io.stop();
    impl_->thread.join();
    // The detach happens after the join, so a receiver that then sees Disconnected knows this
    // server's thread can send no more.
    impl_->context->channel->detach_sender();
}

InspectorServer::~InspectorServer() { stop(); }

}  // namespace qz
