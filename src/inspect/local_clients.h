#pragma once
// Only local pages may attach: a web page open in a local browser must not
// reach the inspector, neither through a name that resolves to loopback
// (DNS rebinding) nor through a cross-origin WebSocket.

#include <string_view>

namespace qz {

// An absent Host header, an IP literal (IPv6 in brackets) or "localhost" in
// any letter case, each with or without a port.
bool host_header_allowed(std::string_view host);

// An absent Origin, or one that no web page sends: http and https origins
// and the opaque origin "null" of sandboxed frames and local files are
// refused.
bool websocket_origin_allowed(std::string_view origin);

}  // namespace qz
