/*
 * Reads a PNG through libpng's simplified API, converting any format to 8-bit RGBA.
 */
#include "support/png_file.h"

#include <png.h>

namespace qz::test {

std::optional<Image> read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Image result;
    result.width = image.width;
    result.height = image.height;
    // Four bytes per pixel: 800×600 gives 1,920,000 bytes.
    result.rgba.resize(PNG_IMAGE_SIZE(image));
    // Stride 0 asks for packed rows, top row first.
    if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

}  // namespace qz::test
