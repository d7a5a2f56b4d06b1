#include "inspect/websocket_connection.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <variant>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/websocket.hpp>

namespace qz {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

// Texts queued for one connection and not yet written. The main thread
// waits while a client reads too slowly; past the wait the connection is
// dropped rather than growing without bound.
constexpr size_t outgoing_limit_bytes = 16u << 20;
constexpr auto outgoing_wait = std::chrono::seconds(5);
constexpr auto handshake_timeout = std::chrono::seconds(30);
// A message is read in pieces of this size, each counted in the channel's
// IncomingBytes before it joins the message. When they do not fit the
// connection reads no more until the main thread has let go of enough, so
// a client that sends faster than the game applies its messages is held
// back by TCP instead of queued without bound.
constexpr size_t read_piece_bytes = 16 * 1024;
constexpr auto incoming_poll = std::chrono::milliseconds(10);

struct OutgoingBudget {
    std::mutex mutex;
    std::condition_variable drained;
    size_t queued = 0;
    bool closed = false;

    void release(size_t bytes) {
        {
            std::lock_guard lock(mutex);
            queued -= bytes;
        }
        drained.notify_all();
    }
    void close() {
        {
            std::lock_guard lock(mutex);
            closed = true;
        }
        drained.notify_all();
    }
};

// Drops a connection whose client has stopped reading: no close frame
// could reach it.
struct Abort {};
using Outgoing = std::variant<std::string, Abort>;

class WebSocketConnection : public std::enable_shared_from_this<WebSocketConnection> {
public:
    WebSocketConnection(beast::tcp_stream stream, http::request<http::string_body> request,
                        std::shared_ptr<ServerContext> context)
        : socket_(std::move(stream)),
          request_(std::move(request)),
          context_(std::move(context)),
          budget_(std::make_shared<OutgoingBudget>()),
          room_timer_(socket_.get_executor()),
          held_(context_->channel->incoming()) {}

    ~WebSocketConnection() { budget_->close(); }

    void accept() {
        beast::get_lowest_layer(socket_).expires_never();
        socket_.set_option(websocket::stream_base::timeout{handshake_timeout, websocket::stream_base::none(), false});
        // Every message goes out as one frame: node's own debugger client
        // refuses continuation frames.
        socket_.auto_fragment(false);
        // A message that could never fit among the bytes held ends its connection.
        socket_.read_message_max(inspector_incoming_limit);
        socket_.async_accept(request_, beast::bind_front_handler(&WebSocketConnection::on_accept, shared_from_this()));
    }

    // Runs on the connection's strand: queues one item for writing.
    void push(Outgoing item) {
        if (std::holds_alternative<Abort>(item)) {
            stop_writing();
            beast::get_lowest_layer(socket_).close();
            return;
        }
        std::string& text = std::get<std::string>(item);
        if (!outgoing_open_) {
            budget_->release(text.size());
            return;
        }
        queue_.push_back(std::move(text));
        if (!writing_) write_next();
    }

    // Runs on the connection's strand: the main thread released this
    // connection's sender, so nothing more is written.
    void release_outgoing() { stop_writing(); }

    // A newer connection took over: the message being read goes at once,
    // also while its client sends nothing more.
    void taken_over() {
        asio::post(socket_.get_executor(), [self = shared_from_this()] { self->drop_message(); });
    }

private:
    void on_accept(beast::error_code ec) {
        if (ec) return;
        id_ = ++context_->connection_count;
        context_->take_over([connection = weak_from_this()] {
            if (auto alive = connection.lock()) alive->taken_over();
        });
        if (!context_->channel->send(InspectorConnected{id_, make_sender()})) return;
        read_next();
    }

    std::unique_ptr<FrontendSender> make_sender();

    void read_next() {
        socket_.async_read_some(asio::buffer(piece_),
                                beast::bind_front_handler(&WebSocketConnection::on_read, shared_from_this()));
    }

    void on_read(beast::error_code ec, size_t count) {
        // A close message, a read error or a protocol violation ends the
        // connection (the WebSocket layer answers pings and closes itself).
        if (ec) {
            context_->channel->send(InspectorDisconnected{id_});
            return;
        }
        piece_size_ = count;
        add_piece();
    }

    // Adds the piece just read to the message once its bytes fit among
    // those held, and sends a whole text message on.
    void add_piece() {
        // A newer connection took over: what this one sends would be
        // ignored, so it is dropped as it comes, and the connection is read
        // on only so that its pings and its close are answered.
        const bool taken_over = id_ != context_->connection_count.load();
        if (taken_over || !socket_.got_text()) {
            drop_message();
            read_next();
            return;
        }
        if (!held_.add(piece_size_)) {
            room_timer_.expires_after(incoming_poll);
            room_timer_.async_wait(beast::bind_front_handler(&WebSocketConnection::on_room_wait, shared_from_this()));
            return;
        }
        message_.append(piece_.data(), piece_size_);
        if (socket_.is_message_done()) {
            InspectorText text{id_, std::exchange(message_, {}),
                               std::exchange(held_, HeldBytes(context_->channel->incoming()))};
            if (!context_->channel->send(std::move(text))) return;
        }
        read_next();
    }

    void on_room_wait(beast::error_code ec) {
        if (!ec) add_piece();
    }

    // The message so far goes, with the room it held.
    void drop_message() {
        std::string().swap(message_);
        held_.give_back();
    }

    void write_next() {
        if (queue_.empty()) {
            writing_ = false;
            return;
        }
        writing_ = true;
        socket_.text(true);
        socket_.async_write(asio::buffer(queue_.front()),
                            beast::bind_front_handler(&WebSocketConnection::on_written, shared_from_this()));
    }

    void on_written(beast::error_code ec, size_t) {
        budget_->release(queue_.front().size());
        queue_.pop_front();
        if (ec) {
            stop_writing();
            return;
        }
        write_next();
    }

    void stop_writing() {
        outgoing_open_ = false;
        budget_->close();
        // The text being written stays until its write completes.
        while (queue_.size() > (writing_ ? 1u : 0u)) queue_.pop_back();
        if (queue_.empty()) writing_ = false;
    }

    websocket::stream<beast::tcp_stream> socket_;
    http::request<http::string_body> request_;
    std::shared_ptr<ServerContext> context_;
    std::shared_ptr<OutgoingBudget> budget_;
    asio::steady_timer room_timer_;
    std::array<char, read_piece_bytes> piece_{};
    size_t piece_size_ = 0;
    // The text message being read, and its bytes among those held.
    std::string message_;
    HeldBytes held_;
    std::deque<std::string> queue_;
    uint64_t id_ = 0;
    bool writing_ = false;
    bool outgoing_open_ = true;
};

// The main thread's end of one connection's outgoing queue. Every write
// goes through the connection's strand, so answers, pongs and close frames
// never interleave on the socket.
class ConnectionSender : public FrontendSender {
public:
    ConnectionSender(std::weak_ptr<WebSocketConnection> connection, asio::any_io_executor strand,
                     std::shared_ptr<OutgoingBudget> budget)
        : connection_(std::move(connection)), strand_(std::move(strand)), budget_(std::move(budget)) {}

    ~ConnectionSender() override {
        asio::post(strand_, [connection = connection_] {
            if (auto alive = connection.lock()) alive->release_outgoing();
        });
    }

    bool send(std::string text) override {
        const size_t size = text.size();
        {
            std::unique_lock lock(budget_->mutex);
            const auto fits = [&] {
                return budget_->closed || budget_->queued == 0 || budget_->queued + size <= outgoing_limit_bytes;
            };
            budget_->drained.wait_for(lock, outgoing_wait, fits);
            if (budget_->closed) return false;
            if (!fits()) {
                budget_->closed = true;
                lock.unlock();
                post(Abort{});
                return false;
            }
            budget_->queued += size;
        }
        post(std::move(text));
        return true;
    }

    void flush() override {
        std::unique_lock lock(budget_->mutex);
        while (!budget_->closed && budget_->queued > 0) {
            const size_t queued = budget_->queued;
            const auto written = [&] { return budget_->closed || budget_->queued < queued; };
            if (!budget_->drained.wait_for(lock, outgoing_wait, written)) return;
        }
    }

private:
    void post(Outgoing item) {
        asio::post(strand_, [connection = connection_, budget = budget_, item = std::move(item)]() mutable {
            if (auto alive = connection.lock()) {
                alive->push(std::move(item));
            } else if (auto* text = std::get_if<std::string>(&item)) {
                budget->release(text->size());
            }
        });
    }

    std::weak_ptr<WebSocketConnection> connection_;
    asio::any_io_executor strand_;
    std::shared_ptr<OutgoingBudget> budget_;
};

std::unique_ptr<FrontendSender> WebSocketConnection::make_sender() {
    return std::make_unique<ConnectionSender>(weak_from_this(), socket_.get_executor(), budget_);
}

}  // namespace

void ServerContext::take_over(std::function<void()> tell_taken_over) {
    std::function<void()> previous;
    {
        std::lock_guard lock(current_mutex_);
        previous = std::exchange(tell_current_, std::move(tell_taken_over));
    }
    if (previous) previous();
}

void serve_websocket(beast::tcp_stream stream, http::request<http::string_body> request,
                     std::shared_ptr<ServerContext> context) {
    std::make_shared<WebSocketConnection>(std::move(stream), std::move(request), std::move(context))->accept();
}

}  // namespace qz
