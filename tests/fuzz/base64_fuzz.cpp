// Base64 text, as data URLs, put-image data and sound files carry it: what
// decodes must be canonical, so it encodes back to the very same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto bytes = qz::decode_base64(text);
    if (bytes && qz::encode_base64(*bytes) != text) std::abort();
    return 0;
}
