/*
 * Writes RGBA pixels as a PNG through libpng and formats the line printed after a shot. libpng
 * errors call on_png_error, which stores the message and longjmps back to the setjmp point. There
 * the structs are destroyed and the message is returned as an error. The unique_ptr closes the
 * file on every early return; on success it is flushed and closed explicitly so write errors are
 * reported.
 */
#include "gfx/screenshot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/text.h"

namespace qz {

namespace {

struct FileCloser {
    // The deleter lets the unique_ptr close the file on every early return.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports failures by longjmp; the handler keeps the message.
struct PngFailure {
    std::jmp_buf jump;
    std::string message;
};

void on_png_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    // A null message is stored as "png" so the error is never empty.
    failure->message = message != nullptr ? message : "png";
    std::longjmp(failure->jump, 1);
}

// Warnings are dropped; only errors abort the write.
void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

Result<void> write_png_file(const std::string& path, std::span<const uint8_t> rgba, uint32_t width,
                            uint32_t height) {
    // Rejects an empty image or a buffer shorter than width × height × 4 bytes.
    if (width == 0 || height == 0 || rgba.size() < static_cast<size_t>(width) * height * 4)
        return error("нет пикселей");
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return error(std::strerror(errno));
    // Writes go out in 8 KiB blocks.
    std::vector<char> write_buffer(8192);
    std::setvbuf(file.get(), write_buffer.data(), _IOFBF, write_buffer.size());

    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (png == nullptr) return error("png_create_write_struct");
    png_infop info = png_create_info_struct(png);
    // The row pointers are filled before setjmp, so no local the jump handler uses changes after
    // it.
    std::vector<png_const_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = rgba.data() + static_cast<size_t>(y) * width * 4;
    if (setjmp(failure.jump) != 0) {
        png_destroy_write_struct(&png, &info);
        return error(failure.message);
    }
    // A missing info struct goes through png_error, so it takes the same cleanup path as libpng's
    // own errors.
    if (info == nullptr) png_error(png, "png_create_info_struct");
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // png_write_rows takes non-const row pointers, hence the cast.
    png_write_rows(png, const_cast<png_bytepp>(rows.data()), height);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Flush and close are checked so write errors surface. release() hands the file over so the
    // deleter does not close it a second time.
    if (std::fflush(file.get()) != 0) return error(std::strerror(errno));
    if (std::fclose(file.release()) != 0) return error(std::strerror(errno));
    return {};
}

std::string screenshot_line(const std::string& path, uint32_t width, uint32_t height) {
    // The path goes through one_line_text so the message stays on one line.
    return "снимок: " + one_line_text(path) + " (" + std::to_string(width) + "×" + std::to_string(height) + ")";
}

}  // namespace qz
