/*
 * A mutex guards the queue and the open flag, held only for one append or one swap; after close,
 * sends fail.
 */
#include "audio/audio_channel.h"

namespace qz {

bool AudioChannel::send(AudioMessage message) {
    std::unique_lock lock(mutex_);
    if (!open_) {
        lock.unlock();
        return false;
    }
    queue_.push_back(std::move(message));
    return true;
}

void AudioChannel::receive_all(std::vector<AudioMessage>& out) {
    std::deque<AudioMessage> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(queue_);
    }
    for (AudioMessage& message : taken) out.push_back(std::move(message));
}

void AudioChannel::close() {
    // Declared before the lock, so dropped messages are destroyed after the mutex is released.
    std::deque<AudioMessage> dropped;
    std::lock_guard lock(mutex_);
    open_ = false;
    dropped.swap(queue_);
}

}  // namespace qz
