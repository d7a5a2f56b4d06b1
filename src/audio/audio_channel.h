#pragma once
// The command channel from the main thread to the audio thread: command
// texts and buffer registrations, in the order they were sent. Unbounded;
// a send never waits longer than one queue operation, and a send after the
// receiving end closed fails and releases its message.

#include <deque>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "audio/sample_buffer.h"

namespace qz {

using AudioMessage = std::variant<std::string, SampleBuffer>;

class AudioChannel {
public:
    // False when the receiver has closed; the message is then released.
    bool send(AudioMessage message);
    // Moves every waiting message into `out`, in arrival order.
    void receive_all(std::vector<AudioMessage>& out);
    void close();

private:
    std::mutex mutex_;
    std::deque<AudioMessage> queue_;
    bool open_ = true;
};

}  // namespace qz
