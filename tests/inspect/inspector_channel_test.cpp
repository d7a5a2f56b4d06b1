/*
 * Checks the queue between connection threads and the main thread. receive_for yields a message, a
 * Timeout or a Disconnected, depending on whether something is queued and whether any sender is
 * still attached.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "inspect/inspector_message.h"

namespace qz {
namespace {

using namespace std::chrono_literals;

TEST(InspectorChannel, WaitingEndsWhenNoSenderIsLeft) {
    InspectorChannel channel;
    // No sender has ever been attached, so the wait reports Disconnected instead of Timeout.
    EXPECT_TRUE(std::holds_alternative<InspectorChannel::Disconnected>(channel.receive_for(5s)));

    channel.attach_sender();
    // With one sender attached and nothing queued, a short wait ends in Timeout.
    EXPECT_TRUE(std::holds_alternative<InspectorChannel::Timeout>(channel.receive_for(10ms)));
    std::thread sender([&] {
        channel.send(InspectorText{1, "a"});
        channel.send(InspectorDisconnected{1});
        channel.detach_sender();
    });
    // Joining first means both sends and the detach have happened before anything is received.
    sender.join();
    // What was sent before the last sender went is still received, in order.
    auto first = channel.receive_for(5s);
    ASSERT_TRUE(std::holds_alternative<InspectorMessage>(first));
    EXPECT_EQ(std::get<InspectorText>(std::get<InspectorMessage>(first)).text, "a");
    auto second = channel.try_receive();
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(std::holds_alternative<InspectorDisconnected>(*second));
    // The queue is now empty and no sender is left, so this reports Disconnected.
    EXPECT_TRUE(std::holds_alternative<InspectorChannel::Disconnected>(channel.receive_for(5s)));
}

TEST(InspectorChannel, ASendAfterCloseFails) {
    InspectorChannel channel;
    channel.attach_sender();
    EXPECT_TRUE(channel.send(InspectorDisconnected{1}));
    // The message sent before close is not received afterwards either, so close also drops what
    // was queued.
    channel.close();
    EXPECT_FALSE(channel.send(InspectorDisconnected{2}));
    EXPECT_FALSE(channel.try_receive().has_value());
}

}  // namespace
}  // namespace qz
