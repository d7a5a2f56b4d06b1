#pragma once
// Reading the JSON texts that scripts hand over (command streams, the voxel
// world description) with simdjson's DOM parser.

#include <optional>
#include <string_view>

#include <simdjson.h>

namespace qz {

// Parses the text into the parser's document. Script writes whole numbers
// up to 1e21 without an exponent, which simdjson refuses beyond 64 bits;
// such a text is read again with those integers as decimals. A text with a
// lone surrogate escape (half of a pair) is read again with U+FFFD in its
// place.
simdjson::error_code parse_script_json(simdjson::dom::parser& parser, std::string_view text,
                                       simdjson::dom::element& document);

// The type of the one JSON value that the whole text holds (white space
// around it allowed); none when the text is not JSON.
std::optional<simdjson::dom::element_type> json_value_type(std::string_view text);

}  // namespace qz
