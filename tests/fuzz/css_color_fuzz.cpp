// CSS colour text, as canvas fill and stroke styles carry it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "canvas/css_color.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)qz::parse_css_color(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
