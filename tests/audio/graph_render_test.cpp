/*
 * Renders audio graphs offline: each case registers sample buffers, applies a batch of JSON
 * commands and renders whole quanta into interleaved stereo, then inspects the graph's nodes,
 * buffers, render_cache and peak. The cases follow a source from its start to its end and
 * collection, loops, cycles, clamping and the debug line, guards against non-finite values, which
 * nodes and buffers stay or go as the script holds or lets go of them, pruning of branches without
 * a playing source, the render cache's limit, the panners and the biquad's frequency clamp.
 */
#include "audio/graph_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "audio/node_render.h"
#include "audio/offline_render.h"

namespace qz {
namespace {

SampleBuffer mono_buffer(uint32_t id, float rate, std::vector<float> samples) {
    return SampleBuffer{id, rate, {std::make_shared<const std::vector<float>>(std::move(samples))}};
}

// Sample i is (i + 1) / 1000, so each output value tells which frame it came from.
std::vector<float> ramp(size_t length) {
    std::vector<float> samples(length);
    std::iota(samples.begin(), samples.end(), 1.0f);
    for (float& s : samples) s /= 1000;
    return samples;
}

TEST(GraphRender, ABufferPlaysOutAndReportsItsEnd) {
    OfflineRenderer renderer(48000);
    renderer.register_buffer(mono_buffer(1, 48000, ramp(100)));
    renderer.apply(R"([["n",5,"buf"],["o",5,"buffer",1],["c",5,0],["st",5,0,0]])");
    const std::vector<float> out = renderer.render(1);
    // One quantum is 128 stereo frames; the mono buffer is checked on the left channel, sample 2 *
    // i.
    for (size_t i = 0; i < 100; ++i) ASSERT_FLOAT_EQ(out[2 * i], (i + 1) / 1000.0f) << i;
    for (size_t i = 100; i < 128; ++i) ASSERT_EQ(out[2 * i + 1], 0.0f);
    const AudioNode& node = renderer.graph().nodes.at(5);
    EXPECT_TRUE(node.ended);
    // The end is stamped at the buffer's last frame, 100 / 48000 s, not at the end of the quantum.
    EXPECT_DOUBLE_EQ(node.ended_time, 100.0 / 48000);
    EXPECT_EQ(renderer.take_ended(), std::vector<uint32_t>{5});
    // take_ended hands each end over only once.
    renderer.render(1);
    EXPECT_TRUE(renderer.take_ended().empty());
}

TEST(GraphRender, ALoopStartsAtTheOffsetModuloTheLength) {
    OfflineRenderer renderer(1000);
    renderer.register_buffer(mono_buffer(1, 1000, ramp(10)));
    // Offset 0.013 s at 1000 Hz is 13 frames: frame 3 of the 10.
    renderer.apply(R"([["n",5,"buf"],["o",5,"buffer",1],["o",5,"loop",true],["c",5,0],["st",5,0,0.013]])");
    const std::vector<float> out = renderer.render(1);
    // So output frame 0 reads ramp frame 3, 0.004; output frame 6 reads frame 9, 0.010, and frame
    // 7 wraps to frame 0, 0.001.
    EXPECT_FLOAT_EQ(out[0], 0.004f);
    EXPECT_FLOAT_EQ(out[2 * 6], 0.010f);
    EXPECT_FLOAT_EQ(out[2 * 7], 0.001f);
    EXPECT_FALSE(renderer.graph().nodes.at(5).ended);
}

TEST(GraphRender, AStoppedOscillatorFallsSilentEndsAndIsCollected) {
    OfflineRenderer renderer(1280);  // 10 quanta a second
    // Stopped at 1.0 s, the end of the tenth quantum, so the first ten quanta still sound to their
    // last frame.
    renderer.apply(R"([["n",5,"osc"],["o",5,"type","square"],["c",5,0],["st",5,0,0],["sp",5,1.0]])");
    const std::vector<float> first = renderer.render(10);
    EXPECT_EQ(first.back(), 1.0f);
    EXPECT_FALSE(renderer.graph().nodes.at(5).ended);
    const std::vector<float> after = renderer.render(1);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float s) { return s == 0; }));
    EXPECT_TRUE(renderer.graph().nodes.at(5).ended);
    EXPECT_DOUBLE_EQ(renderer.graph().nodes.at(5).ended_time, 1.0);
    // Three more quanta reach 1.4 s; ten more reach 2.4 s, by which time the ended node has been
    // removed.
    renderer.render(3);  // no collection past 1.5 s yet
    EXPECT_TRUE(renderer.graph().nodes.contains(5));
    renderer.render(10);
    EXPECT_FALSE(renderer.graph().nodes.contains(5));
}

TEST(GraphRender, CyclesCarrySilenceAndEachNodeRendersOnce) {
    OfflineRenderer renderer(48000);
    renderer.apply(R"([["n",1,"osc"],["n",2,"gain"],["n",3,"gain"],["c",1,2],["c",2,3],["c",3,2],["c",3,0],
        ["n",4,"gain"],["c",4,0],["c",4,3],["st",1,0,0],["o",1,"type","square"],
        ["n",5,"osc"],["c",5,4],["st",5,0,0],["p",5,"frequency","set",0,0,0]])");
    const std::vector<float> out = renderer.render(1);
    // 1 feeds the cycle 2 -> 3 -> 2; 3 and 4 feed the destination, and 4
    // (fed by the silent 5) feeds 3 as well: six nodes, each rendered once.
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    // The destination and nodes 1 to 5 each hold one entry.
    EXPECT_EQ(renderer.graph().render_cache.size(), 6u);
}

TEST(GraphRender, TheDestinationIsClampedAndThePeakKeepsTheRawValue) {
    OfflineRenderer renderer(48000);
    renderer.register_buffer(mono_buffer(1, 48000, std::vector<float>(128, 1.5f)));
    renderer.apply(R"([["n",5,"buf"],["o",5,"buffer",1],["c",5,0],["st",5,0,0]])");
    const std::vector<float> out = renderer.render(1);
    EXPECT_EQ(out[0], 1.0f);
    // The output is limited to 1, while peak records the 1.5 that the mix reached.
    EXPECT_FLOAT_EQ(renderer.graph().peak, 1.5f);
}

TEST(GraphRender, TheDebugLineComesEveryTwoSecondsWithThePeakSinceTheLast) {
    OfflineRenderer renderer(1280);  // 10 quanta a second
    renderer.graph().debug = true;
    renderer.register_buffer(mono_buffer(1, 1280, std::vector<float>(100000, 1.5f)));
    renderer.apply(R"([["n",5,"buf"],["o",5,"buffer",1],["c",5,0],["st",5,0,0]])");
    testing::internal::CaptureStderr();
    // 22 quanta are 2.2 s at ten a second; after the stop, the next 22 quanta give the second
    // line, with peak 0 and one node fewer.
    renderer.render(22);
    renderer.apply(R"([["sp",5,0]])");
    renderer.render(22);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "звук: 2.1 с, пик 1.500, узлов 2, буферов 1\n"
              "звук: 4.2 с, пик 0.000, узлов 1, буферов 1\n");
}

TEST(GraphRender, NonFiniteValuesNeverReachTheOutputOrLaterQuanta) {
    OfflineRenderer renderer(48000);
    renderer.register_buffer(mono_buffer(1, 48000, std::vector<float>(1000, NAN)));
    // A NaN buffer, an oscillator at 1e39 Hz, beyond float range, and a gain of 3.4e38, near the
    // float maximum, all feed the destination at once.
    renderer.apply(R"([["n",5,"buf"],["o",5,"buffer",1],["c",5,0],["st",5,0,0],
        ["n",6,"osc"],["p",6,"frequency","set",1e39,0,0],["n",7,"gain"],
        ["p",7,"gain","set",3.4e38,0,0],["c",6,7],["c",7,0],["st",6,0,0]])");
    const std::vector<float> out = renderer.render(2);
    for (float s : out) ASSERT_TRUE(std::isfinite(s));
    // The oscillator's phase is kept finite as well, since it carries over into every later
    // quantum.
    EXPECT_TRUE(std::isfinite(renderer.graph().nodes.at(6).phase));
}

TEST(GraphRender, NodesTheScriptHoldsAreKeptAndSoundAgainWhenFed) {
    OfflineRenderer renderer(1280);
    // Gain 1 is a bus to the destination fed by oscillator 2; gain 3 is fed by oscillator 4, which
    // also reaches the destination directly; both oscillators stop at 0.1 s.
    renderer.apply(R"([["n",1,"gain"],["c",1,0],["n",2,"osc"],["c",2,1],["st",2,0,0],["sp",2,0.1],
        ["n",3,"gain"],["n",4,"osc"],["c",4,3],["c",4,0],["st",4,0,0],["sp",4,0.1]])");
    renderer.render(40);  // 4 s: the sources ended and were collected
    EXPECT_FALSE(renderer.graph().nodes.contains(2));
    EXPECT_TRUE(renderer.graph().nodes.contains(1)) << "a master bus";
    EXPECT_TRUE(renderer.graph().nodes.contains(3)) << "leads nowhere, but the script may still connect it";
    renderer.apply(R"([["n",5,"osc"],["o",5,"type","square"],["c",5,1],["st",5,0,0]])");
    const std::vector<float> out = renderer.render(1);
    EXPECT_EQ(out[0], 1.0f);
    // Once the script lets go of the bus and nothing feeds it, it goes.
    renderer.apply(R"([["sp",5,0],["x",1]])");
    renderer.render(40);
    EXPECT_FALSE(renderer.graph().nodes.contains(1));
}

TEST(GraphRender, NodesTheScriptLetGoOfAreCollectedOnceNothingFeedsThem) {
    OfflineRenderer renderer(1280);  // 10 quanta a second
    // Node 1 is unconnected, 2 is an oscillator wired to the destination but never started, 3 is
    // fed by the started oscillator 4, and 5 plays to the destination; x is applied to 1, 3 and 5.
    renderer.apply(R"([["n",1,"gain"],["n",2,"osc"],["c",2,0],["n",3,"gain"],["n",4,"osc"],["c",4,3],["c",3,0],
        ["st",4,0,0],["n",5,"osc"],["c",5,0],["st",5,0,0],["x",1],["x",3],["x",5]])");
    // 310 quanta at ten a second are 31 s.
    renderer.render(310);
    EXPECT_FALSE(renderer.graph().nodes.contains(1)) << "let go of, unconnected";
    EXPECT_TRUE(renderer.graph().nodes.contains(2)) << "held, however long unconnected";
    EXPECT_TRUE(renderer.graph().nodes.contains(3)) << "let go of, but fed by the held 4";
    EXPECT_TRUE(renderer.graph().nodes.contains(5)) << "let go of, but still playing";
    // After these commands 3 and 5 go within 10 quanta, while 4, never given x, stays.
    renderer.apply(R"([["sp",5,0],["d",4]])");
    renderer.render(10);
    EXPECT_FALSE(renderer.graph().nodes.contains(3));
    EXPECT_FALSE(renderer.graph().nodes.contains(5));
    EXPECT_TRUE(renderer.graph().nodes.contains(4));
}

TEST(GraphRender, BranchesWithoutAPlayingSourceTakeNoRenderCacheEntry) {
    // 3000 held per-sound gains on a master bus, their sources long gone,
    // and one new sound: only the live branch is rendered, and it is heard.
    OfflineRenderer renderer(48000);
    // Gains 2 to 3001 all feed bus 1 and have no source; oscillator 5000 feeds the bus through
    // gain 5001.
    std::string batch = R"([["n",1,"gain"],["c",1,0])";
    for (int id = 2; id < 3002; ++id) {
        batch += ",[\"n\"," + std::to_string(id) + ",\"gain\"],[\"c\"," + std::to_string(id) + ",1]";
    }
    batch += R"(,["n",5000,"osc"],["o",5000,"type","square"],["n",5001,"gain"],["c",5000,5001],["c",5001,1],
        ["st",5000,0,0]])";
    renderer.apply(batch);
    const std::vector<float> out = renderer.render(1);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(renderer.graph().render_cache.size(), 4u) << "destination, master, gain, oscillator";
    // Once the source has ended, its branch renders nothing either.
    renderer.apply(R"([["sp",5000,0]])");
    // This render ends oscillator 5000; from the next one on, only the destination is rendered.
    renderer.render(1);
    EXPECT_TRUE(renderer.graph().nodes.at(5000).ended);
    renderer.render(1);
    EXPECT_EQ(renderer.graph().render_cache.size(), 1u);
}

TEST(GraphRender, AFilterRingsOutAfterItsSourceEndsAndStartsAfreshLater) {
    OfflineRenderer renderer(48000);
    // A square wave through a narrow 200 Hz band, Q 20, and then a gain, stopped at 10 ms.
    renderer.apply(R"([["n",1,"osc"],["o",1,"type","square"],["n",2,"biquad"],["p",2,"frequency","set",200,0,0],
        ["p",2,"Q","set",20,0,0],["n",3,"gain"],["c",1,2],["c",2,3],["c",3,0],["st",1,0,0],["sp",1,0.01]])");
    renderer.render(5);  // silent from 10 ms on, ended at the quantum after
    EXPECT_TRUE(renderer.graph().nodes.at(1).ended);
    const std::vector<float> tail = renderer.render(1);
    EXPECT_NE(tail[0], 0.0f) << "the resonance rings on after the source, through the gain after it";
    EXPECT_EQ(renderer.graph().render_cache.count(1), 0u) << "the ended source itself is not rendered";
    // 48000 / 128 = 375 quanta, one second.
    renderer.render(48000 / 128);  // a second later: long past the ringing time
    EXPECT_EQ(renderer.graph().render_cache.size(), 1u) << "only the destination";
    // What little the filter held when it stopped is gone when it is fed again.
    renderer.apply(R"([["n",4,"osc"],["c",4,2],["st",4,0,0],["p",4,"frequency","set",0,0,0]])");
    // Oscillator 4 runs at 0 Hz, so a zero output shows the filter starts again from cleared
    // state.
    const std::vector<float> again = renderer.render(1);
    EXPECT_EQ(again[0], 0.0f) << "a silent source through a filter that has rung out";
}

TEST(GraphRender, ReleasedBuffersAreFreedOnceNoSourceNamesThem) {
    OfflineRenderer renderer(1280);
    // Buffer 1 lasts 10000 / 1280 s, about 7.8 s; buffer 2 has only 10 frames, and no source names
    // it.
    renderer.register_buffer(mono_buffer(1, 1280, std::vector<float>(10000, 0.5f)));
    renderer.register_buffer(mono_buffer(2, 1280, std::vector<float>(10, 0.5f)));
    renderer.apply(R"([["n",5,"buf"],["o",5,"buffer",1],["c",5,0],["st",5,0,0],["xb",1],["xb",2]])");
    renderer.render(10);
    EXPECT_TRUE(renderer.graph().buffers.contains(1)) << "still playing";
    // Both buffers got xb together: 2 is freed at once, while 1 stays until its source has
    // stopped.
    EXPECT_FALSE(renderer.graph().buffers.contains(2));
    const std::vector<float> out = renderer.render(1);
    EXPECT_EQ(out[0], 0.5f);
    renderer.apply(R"([["sp",5,0]])");
    renderer.render(20);
    EXPECT_FALSE(renderer.graph().buffers.contains(1));
}

TEST(GraphRender, TheRenderCacheRefusesNodesPastItsLimit) {
    OfflineRenderer renderer(48000);
    std::string batch = R"([["n",1,"osc"],["o",1,"type","square"],["st",1,0,0])";
    // Oscillator 1 feeds a chain of gains 2 to 2099 that ends at the destination, longer than the
    // cache admits.
    for (int id = 2; id < 2100; ++id) {
        batch += ",[\"n\"," + std::to_string(id) + ",\"gain\"],[\"c\"," + std::to_string(id - 1) + "," +
                 std::to_string(id) + "]";
    }
    batch += R"(,["c",2099,0]])";
    renderer.apply(batch);
    const std::vector<float> out = renderer.render(1);
    EXPECT_EQ(out[0], 0.0f);
    // Nodes past the limit are refused, so the square wave never reaches the destination.
    EXPECT_EQ(renderer.graph().render_cache.size(), render_cache_limit + 1);
}

TEST(GraphRender, StereoPannerCentreGivesTheMonoMix) {
    OfflineRenderer renderer(48000);
    renderer.apply(R"([["n",1,"osc"],["o",1,"type","square"],["n",2,"spanner"],["c",1,2],["c",2,0],["st",1,0,0]])");
    const std::vector<float> centre = renderer.render(1);
    // Centre pan gives the mono square wave, 1, on both sides.
    EXPECT_NEAR(centre[0], 1.0f, 1e-6);
    EXPECT_NEAR(centre[1], 1.0f, 1e-6);
    renderer.apply(R"([["p",2,"pan","now",1,0,0]])");
    const std::vector<float> right = renderer.render(1);
    EXPECT_NEAR(right[0], 0.0f, 1e-6);
    EXPECT_NEAR(right[1], 1.0f, 1e-6);  // clamped from 1.414
}

TEST(GraphRender, PannerAtTheListenerIsCentredAtFullGain) {
    OfflineRenderer renderer(48000);
    renderer.register_buffer(mono_buffer(1, 48000, std::vector<float>(512, 0.25f)));
    renderer.apply(R"([["n",1,"buf"],["o",1,"buffer",1],["n",2,"panner"],["c",1,2],["c",2,0],["st",1,0,0]])");
    const std::vector<float> out = renderer.render(1);
    EXPECT_NEAR(out[0], 0.25f, 1e-6);
    EXPECT_NEAR(out[1], 0.25f, 1e-6);
    // Three units to the right at refDistance 1, rolloff 1: gain 1/3, all right.
    renderer.apply(R"([["p",2,"px","now",3,0,0],["n",3,"gain"]])");
    const std::vector<float> moved = renderer.render(1);
    EXPECT_NEAR(moved[0], 0.0f, 1e-6);
    // Fully right, the right channel gets the distance gain 1/3 times sqrt 2: 0.25 / 3 *
    // 1.4142135, about 0.118.
    EXPECT_NEAR(moved[1], 0.25f / 3 * 1.4142135f, 1e-6);
    // A reference distance past the maximum keeps rendering.
    renderer.apply(R"([["o",2,"refDistance",50],["o",2,"maxDistance",2]])");
    for (float s : renderer.render(1)) ASSERT_TRUE(std::isfinite(s));
}

TEST(GraphRender, BiquadFrequencyIsClampedBelowNyquist) {
    // 40000 Hz lies past the 24000 Hz Nyquist frequency; both calls must give the coefficients of
    // 0.49 * 48000 = 23520 Hz.
    const BiquadCoefficients high = biquad_coefficients(FilterType::lowpass, 40000, 1, 0, 48000);
    const BiquadCoefficients limit = biquad_coefficients(FilterType::lowpass, 0.49f * 48000, 1, 0, 48000);
    EXPECT_EQ(high.b0, limit.b0);
    EXPECT_EQ(high.a1, limit.a1);
}

}  // namespace
}  // namespace qz
