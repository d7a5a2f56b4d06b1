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

}  // namespace

simdjson::error_code parse_script_json(simdjson::dom::parser& parser, std::string_view text,
                                       simdjson::dom::element& document) {
    simdjson::error_code failure = parser.parse(text.data(), text.size(), true).get(document);
    if (failure == simdjson::NUMBER_ERROR) {
        // The document owns copies of its strings, so the rewritten text may go.
        const std::string rewritten = with_long_integers_as_decimals(text);
        failure = parser.parse(rewritten.data(), rewritten.size(), true).get(document);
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
