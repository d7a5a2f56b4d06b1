// What the inspector server holds of what its clients send: every
// connection together at most the incoming limit, clients that were taken
// over nothing. The test plays the main thread: it takes the server's
// messages from the channel, and holding a text holds its bytes.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "inspect/inspector_message.h"
#include "inspect/inspector_server.h"
#include "support/hang_limit.h"

namespace qz {
namespace {

constexpr size_t mib = 1 << 20;

// A WebSocket client written on bare sockets, so that it can send part of a
// message, and see when the server has read past what it sent: a ping
// sent after it is answered only then. Reads and writes give up only once
// they have hung.
class RawClient {
public:
    explicit RawClient(uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        const timeval limit{test::hang_limit.count(), 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
        const std::string request = "GET /qzrt HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                    "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
        if (!write_all(request)) return;
        std::string head;
        char byte = 0;
        while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd_, &byte, 1, 0) == 1) head += byte;
        upgraded_ = head.starts_with("HTTP/1.1 101");
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool upgraded() const { return upgraded_; }

    // The head of a text message of `length` bytes in one frame, then
    // `sent` of its bytes.
    bool send_text(size_t length, size_t sent) {
        std::string frame = {'\x81', '\xff'};
        for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((length >> shift) & 0xff);
        frame += std::string(4, '\0');  // a mask of zeros leaves the bytes as they are
        return write_all(frame) && write_all(std::string(sent, 'x'));
    }
    bool send_text(size_t length) { return send_text(length, length); }

    // Pings, and waits for the answer to come.
    bool pinged() {
        if (!write_all(std::string{'\x89', '\x80', '\0', '\0', '\0', '\0'})) return false;
        for (;;) {
            unsigned char head[2];
            if (!read_all(head, 2)) return false;
            uint64_t length = head[1] & 0x7f;
            const size_t extra = length == 126 ? 2 : length == 127 ? 8 : 0;
            if (extra > 0) {
                unsigned char bytes[8];
                if (!read_all(bytes, extra)) return false;
                length = 0;
                for (size_t i = 0; i < extra; ++i) length = length << 8 | bytes[i];
            }
            std::vector<unsigned char> payload(length);
            if (!read_all(payload.data(), payload.size())) return false;
            if ((head[0] & 0x0f) == 0xa) return true;
        }
    }

private:
    bool write_all(const std::string& bytes) {
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t count = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (count <= 0) return false;
            at += static_cast<size_t>(count);
        }
        return true;
    }
    bool read_all(unsigned char* bytes, size_t size) {
        for (size_t at = 0; at < size;) {
            const ssize_t count = ::recv(fd_, bytes + at, size - at, 0);
            if (count <= 0) return false;
            at += static_cast<size_t>(count);
        }
        return true;
    }

    int fd_;
    bool upgraded_ = false;
};

class IncomingBytesHeld : public testing::Test {
protected:
    void SetUp() override {
        server_ = InspectorServer::start(0, channel_, "test");
        ASSERT_TRUE(server_);
    }

    // Opens a client, and waits for the server to say that it connected.
    std::unique_ptr<RawClient> open(uint64_t id) {
        auto client = std::make_unique<RawClient>(server_->port());
        EXPECT_TRUE(client->upgraded());
        auto message = next();
        const auto* connected = message ? std::get_if<InspectorConnected>(&*message) : nullptr;
        EXPECT_TRUE(connected && connected->id == id);
        return client;
    }

    // The server's next message, as the main thread would take it.
    std::optional<InspectorMessage> next() {
        auto received = channel_->receive_for(test::hang_limit);
        if (auto* message = std::get_if<InspectorMessage>(&received)) return std::move(*message);
        return std::nullopt;
    }

    // The next message, which must be a text of that connection.
    InspectorText next_text(uint64_t id) {
        auto message = next();
        auto* text = message ? std::get_if<InspectorText>(&*message) : nullptr;
        if (!text) {
            ADD_FAILURE() << "no text of connection " << id;
            return {};
        }
        EXPECT_EQ(text->id, id);
        return std::move(*text);
    }

    size_t held() { return channel_->incoming()->held(); }

    std::shared_ptr<InspectorChannel> channel_ = std::make_shared<InspectorChannel>();
    std::unique_ptr<InspectorServer> server_;
};

TEST_F(IncomingBytesHeld, ClientsTakenOverHoldNothingAndTheBoundCoversThemAll) {
    // 24 clients, each taking over from the one before, each sending a
    // message of 8 MiB: only the last one's reaches the main thread.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (uint64_t id = 1; id <= 24; ++id) clients.push_back(open(id));
    for (auto& client : clients) {
        ASSERT_TRUE(client->send_text(8 * mib));
        ASSERT_TRUE(client->pinged());
    }
    EXPECT_EQ(held(), 8 * mib);
    EXPECT_EQ(channel_->waiting_count(), 1u);
    InspectorText text = next_text(24);
    EXPECT_EQ(text.text, std::string(8 * mib, 'x'));
    text = {};
    EXPECT_EQ(held(), 0u);

    // The current client is read while what it sent fits, then waits for
    // the main thread to let go of enough.
    RawClient& current = *clients.back();
    std::thread sender([&] {
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(current.send_text(8 * mib));
        EXPECT_TRUE(current.pinged());
    });
    InspectorText first = next_text(24);
    InspectorText second = next_text(24);
    EXPECT_EQ(held(), 16 * mib);
    first = {};
    InspectorText third = next_text(24);
    sender.join();
    EXPECT_EQ(held(), 16 * mib);
    EXPECT_EQ(third.text.size(), 8 * mib);
    second = {};
    third = {};
    EXPECT_EQ(held(), 0u);
}

TEST_F(IncomingBytesHeld, AClientTakenOverMidMessageGivesItsBytesBackAtOnce) {
    auto first = open(1);
    // Half a message, and then nothing: its bytes stay held while it is current.
    ASSERT_TRUE(first->send_text(16 * mib, 12 * mib));
    ASSERT_TRUE(test::comes_to_hold([&] { return held() >= 12 * mib; }));
    EXPECT_EQ(held(), 12 * mib);

    auto second = open(2);
    ASSERT_TRUE(test::comes_to_hold([&] { return held() == 0; }));
    // A message as long as the bound itself now fits.
    ASSERT_TRUE(second->send_text(16 * mib));
    EXPECT_EQ(next_text(2).text.size(), 16 * mib);
}

}  // namespace
}  // namespace qz
