// An image's src as the page hands it to QZN.image: a data URL whose
// Base64 payload is decoded into a new entry of the image table, which is
// dropped again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "canvas/canvas_images.h"
#include "canvas/native_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qz::NativeState& native = qz::native_state();
    const auto loaded = qz::load_data_url_image(native, std::string_view(reinterpret_cast<const char*>(data), size));
    if (loaded) qz::drop_image(native, loaded->id);
    return 0;
}
