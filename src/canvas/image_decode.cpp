/*
 * Turns PNG, JPEG or WebP bytes into a premultiplied canvas bitmap. decode_image picks the decoder
 * from the file's leading signature. Each decoder checks the claimed size with size_allowed before
 * allocating any pixels, decodes to straight-alpha 8-bit RGBA, and hands the rows to
 * premultiplied_from_rgba. libpng and libjpeg report failures from inside their calls by a longjmp
 * back to a setjmp in the decoding function, which frees the library structures and returns false,
 * so a broken file yields no image.
 */
#include "canvas/image_decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

namespace qz {
namespace {

// Zero width or height is refused. For example, 8192×8192 needs 256 MiB and passes the 512 MiB
// limit, while 16384×16384 needs 1 GiB and is refused.
bool size_allowed(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width * height * 4 <= max_decoded_image_bytes;
}

bool starts_with(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

struct PngInput {
    std::span<const uint8_t> bytes;
    size_t offset = 0;
};

// libpng's read callback copies the next `length` bytes of the span and advances the offset.
// offset is advanced only after this check, so it never passes size and the subtraction cannot
// wrap. A request past the end becomes png_error, which reaches on_png_error's jump, so a cut file
// fails instead of being read beyond the span.
void read_png_bytes(png_structp png, png_bytep out, png_size_t length) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (length > input->bytes.size() - input->offset) png_error(png, "cut short");
    std::memcpy(out, input->bytes.data() + input->offset, length);
    input->offset += length;
}

// libpng reports failures by a jump back to the decoder; messages are not
// printed.
void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are ignored and decoding goes on.
void on_png_warning(png_structp, png_const_charp) {}

// Every object with a destructor lives outside the function that sets the
// jump point, so a jump skips none. 8-bit RGBA whatever the file holds:
// palettes and grey expanded, 16-bit channels cut to their high byte, an
// alpha channel added where there is none.
bool decode_png_into(std::span<const uint8_t> bytes, std::vector<uint8_t>& rgba, std::vector<png_bytep>& rows,
                     uint32_t& width, uint32_t& height) {
    PngInput input{bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // setjmp returns nonzero when on_png_error jumps back. From here on, every libpng failure
    // lands here and frees both structs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &input, read_png_bytes);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    // Checked before any transform or allocation, from the header's own claim.
    if (!size_allowed(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the transforms, each row must be exactly four bytes per pixel. Any other layout is
    // refused so that png_read_image cannot write past the rows laid out below.
    if (png_get_rowbytes(png, info) != size_t{width} * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    rgba.resize(size_t{width} * height * 4);
    rows.resize(height);
    // The row pointers point into rgba, which must not be resized afterwards. Both vectors belong
    // to the caller, so the jump never skips their destructors.
    for (uint32_t y = 0; y < height; ++y) rows[y] = rgba.data() + size_t{y} * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::optional<Pixmap> decode_png(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> rgba;
    std::vector<png_bytep> rows;
    uint32_t width = 0, height = 0;
    if (!decode_png_into(bytes, rgba, rows, width, height)) return std::nullopt;
    return premultiplied_from_rgba(rgba, width, height);
}

// libjpeg's default error handler ends the process; this one jumps back to
// the decoder instead.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// This is reached through info->err, which points at `manager`, the first member of JpegFailure,
// so the cast recovers the jump buffer set in decode_jpeg_into.
[[noreturn]] void on_jpeg_error(j_common_ptr info) {
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    std::longjmp(failure->jump, 1);
}

// Only the printing is replaced. libjpeg's default message handling still counts warnings in
// num_warnings, which the decoder reads after finishing.
void on_jpeg_message(j_common_ptr) {}

// Every object with a destructor lives outside the function that sets the
// jump point, so a jump skips none.
bool decode_jpeg_into(std::span<const uint8_t> bytes, std::vector<uint8_t>& rgba, uint32_t& width,
                      uint32_t& height) {
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = on_jpeg_error;
    failure.manager.output_message = on_jpeg_message;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // libjpeg's working memory is capped at the same limit as the decoded bitmap.
    info.mem->max_memory_to_use = static_cast<long>(max_decoded_image_bytes);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !size_allowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // CMYK and YCCK files are read as raw CMYK and converted below. Every other color space comes
    // out as RGBA with its fourth byte set opaque.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    rgba.resize(size_t{width} * height * 4);
    // One scanline per call, written straight into its row of rgba at output_scanline.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgba.data() + size_t{info.output_scanline} * width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    // A warning means damaged or missing data (a cut file), filled in by
    // guesses: such an image fails like any broken one.
    const long warnings = failure.manager.num_warnings;
    jpeg_destroy_decompress(&info);
    if (warnings > 0) return false;
    if (cmyk) {
        // Adobe's inverted CMYK: each ink value already holds 255 − ink.
        for (size_t i = 0; i < rgba.size(); i += 4) {
            // Each channel is scaled by k/255, then alpha is made opaque. For example, a stored
            // cyan of 255 with a stored K of 128 gives red 255×128/255 = 128.
            const unsigned k = rgba[i + 3];
            rgba[i] = static_cast<uint8_t>(rgba[i] * k / 255);
            rgba[i + 1] = static_cast<uint8_t>(rgba[i + 1] * k / 255);
            rgba[i + 2] = static_cast<uint8_t>(rgba[i + 2] * k / 255);
            rgba[i + 3] = 255;
        }
    }
    return true;
}

std::optional<Pixmap> decode_jpeg(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    if (!decode_jpeg_into(bytes, rgba, width, height)) return std::nullopt;
    return premultiplied_from_rgba(rgba, width, height);
}

std::optional<Pixmap> decode_webp(std::span<const uint8_t> bytes) {
    int width = 0, height = 0;
    // Only the header is read here, for the size checked before allocating.
    if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return std::nullopt;
    if (width <= 0 || height <= 0 || !size_allowed(static_cast<uint64_t>(width), static_cast<uint64_t>(height)))
        return std::nullopt;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Decodes into the buffer allocated above with a stride of width×4. It returns null on any
    // failure.
    if (WebPDecodeRGBAInto(bytes.data(), bytes.size(), rgba.data(), rgba.size(), width * 4) == nullptr)
        return std::nullopt;
    return premultiplied_from_rgba(rgba, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

}  // namespace

// Each color channel is multiplied by alpha/255, rounding down. For example, red 200 at alpha 128
// becomes 25600/255 = 100. The loop stops at the shorter of input and output, so pixels that a
// short rgba does not reach stay zero, which is transparent.
Pixmap premultiplied_from_rgba(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
    Pixmap out{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
    for (size_t i = 0; i + 3 < rgba.size() && i < out.pixels.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        out.pixels[i + pixel_red] = static_cast<uint8_t>(rgba[i] * a / 255);
        out.pixels[i + pixel_green] = static_cast<uint8_t>(rgba[i + 1] * a / 255);
        out.pixels[i + pixel_blue] = static_cast<uint8_t>(rgba[i + 2] * a / 255);
        out.pixels[i + pixel_alpha] = static_cast<uint8_t>(a);
    }
    return out;
}

std::optional<Pixmap> decode_image(std::span<const uint8_t> bytes) {
    // The PNG signature, then a JPEG start-of-image marker, then a RIFF container tagged WEBP.
    // Anything else, including empty input, gives no image.
    if (starts_with(bytes, {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a})) return decode_png(bytes);
    if (starts_with(bytes, {0xff, 0xd8, 0xff})) return decode_jpeg(bytes);
    // The size check keeps the memcmp at offset 8 within the bytes.
    if (bytes.size() >= 12 && starts_with(bytes, {'R', 'I', 'F', 'F'}) && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
        return decode_webp(bytes);
    return std::nullopt;
}

}  // namespace qz
