// Decimal number text, and the number text written back: a parsed finite
// number must read back from its own text as the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <string_view>

#include "base/number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)qz::trim_white_space(text);
    const std::optional<double> value = qz::parse_decimal(text);
    if (value && std::isfinite(*value)) {
        const std::optional<double> again = qz::parse_decimal(qz::number_text(*value));
        if (!again || (*again != *value && !(*value == 0 && *again == 0))) std::abort();
    }
    return 0;
}
