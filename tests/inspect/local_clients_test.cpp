/*
 * Checks which Host headers and WebSocket Origin headers the inspector accepts from local clients.
 */
#include <gtest/gtest.h>

#include "inspect/local_clients.h"

namespace qz {
namespace {

// Loopback addresses, case-insensitive "localhost" and bracketed "::1" pass, optionally with a
// decimal port, and so do an empty host and a bare IPv4 address such as 10.1.2.3. Any other name,
// a trailing dot, the short form 127.1, an empty or non-digit port, a second colon, a broken
// bracket or an unbracketed IPv6 address is refused.
TEST(LocalClients, OnlyLoopbackNamesAndAddressesMayBeTheHost) {
    struct Case {
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"", true},
        {"127.0.0.1", true},
        {"127.0.0.1:9229", true},
        {"localhost", true},
        {"LocalHost:9229", true},
        {"[::1]", true},
        {"[::1]:9229", true},
        {"10.1.2.3:80", true},
        // A name that resolves to loopback through a foreign DNS server.
        {"evil.example", false},
        {"evil.example:9229", false},
        {"localhost.evil.example", false},
        {"localhost.", false},
        {"127.0.0.1.nip.io:9229", false},
        {"127.1:9229", false},
        {"localhost:", false},
        {"localhost:92x9", false},
        {"localhost:9229:1", false},
        {"[::1", false},
        {"[::1]x", false},
        {"[evil.example]:9229", false},
        {"::1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(host_header_allowed(c.host), c.allowed) << c.host;
}

// An empty origin and the two DevTools schemes are allowed. Any http or https origin is refused,
// even localhost with an upper-case scheme, and so is "null" in any case.
TEST(LocalClients, WebPagesMayNotOpenTheWebSocket) {
    struct Case {
        const char* origin;
        bool allowed;
    };
    const Case cases[] = {
        {"", true},
        {"devtools://devtools", true},
        {"chrome-devtools://devtools", true},
        {"http://evil.example", false},
        {"https://evil.example", false},
        {"HTTP://localhost:8080", false},
        {"null", false},
        {"Null", false},
    };
    for (const Case& c : cases) EXPECT_EQ(websocket_origin_allowed(c.origin), c.allowed) << c.origin;
}

}  // namespace
}  // namespace qz
