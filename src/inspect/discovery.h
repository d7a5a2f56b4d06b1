#pragma once
// The DevTools discovery answers: which request target gets which answer,
// and the JSON bodies (compact, keys in byte-wise order).

#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

enum class DiscoveryAnswer { version, list, not_found };

// Paths are compared byte for byte as sent: "/json/version..." is the
// version, "/json" or "/json/list..." the list, anything else not found.
DiscoveryAnswer discovery_answer_for(std::string_view target);

std::string discovery_version_body();
std::string discovery_list_body(uint16_t port, std::string_view title);

// QZ_TITLE when it is set, else "Quzelle".
std::string inspector_title();

}  // namespace qz
