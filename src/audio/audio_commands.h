#pragma once
// The command batch that audio.js sends once per frame: a JSON array of
// commands, each an array of an operation name and its arguments. The
// parser turns the text into typed commands (bad ones are dropped there);
// applying them changes the graph on the audio thread, between quanta.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "audio/audio_graph.h"

namespace qz {

namespace audio_command {

struct CreateNode {  // "n"
    uint32_t id = 0;
    NodeKind kind = NodeKind::gain;
};
struct Connect {  // "c"
    uint32_t source = 0;
    uint32_t destination = 0;
};
struct DisconnectAll {  // "d"
    uint32_t id = 0;
};
struct Disconnect {  // "dd"
    uint32_t id = 0;
    uint32_t destination = 0;
};
struct Start {  // "st"
    uint32_t id = 0;
    double when = 0;
    double offset = 0;
};
struct Stop {  // "sp"
    uint32_t id = 0;
    double when = 0;
};
// The value of an option as it came; its meaning depends on the node's kind.
struct OptionValue {
    std::optional<std::string> text;
    std::optional<bool> boolean;
    std::optional<double> number;
};
struct SetOption {  // "o"
    uint32_t id = 0;
    std::string key;
    OptionValue value;
};
enum class AutomationOp { set, linear_ramp, exponential_ramp, target, now, cancel };
struct Automate {  // "p"
    uint32_t id = 0;
    std::string param;
    AutomationOp op = AutomationOp::set;
    float value = 0;
    double time = 0;
    double time_constant = 0;
};
struct SetListener {  // "L"
    std::array<float, 9> values{};
};
struct ReleaseNode {  // "x": the script no longer holds the node
    uint32_t id = 0;
};
struct ReleaseBuffer {  // "xb": the script no longer holds the buffer
    uint32_t id = 0;
};

}  // namespace audio_command

using AudioCommand =
    std::variant<audio_command::CreateNode, audio_command::Connect, audio_command::DisconnectAll,
                 audio_command::Disconnect, audio_command::Start, audio_command::Stop, audio_command::SetOption,
                 audio_command::Automate, audio_command::SetListener, audio_command::ReleaseNode,
                 audio_command::ReleaseBuffer>;

// The commands of a batch in order; a text that is not a JSON array gives
// none, and commands that are not arrays, are empty or name no known
// operation are left out.
std::vector<AudioCommand> parse_audio_commands(std::string_view text);

// Applies one command; `now` is the audio time at which the next quantum
// begins. Commands naming missing nodes do nothing.
void apply_audio_command(AudioGraph& graph, const AudioCommand& command, double now);

// Parses the batch and applies its commands in order.
void apply_audio_commands(AudioGraph& graph, std::string_view text);

}  // namespace qz
