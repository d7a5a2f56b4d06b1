/*
 * Maps an HTTP request target to a discovery answer and builds the JSON bodies for the version and
 * list answers.
 */
#include "inspect/discovery.h"

#include <nlohmann/json.hpp>

#include "base/env.h"

namespace qz {

DiscoveryAnswer discovery_answer_for(std::string_view target) {
    // Prefix matches let a query follow the path, as in "/json/version?x"; "/json/" matches
    // neither rule and is not found.
    if (target.starts_with("/json/version")) return DiscoveryAnswer::version;
    if (target == "/json" || target.starts_with("/json/list")) return DiscoveryAnswer::list;
    return DiscoveryAnswer::not_found;
}

// nlohmann::json keeps object keys in a std::map, so they come out in
// byte-wise order.
std::string discovery_version_body() {
    return nlohmann::json{{"Browser", "qzrt/Quzelle"}, {"Protocol-Version", "1.3"}}.dump();
}

std::string discovery_list_body(uint16_t port, std::string_view title) {
    const std::string host = "127.0.0.1:" + std::to_string(port) + "/qzrt";
    nlohmann::json target = {
        {"description", "Quzelle game (qzrt)"},
        {"devtoolsFrontendUrl", "devtools://devtools/bundled/js_app.html?experiments=true&v8only=true&ws=" + host},
        {"id", "qzrt"},
        {"title", std::string(title)},
        {"type", "node"},
        {"url", "qzrt:///game.js"},
        {"webSocketDebuggerUrl", "ws://" + host},
    };
    return nlohmann::json::array({target}).dump();
}

std::string inspector_title() { return env_value("QZ_TITLE").value_or("Quzelle"); }

}  // namespace qz
