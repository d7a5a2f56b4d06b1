/*
 * Parses the inspector setting, a port optionally followed by ":wait", from text or from the
 * QZ_INSPECT environment variable, using the default port whenever the port part is malformed.
 */
#include "inspect/inspect_config.h"

#include <charconv>

#include "base/env.h"

namespace qz {
namespace {

uint16_t port_from_text(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return default_inspector_port;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters and values above 65535 are both rejected, so "9230x" and "70000" each
    // give 9229.
    if (ec != std::errc{} || end != text.data() + text.size() || value > 65535) return default_inspector_port;
    return static_cast<uint16_t>(value);
}

}  // namespace

InspectConfig inspect_config_from_text(std::string_view value) {
    const size_t colon = value.find(':');
    if (colon == std::string_view::npos) return {port_from_text(value), false};
    // Only the first colon splits the text, so ":wait" gives {9229, true}.
    return {port_from_text(value.substr(0, colon)), value.substr(colon + 1) == "wait"};
}

std::optional<InspectConfig> inspect_config_from_env() {
    const std::optional<std::string> value = env_value("QZ_INSPECT");
    if (!value) return std::nullopt;
    return inspect_config_from_text(*value);
}

}  // namespace qz
