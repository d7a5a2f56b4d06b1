/*
 * Converts native-call arguments into numbers, integers, text and truth values by switching on the
 * variant tag. The integer conversions go through to_number and then the saturating helpers, so
 * non-finite and out-of-range numbers still give a defined value.
 */
#include "bridge/bridge_value.h"

#include <cfloat>
#include <cmath>

#include "base/number.h"

namespace qz {

double to_number(const BridgeValue& value) {
    switch (value.index()) {
        case 0: return std::get<double>(value);
        // Text is trimmed and parsed as a decimal; text that does not parse gives 0, as do both
        // lists and undefined.
        case 1: return parse_decimal(trim_white_space(std::get<std::string>(value))).value_or(0.0);
        case 2: return std::get<bool>(value) ? 1.0 : 0.0;
        default: return 0.0;
    }
}

int32_t saturate_i32(double value) {
    // NaN and infinities give 0; other values clamp to the range and truncate toward zero, so -2.7
    // gives -2.
    if (!std::isfinite(value)) return 0;
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(value);
}

uint32_t saturate_u32(double value) {
    // !(value > 0) also catches NaN, so NaN and every negative value give 0.
    if (!std::isfinite(value) || !(value > 0)) return 0;
    if (value >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

int32_t to_i32(const BridgeValue& value) { return saturate_i32(to_number(value)); }
uint32_t to_u32(const BridgeValue& value) { return saturate_u32(to_number(value)); }

uint64_t to_u64(const BridgeValue& value) {
    const double number = to_number(value);
    if (std::isnan(number) || number < 0) return 0;
    // The literal rounds to 2^64 as a double, so this catches exactly the values that do not fit,
    // +infinity included; -infinity was already caught as negative.
    if (number >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<uint64_t>(number);
}

float to_f32(const BridgeValue& value) { return saturate_f32(to_number(value)); }

std::string to_text(const BridgeValue& value) {
    switch (value.index()) {
        case 0: return number_text(std::get<double>(value));
        case 1: return std::get<std::string>(value);
        case 2: return std::get<bool>(value) ? "true" : "false";
        case 5: return "null";
        default: return "[object]";
    }
}

bool truthy(const BridgeValue& value) {
    switch (value.index()) {
        case 0: {
            const double number = std::get<double>(value);
            return number != 0 && !std::isnan(number);
        }
        case 1: return !std::get<std::string>(value).empty();
        case 2: return std::get<bool>(value);
        case 5: return false;
        default: return true;
    }
}

const std::vector<float>* as_float_list(const BridgeValue& value) {
    return std::get_if<std::vector<float>>(&value);
}

const std::vector<uint32_t>* as_u32_list(const BridgeValue& value) {
    return std::get_if<std::vector<uint32_t>>(&value);
}

const BridgeValue& NativeArgs::operator[](size_t index) const {
    // A static sentinel, so a position past those passed still gets a reference that stays valid
    // after the call.
    static const BridgeValue missing = Undefined{};
    return index < values_.size() ? values_[index] : missing;
}

}  // namespace qz
