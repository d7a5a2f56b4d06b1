/*
 * Drives audio_output_callback by hand: an AudioChannel carries sample buffers and command strings
 * to the AudioOutput, which applies them to its AudioGraph, renders whole quanta and copies frames
 * into the interleaved device buffer. A quantum that a callback only partly uses is kept, tracked
 * by pending_next, and starts the next callback. The counting buffer makes each output sample show
 * which buffer frame produced it, and the last case checks that sends fail once the output is
 * destroyed.
 */
#include "audio/audio_output.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>

namespace qz {
namespace {

// A buffer whose left samples count frames and whose right samples are
// their negatives, so every written frame tells where it came from.
SampleBuffer counting_buffer(size_t frames) {
    // Frame i holds (i + 1) / 4096, exact in float for these counts, so buffer frame 441 reads 442
    // / 4096.
    std::vector<float> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(i + 1) / 4096;
        right[i] = -left[i];
    }
    return SampleBuffer{1, 48000, {std::make_shared<const std::vector<float>>(left),
                                   std::make_shared<const std::vector<float>>(right)}};
}

constexpr const char* play_buffer = R"([["n",5,"buf"],["o",5,"buffer",1],["c",5,0],["st",5,0,0]])";

struct Output {
    explicit Output(int channels) : channel(std::make_shared<AudioChannel>()), output(AudioGraph(48000), channel, channels) {}
    std::shared_ptr<AudioChannel> channel;
    AudioOutput output;
};

// 441 device frames take four 128-frame quanta, 512 frames, leaving 512 - 441 = 71 rendered frames
// for the next callback.
TEST(AudioOutput, QuantaCarryOverBetweenCallbacks) {
    Output device(2);
    ASSERT_TRUE(device.channel->send(counting_buffer(2000)));
    ASSERT_TRUE(device.channel->send(std::string(play_buffer)));
    std::vector<float> samples(441 * 2);
    audio_output_callback(device.output, samples);
    EXPECT_EQ(device.output.graph.frames_rendered, 512u);
    EXPECT_EQ(device.output.graph.shared->frames_rendered.load(), 512u);
    EXPECT_EQ(quantum_frames - device.output.pending_next, 71u);
    audio_output_callback(device.output, samples);
    // The second callback starts with the 71 frames left over.
    EXPECT_FLOAT_EQ(samples[0], 442.0f / 4096);
    EXPECT_FLOAT_EQ(samples[1], -442.0f / 4096);
    // Sample 880 is the left channel of this callback's frame 440, buffer frame 441 + 440 = 881,
    // so it reads 882 / 4096.
    EXPECT_FLOAT_EQ(samples[2 * 440], 882.0f / 4096);
}

TEST(AudioOutput, ExtraDeviceChannelsGetSilence) {
    Output device(6);
    ASSERT_TRUE(device.channel->send(counting_buffer(2000)));
    ASSERT_TRUE(device.channel->send(std::string(play_buffer)));
    // Filled with 7 so the checks below show that channels 2 to 5 are overwritten with zeros, not
    // left alone.
    std::vector<float> samples(10 * 6, 7.0f);
    audio_output_callback(device.output, samples);
    for (size_t frame = 0; frame < 10; ++frame) {
        EXPECT_FLOAT_EQ(samples[6 * frame], (frame + 1) / 4096.0f);
        EXPECT_FLOAT_EQ(samples[6 * frame + 1], -(frame + 1.0f) / 4096);
        for (size_t c = 2; c < 6; ++c) EXPECT_EQ(samples[6 * frame + c], 0.0f);
    }
}

TEST(AudioOutput, AOneChannelDeviceGetsTheLeftSamples) {
    Output device(1);
    ASSERT_TRUE(device.channel->send(counting_buffer(2000)));
    ASSERT_TRUE(device.channel->send(std::string(play_buffer)));
    std::vector<float> samples(4);
    audio_output_callback(device.output, samples);
    EXPECT_FLOAT_EQ(samples[3], 4.0f / 4096);
}

TEST(AudioOutput, MessagesSentTogetherApplyBeforeTheNextQuantum) {
    Output device(2);
    std::vector<float> samples(2 * 128);
    // This callback renders one silent quantum and uses all 128 frames, so nothing carries over;
    // the play command then arrives before its buffer, yet both apply together and the buffer's
    // first frame is heard.
    audio_output_callback(device.output, samples);
    ASSERT_TRUE(device.channel->send(std::string(play_buffer)));
    ASSERT_TRUE(device.channel->send(counting_buffer(2000)));
    audio_output_callback(device.output, samples);
    EXPECT_FLOAT_EQ(samples[0], 1.0f / 4096);
}

TEST(AudioOutput, AMessageSentWhileACallbackRunsIsAppliedWithinIt) {
    // One long device buffer: 60 s of silence take a while to render, so the
    // command sent once rendering has begun arrives in the middle of it.
    Output device(2);
    std::vector<float> samples(2 * 48000 * 60);
    std::thread audio([&] { audio_output_callback(device.output, samples); });
    while (device.output.graph.shared->frames_rendered.load() == 0) std::this_thread::yield();
    // Sent only after the audio thread has rendered at least one quantum, so it lands while the
    // long callback is still running.
    ASSERT_TRUE(device.channel->send(std::string(R"([["n",5,"osc"],["o",5,"type","square"],["c",5,0],["st",5,0,0]])")));
    audio.join();
    // The samples are interleaved stereo, so one quantum spans 2 * quantum_frames samples and the
    // first non-zero sample must fall on such a boundary.
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0) ++first;
    EXPECT_GT(first, 0u) << "the command came after the first quantum";
    EXPECT_LT(first, samples.size()) << "and was applied before the buffer ended";
    EXPECT_EQ(first % (2 * quantum_frames), 0u) << "at the start of a quantum";
}

TEST(AudioOutput, SendsFailOnceTheReceiverIsGone) {
    auto channel = std::make_shared<AudioChannel>();
    { AudioOutput output(AudioGraph(48000), channel, 2); }
    EXPECT_FALSE(channel->send(std::string("[]")));
}

}  // namespace
}  // namespace qz
