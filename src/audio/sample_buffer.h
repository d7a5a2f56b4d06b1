#pragma once
// A registered sample buffer: its rate and one or two channels, shared
// read-only by every source that plays it.

#include <cstdint>
#include <memory>
#include <vector>

namespace qz {

using SampleChannel = std::shared_ptr<const std::vector<float>>;

struct SampleBuffer {
    uint32_t id = 0;
    float sample_rate = 44100;
    std::vector<SampleChannel> channels;  // one or two
};

}  // namespace qz
