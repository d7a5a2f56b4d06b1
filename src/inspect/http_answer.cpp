/*
 * Turns one parsed HTTP request into an HttpAnswer. The Host check comes first for every request;
 * an upgrade then also needs an allowed Origin, and any other request gets a discovery body or not
 * found.
 */
#include "inspect/http_answer.h"

#include <boost/beast/websocket/rfc6455.hpp>

#include "inspect/discovery.h"
#include "inspect/local_clients.h"

namespace qz {
namespace {

namespace http = boost::beast::http;

// Static constants, so the content_type view in an answer never outlives its text.
constexpr std::string_view json_type = "application/json; charset=UTF-8";
constexpr std::string_view text_type = "text/plain; charset=UTF-8";

std::string_view view_of(boost::beast::string_view text) { return {text.data(), text.size()}; }

}  // namespace

HttpAnswer answer_for_request(const http::request<http::string_body>& request, std::string_view version_body,
                              std::string_view list_body) {
    if (!host_header_allowed(view_of(request[http::field::host]))) {
        return {false, http::status::forbidden, text_type, "only local clients may attach\n"};
    }
    if (boost::beast::websocket::is_upgrade(request)) {
        if (!websocket_origin_allowed(view_of(request[http::field::origin]))) {
            return {false, http::status::forbidden, text_type, "web pages may not attach\n"};
        }
        return {true, http::status::switching_protocols, {}, {}};
    }
    switch (discovery_answer_for(view_of(request.target()))) {
        case DiscoveryAnswer::version:
            // The bodies are copied, so the answer does not depend on the caller's strings.
            return {false, http::status::ok, json_type, std::string(version_body)};
        case DiscoveryAnswer::list:
            return {false, http::status::ok, json_type, std::string(list_body)};
        case DiscoveryAnswer::not_found:
            break;
    }
    // Not found carries no content type and an empty body.
    return {false, http::status::not_found, {}, {}};
}

}  // namespace qz
