// An HTTP request to the inspector server, read with the server's limits in
// pieces as a socket may deliver it, then answered.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/parser.hpp>

#include "inspect/http_answer.h"

namespace http = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(qz::request_header_limit);
    parser.body_limit(qz::request_body_limit);
    parser.eager(true);
    // The first byte picks the piece size, so the fuzzer also tries requests
    // split across reads.
    const size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    size_t at = size > 0 ? 1 : 0;
    boost::beast::error_code ec;
    std::string pending;
    while (at < size && !parser.is_done()) {
        const size_t n = std::min(piece, size - at);
        pending.append(reinterpret_cast<const char*>(data + at), n);
        at += n;
        const size_t used = parser.put(boost::asio::buffer(pending), ec);
        if (ec == http::error::need_more) ec = {};
        if (ec) return 0;
        pending.erase(0, used);
    }
    if (parser.is_done()) (void)qz::answer_for_request(parser.get(), "{}", "[]");
    return 0;
}
