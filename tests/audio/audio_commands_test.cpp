/*
 * Checks apply_audio_commands and parse_audio_commands against JSON batches of commands. A batch
 * is an array of arrays whose first element names the command: "n" creates a node, "c" and
 * "d"/"dd" connect and disconnect, "st" starts, "o" sets an option, "p" automates a parameter and
 * "L" sets the listener. Each test applies a batch to a fresh AudioGraph and reads the resulting
 * nodes, parameters and listener, or reads the command variants the parser returns.
 */
#include "audio/audio_commands.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

// Sets the rendered frame count so that the graph's current time is `seconds`: 2.0 s at 48000 Hz
// is 96000 frames.
AudioGraph graph_at(double seconds) {
    AudioGraph graph(48000);
    graph.frames_rendered = static_cast<uint64_t>(seconds * 48000);
    return graph;
}

TEST(AudioCommands, StartBeforeNowStartsNow) {
    AudioGraph graph = graph_at(2.0);
    // The start time 0 lies before the current time 2.0, so the node starts at 2.0. Creation is
    // stamped with the current time too.
    apply_audio_commands(graph, R"([["n",5,"osc",{}],["c",5,0],["st",5,0,0]])");
    const AudioNode& node = graph.nodes.at(5);
    EXPECT_EQ(node.kind, NodeKind::osc);
    EXPECT_TRUE(node.started);
    EXPECT_DOUBLE_EQ(node.start_time, 2.0);
    EXPECT_EQ(node.outputs, std::vector<uint32_t>{0});
    EXPECT_DOUBLE_EQ(node.created, 2.0);
}

TEST(AudioCommands, ConnectionsDefaultToTheDestinationAndHoldNoRepeats) {
    AudioGraph graph(48000);
    // ["c",5] with no target connects to node 0, and the repeated ["c",5,7] adds no second entry.
    apply_audio_commands(graph, R"([["n",5,"gain"],["n",7,"gain"],["c",5],["c",5,7],["c",5,7]])");
    EXPECT_EQ(graph.nodes.at(5).outputs, (std::vector<uint32_t>{0, 7}));
    EXPECT_TRUE(graph.nodes.at(7).had_input);
    // "dd" removes only the connection to node 0 and keeps the one to 7.
    apply_audio_commands(graph, R"([["dd",5]])");
    EXPECT_EQ(graph.nodes.at(5).outputs, std::vector<uint32_t>{7});
    // A connect from the missing node 99 changes nothing on node 5, and "d" clears all of its
    // outputs.
    apply_audio_commands(graph, R"([["c",99,7],["d",5]])");
    EXPECT_TRUE(graph.nodes.at(5).outputs.empty());
}

TEST(AudioCommands, ConnectFromAMissingNodeStillMarksTheDestination) {
    AudioGraph graph(48000);
    apply_audio_commands(graph, R"([["n",7,"gain"],["c",99,7]])");
    EXPECT_TRUE(graph.nodes.at(7).had_input);
}

TEST(AudioCommands, KindsAndTheirParameters) {
    AudioGraph graph(48000);
    // Node 6 has an unknown kind and node 7 has no kind at all; the loop below expects both to
    // become gain nodes with gain 1.
    apply_audio_commands(graph, R"([["n",1,"osc"],["n",2,"biquad"],["n",3,"buf"],["n",4,"spanner"],
        ["n",5,"panner"],["n",6,"reverb"],["n",7]])");
    EXPECT_FLOAT_EQ(graph.nodes.at(1).param("frequency")->base_value, 440);
    EXPECT_FLOAT_EQ(graph.nodes.at(2).param("frequency")->base_value, 350);
    EXPECT_FLOAT_EQ(graph.nodes.at(2).param("Q")->base_value, 1);
    EXPECT_FLOAT_EQ(graph.nodes.at(3).param("playbackRate")->base_value, 1);
    EXPECT_EQ(graph.nodes.at(3).param("detune"), nullptr);
    EXPECT_FLOAT_EQ(graph.nodes.at(4).param("pan")->base_value, 0);
    EXPECT_EQ(graph.nodes.at(5).max_distance, 10000);
    for (uint32_t id : {6u, 7u}) {
        EXPECT_EQ(graph.nodes.at(id).kind, NodeKind::gain);
        EXPECT_FLOAT_EQ(graph.nodes.at(id).param("gain")->base_value, 1);
    }
}

struct OptionCase {
    const char* kind;
    const char* key;
    const char* value;
    int mode;
};

class AudioOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(AudioOptions, SetTheMode) {
    const OptionCase& c = GetParam();
    AudioGraph graph(48000);
    // For the first case the batch reads [["n",1,"osc"],["o",1,"type","square"]].
    const std::string batch = std::string(R"([["n",1,")") + c.kind + R"("],["o",1,")" + c.key + R"(",)" +
                              c.value + "]]";
    apply_audio_commands(graph, batch);
    EXPECT_EQ(graph.nodes.at(1).mode, c.mode) << batch;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioOptions,
    testing::Values(OptionCase{"osc", "type", R"("square")", 1}, OptionCase{"osc", "type", R"("triangle")", 3},
                    OptionCase{"osc", "type", R"("bogus")", 0}, OptionCase{"osc", "type", "2", 0},
                    OptionCase{"biquad", "type", R"("highshelf")", 6}, OptionCase{"biquad", "type", R"("notch")", 3},
                    OptionCase{"biquad", "type", R"("Notch")", 0}, OptionCase{"buf", "loop", "true", 1},
                    OptionCase{"buf", "loop", "1", 0}, OptionCase{"gain", "type", R"("square")", 0}));

TEST(AudioCommands, PannerOptionsFallBackToTheirDefaults) {
    AudioGraph graph(48000);
    // The string rolloffFactor comes after 3 and still yields 1, the default. The negative
    // maxDistance is kept as given.
    apply_audio_commands(graph, R"([["n",1,"panner"],["o",1,"refDistance",4],["o",1,"maxDistance",-2],
        ["o",1,"rolloffFactor",3],["o",1,"rolloffFactor","x"],["o",1,"buffer",3]])");
    const AudioNode& node = graph.nodes.at(1);
    EXPECT_EQ(node.ref_distance, 4);
    EXPECT_EQ(node.max_distance, -2);
    EXPECT_EQ(node.rolloff_factor, 1);
    EXPECT_EQ(node.buffer_id, 0u);
}

TEST(AudioCommands, AutomationOps) {
    AudioGraph graph = graph_at(1.5);
    apply_audio_commands(graph, R"([["n",1,"gain"],
        ["p",1,"gain","set",0.5,1.0,0],["p",1,"gain","lin",1.0,1.0,0],["p",1,"gain","exp",0.2,3,0],
        ["p",1,"gain","tgt",0,4,0.25],["p",1,"gain","now",0.7,99,0],["p",1,"gain","nope",1,1,1],
        ["p",1,"frequency","set",1,1,0],["p",9,"gain","set",1,1,0]])");
    // The "nope" op, the gain node's missing "frequency" parameter and the missing node 9 add
    // nothing, which leaves five events. They are stored in time order: both events at 1.0 first,
    // then "now", which takes the current time 1.5 instead of its 99, then 3 and 4.
    const std::vector<AutomationEvent>& events = graph.nodes.at(1).param("gain")->events;
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, AutomationEvent::set);
    EXPECT_EQ(events[1].kind, AutomationEvent::linear_ramp);
    EXPECT_EQ(events[2].kind, AutomationEvent::set);  // "now" at 1.5
    EXPECT_DOUBLE_EQ(events[2].time, 1.5);
    EXPECT_EQ(events[3].kind, AutomationEvent::exponential_ramp);
    EXPECT_EQ(events[4].kind, AutomationEvent::target);
    EXPECT_DOUBLE_EQ(events[4].time_constant, 0.25);

    // Cancelling at 1.5 removes the events at 1.5 and later, leaving only the two at 1.0.
    apply_audio_commands(graph, R"([["p",1,"gain","cancel",0,1.5,0]])");
    EXPECT_EQ(graph.nodes.at(1).param("gain")->events.size(), 2u);
}

TEST(AudioCommands, IdsAreClampedToUnsigned32Bits) {
    AudioGraph graph(48000);
    // Ids saturate at both ends and drop their fraction: 2^32 and 1e20 both become 4294967295, so
    // "buf" replaces the first node there; -5 becomes 0 and 7.9 becomes 7.
    apply_audio_commands(graph, R"([["n",4294967296,"osc"],["n",100000000000000000000,"buf"],["n",-5,"osc"],["n",7.9,"spanner"]])");
    EXPECT_EQ(graph.nodes.at(4294967295u).kind, NodeKind::buf);
    EXPECT_EQ(graph.nodes.at(0).kind, NodeKind::osc);  // replaces the destination
    EXPECT_EQ(graph.nodes.at(7).kind, NodeKind::spanner);
}

TEST(AudioCommands, TheParserKeepsOnlyWellFormedCommands) {
    using namespace audio_command;
    const std::vector<AudioCommand> commands = parse_audio_commands(
        R"([["n",3,"biquad",{}],"x",[],[7],["st",3,"soon",0.5],["p",3,"Q","bend",1,2,3],["p",3,"Q","tgt",2,1,"x"],["o",3,"type","notch"]])");
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(std::get<CreateNode>(commands[0]).kind, NodeKind::biquad);
    EXPECT_EQ(std::get<Start>(commands[1]).when, 0.0);
    EXPECT_EQ(std::get<Start>(commands[1]).offset, 0.5);
    EXPECT_EQ(std::get<Automate>(commands[2]).op, AutomationOp::target);
    EXPECT_EQ(std::get<Automate>(commands[2]).time_constant, 0.0);
    EXPECT_EQ(std::get<SetOption>(commands[3]).value.text, "notch");
    // Text that is not complete JSON gives no commands at all.
    EXPECT_TRUE(parse_audio_commands("[1,2").empty());
}

TEST(AudioCommands, BadBatchesAndCommandsAreSkipped) {
    AudioGraph graph(48000);
    apply_audio_commands(graph, "not json");
    apply_audio_commands(graph, R"({"n":1})");
    // Only ["n",2,"gain"] applies. With node 0, which the graph holds from the start, it leaves
    // two nodes.
    apply_audio_commands(graph, R"([5,[],[3,1],["zz",1],["n",2,"gain"]])");
    EXPECT_EQ(graph.nodes.size(), 2u);
    EXPECT_TRUE(graph.nodes.contains(2));
}

TEST(AudioCommands, ListenerTakesNineValues) {
    AudioGraph graph(48000);
    apply_audio_commands(graph, R"([["L",1,2,3,0,0,-1,0,1,"x"]])");
    // The non-numeric ninth value reads as 0.
    EXPECT_EQ(graph.listener, (std::array<float, 9>{1, 2, 3, 0, 0, -1, 0, 1, 0}));
}

TEST(AudioCommands, ALaterCreationDiscardsTheEarlierNode) {
    AudioGraph graph(48000);
    // Recreating id 3 replaces the node whole, so its start and its connection are gone.
    apply_audio_commands(graph, R"([["n",3,"osc"],["st",3,0,0],["c",3,0],["n",3,"gain"]])");
    EXPECT_FALSE(graph.nodes.at(3).started);
    EXPECT_TRUE(graph.nodes.at(3).outputs.empty());
}

}  // namespace
}  // namespace qz
