#pragma once
// Strict decimal number parsing and the shortest round-trip number text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// The whole text as a 64-bit float: optional sign, digits with an optional
// fraction and exponent, or the words inf, infinity and nan in any letter
// case. No trimming: a blank at either end makes it fail.
std::optional<double> parse_decimal(std::string_view text);

// Removes Unicode white space at both ends.
std::string_view trim_white_space(std::string_view text);

// The pieces between runs of Unicode white space, empty pieces left out.
std::vector<std::string_view> split_at_white_space(std::string_view text);

// Whole numbers below 1e15 in magnitude as integer digits (-0 as 0); any
// other value as the shortest decimal that reads back to the same float, in
// positional notation ("NaN", "inf", "-inf" for the non-finite ones).
std::string number_text(double value);

// The value with exactly `decimals` digits after the point, rounded to the
// nearest ("2.50" for 2.5 with two); not-finite values as number_text does.
std::string fixed_text(double value, int decimals);

}  // namespace qz
