#include "inspect/inspector_message.h"

namespace qz {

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

std::optional<InspectorMessage> InspectorChannel::try_receive() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    InspectorMessage message = std::move(queue_.front());
    queue_.pop_front();
    return message;
}

InspectorChannel::Received InspectorChannel::receive_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, limit, [this] { return !queue_.empty() || senders_ == 0; });
    if (!queue_.empty()) {
        InspectorMessage message = std::move(queue_.front());
        queue_.pop_front();
        return message;
    }
    if (senders_ == 0) return Disconnected{};
    return Timeout{};
}

void InspectorChannel::close() {
    std::deque<InspectorMessage> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
    }
}

}  // namespace qz
