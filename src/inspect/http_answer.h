#pragma once
// What the inspector server answers to one HTTP request: a discovery body,
// a refusal, or the go-ahead for a WebSocket upgrade. Free of sockets, so
// that the answer to any request can be checked on its own.

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/status.hpp>

namespace qz {

// Limits of one request as the server reads it.
inline constexpr uint32_t request_header_limit = 16 * 1024;
inline constexpr uint64_t request_body_limit = 16 * 1024;

struct HttpAnswer {
    bool upgrade = false;  // hand the connection to the WebSocket side
    boost::beast::http::status status = boost::beast::http::status::ok;
    std::string_view content_type;
    std::string body;
};

HttpAnswer answer_for_request(const boost::beast::http::request<boost::beast::http::string_body>& request,
                              std::string_view version_body, std::string_view list_body);

}  // namespace qz
