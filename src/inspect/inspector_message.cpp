#include "inspect/inspector_message.h"

namespace qz {
namespace {

size_t text_bytes_of(const InspectorMessage& message) {
    const auto* text = std::get_if<InspectorText>(&message);
    return text ? text->text.size() : 0;
}

}  // namespace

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
        text_bytes_ += text_bytes_of(message);
        queue_.push_back(std::move(message));
    }
    arrived_.notify_one();
    return true;
}

InspectorMessage InspectorChannel::take_first() {
    InspectorMessage message = std::move(queue_.front());
    queue_.pop_front();
    text_bytes_ -= text_bytes_of(message);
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

size_t InspectorChannel::waiting_text_bytes() {
    std::lock_guard lock(mutex_);
    return text_bytes_;
}

InspectorChannel::Received InspectorChannel::receive_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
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
        dropped.swap(queue_);
        text_bytes_ = 0;
    }
}

}  // namespace qz
