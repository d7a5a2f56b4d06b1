#include "base/json_read.h"

#include <string>

namespace qz {
namespace {

// Appends ".0" to every integer literal of 19 digits or more outside strings.
std::string with_long_integers_as_decimals(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    bool in_string = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (in_string) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) {
                out += text[++i];
            } else if (c == '"') {
                in_string = false;
            }
            ++i;
            continue;
        }
        if (c == '"') in_string = true;
        if (c >= '0' && c <= '9') {
            size_t end = i;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
            out.append(text.substr(i, end - i));
            const bool plain = end >= text.size() || (text[end] != '.' && text[end] != 'e' && text[end] != 'E');
            if (end - i >= 19 && plain) out += ".0";
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// The code unit of a "\uXXXX" escape at `at`, or -1 when there is none.
int escaped_unit(std::string_view text, size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    int unit = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Script strings may hold a surrogate without its partner (a text cut in
// the middle of a pair), which JSON writes as a lone escape and simdjson
// refuses; each becomes U+FFFD, as a browser shows it.
std::string with_lone_surrogates_replaced(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const int unit = escaped_unit(text, i);
        if (unit < 0xd800 || unit > 0xdfff) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                out.append(text.substr(i, 2));
                i += 2;
            } else {
                out += text[i++];
            }
            continue;
        }
        const int next = escaped_unit(text, i + 6);
        if (unit <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
            out.append(text.substr(i, 12));
            i += 12;
            continue;
        }
        out += "\\ufffd";
        i += 6;
    }
    return out;
}

}  // namespace

simdjson::error_code parse_script_json(simdjson::dom::parser& parser, std::string_view text,
                                       simdjson::dom::element& document) {
    simdjson::error_code failure = parser.parse(text.data(), text.size(), true).get(document);
    if (failure == simdjson::NUMBER_ERROR) {
        // The document owns copies of its strings, so the rewritten text may go.
        const std::string rewritten = with_long_integers_as_decimals(text);
        failure = parser.parse(rewritten.data(), rewritten.size(), true).get(document);
    }
    if (failure == simdjson::STRING_ERROR) {
        const std::string rewritten = with_lone_surrogates_replaced(text);
        failure = parser.parse(rewritten.data(), rewritten.size(), true).get(document);
        if (failure == simdjson::NUMBER_ERROR) {
            const std::string both = with_long_integers_as_decimals(rewritten);
            failure = parser.parse(both.data(), both.size(), true).get(document);
        }
    }
    return failure;
}

std::optional<simdjson::dom::element_type> json_value_type(std::string_view text) {
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (parse_script_json(parser, text, document) != simdjson::SUCCESS) return std::nullopt;
    return document.type();
}

}  // namespace qz
