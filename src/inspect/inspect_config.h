#pragma once
// The inspector's configuration from QZ_INSPECT: "PORT" or "PORT:wait".

#include <cstdint>
#include <optional>
#include <string_view>

namespace qz {

inline constexpr uint16_t default_inspector_port = 9229;

struct InspectConfig {
    uint16_t port = default_inspector_port;
    bool wait = false;
};

// The text before the first ':' is the port (an optional '+', then decimal
// digits up to 65535; anything else gives 9229); the wait flag is set only
// when the text after it is exactly "wait".
InspectConfig inspect_config_from_text(std::string_view value);

// Nothing when QZ_INSPECT is not set.
std::optional<InspectConfig> inspect_config_from_env();

}  // namespace qz
