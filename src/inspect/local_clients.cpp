/*
 * Decides whether a request's Host header and a WebSocket Origin header are acceptable to the
 * loopback inspector. Host names are split from an optional port and must be localhost or an IP
 * literal. Origins are refused only when they are web-page origins or "null".
 */
#include "inspect/local_clients.h"

#include <algorithm>
#include <string>

#include <boost/asio/ip/address.hpp>

namespace qz {
namespace {

// Only ASCII A to Z are folded, so non-ASCII bytes must match exactly.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Only the length and the digits are checked, so "99999" passes as a port.
bool is_port(std::string_view text) {
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Brackets mean IPv6, so "[::1]" is parsed as IPv6 while a bare name must parse as IPv4.
bool is_ip_literal(std::string_view host, bool bracketed) {
    boost::system::error_code ec;
    if (bracketed) {
        boost::asio::ip::make_address_v6(std::string(host), ec);
    } else {
        boost::asio::ip::make_address_v4(std::string(host), ec);
    }
    return !ec;
}

}  // namespace

bool host_header_allowed(std::string_view host) {
    // An empty or absent Host header is accepted.
    if (host.empty()) return true;
    std::string_view name = host;
    std::string_view port;
    bool bracketed = false;
    if (host.front() == '[') {
        const size_t close = host.find(']');
        // Anything after the closing bracket must be ":" and a port; "[::1]x" is refused.
        if (close == std::string_view::npos) return false;
        name = host.substr(1, close - 1);
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            if (!is_port(port)) return false;
        }
        bracketed = true;
    } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
        if (!is_port(port)) return false;
    }
    if (bracketed) return is_ip_literal(name, true);
    // Only "localhost", matched in any case, and numeric IPv4 addresses pass; a name such as
    // example.com is refused.
    return equals_ignoring_ascii_case(name, "localhost") || is_ip_literal(name, false);
}

// An empty origin is accepted, and so is any scheme other than http and https; those two, matched
// in any case, and the literal "null" are refused.
bool websocket_origin_allowed(std::string_view origin) {
    if (origin.empty()) return true;
    auto starts_with_nocase = [&](std::string_view prefix) {
        return origin.size() >= prefix.size() && equals_ignoring_ascii_case(origin.substr(0, prefix.size()), prefix);
    };
    return !starts_with_nocase("http://") && !starts_with_nocase("https://") &&
           !equals_ignoring_ascii_case(origin, "null");
}

}  // namespace qz
