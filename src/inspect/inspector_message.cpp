/*
 * Keeps a shared byte budget for incoming protocol texts and a queue that carries connection
 * messages to the main thread. A HeldBytes draws from the shared IncomingBytes and returns its
 * share when it is destroyed or reassigned, so a text's bytes stay counted while its message
 * waits. The channel counts attached senders so that a blocked receiver learns when no message can
 * arrive.
 */
#include "inspect/inspector_message.h"

#include <utility>

namespace qz {

bool IncomingBytes::take(size_t count) {
    std::lock_guard lock(mutex_);
    // The check is written as a subtraction so that count plus held_ cannot wrap; with held_ at
    // 16777000 of 16777216, a count of 300 is refused because only 216 are left.
    if (count > inspector_incoming_limit - held_) return false;
    held_ += count;
    return true;
}

void IncomingBytes::give_back(size_t count) {
    std::lock_guard lock(mutex_);
    held_ -= count;
}

size_t IncomingBytes::held() {
    std::lock_guard lock(mutex_);
    return held_;
}

HeldBytes::HeldBytes(HeldBytes&& other) noexcept
    : from_(std::move(other.from_)), count_(std::exchange(other.count_, 0)) {}

// This object's own bytes go back first, and the source is left with a zero count, so the source's
// destructor gives nothing back a second time.
HeldBytes& HeldBytes::operator=(HeldBytes&& other) noexcept {
    if (this != &other) {
        give_back();
        from_ = std::move(other.from_);
        count_ = std::exchange(other.count_, 0);
    }
    return *this;
}

bool HeldBytes::add(size_t count) {
    if (!from_ || !from_->take(count)) return false;
    count_ += count;
    return true;
}

void HeldBytes::give_back() {
    if (from_ && count_ > 0) from_->give_back(count_);
    count_ = 0;
}

void InspectorChannel::attach_sender() {
    std::lock_guard lock(mutex_);
    ++senders_;
}

void InspectorChannel::detach_sender() {
    {
        std::lock_guard lock(mutex_);
        --senders_;
    }
    arrived_.notify_all();
}

bool InspectorChannel::send(InspectorMessage message) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        queue_.push_back(std::move(message));
    }
    arrived_.notify_one();
    return true;
}

InspectorMessage InspectorChannel::take_first() {
    InspectorMessage message = std::move(queue_.front());
    queue_.pop_front();
    return message;
}

std::optional<InspectorMessage> InspectorChannel::try_receive() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    return take_first();
}

size_t InspectorChannel::waiting_count() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

InspectorChannel::Received InspectorChannel::receive_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // A queued message takes precedence over disconnection, so messages sent before the last
    // sender detached are still delivered.
    arrived_.wait_for(lock, limit, [this] { return !queue_.empty() || senders_ == 0; });
    if (!queue_.empty()) return take_first();
    if (senders_ == 0) return Disconnected{};
    return Timeout{};
}

void InspectorChannel::close() {
    std::deque<InspectorMessage> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // Swapping moves the messages into a local that is destroyed after the lock is released,
        // so their HeldBytes and senders are released outside the channel's mutex.
        dropped.swap(queue_);
    }
}

}  // namespace qz
