/*
 * Each native reads its arguments from the bridge's converted values, calls the matching canvas
 * function on the shared native state, and turns the result into a bridge value: undefined when
 * there is no result, a number, a list of numbers, bytes, a string, or null. The c2d native also
 * times the batch render and may report the time on standard error.
 */
#include "canvas/canvas_natives.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "base/env.h"
#include "canvas/canvas_images.h"
#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"
#include "canvas/text_measure.h"

namespace qz {

NativeResult canvas_c2d_native(const NativeArgs& args) {
    const uint32_t id = to_u32(args[0]);
    const uint32_t width = to_u32(args[1]);
    const uint32_t height = to_u32(args[2]);
    // When the batch argument already holds a string, it is viewed in place without a copy. Any
    // other value is converted into `converted`, which `batch` then views, so `converted` has to
    // live as long as `batch`.
    const std::string* text = std::get_if<std::string>(&args[3]);
    const std::string converted = text ? std::string() : to_text(args[3]);
    const std::string_view batch = text ? std::string_view(*text) : std::string_view(converted);

    // Only render_canvas is timed; converting the arguments above is not.
    const auto start = std::chrono::steady_clock::now();
    render_canvas(native_state(), id, width, height, batch);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The switch first: which code runs must not depend on the time taken
    // (the fuzz targets' coverage would).
    if (env_set("QZ_CVTIME") && ms > 2.0) {
        std::fprintf(stderr, "холст %" PRIu32 " %" PRIu32 "×%" PRIu32 ": %.1f мс, команд %zu КБ\n", id,
                     width, height, ms, batch.size() / 1024);
    }
    return Undefined{};
}

NativeResult canvas_measure_native(const NativeArgs& args) {
    return static_cast<double>(measure_text(native_state(), to_text(args[0]), to_text(args[1])));
}

NativeResult canvas_drop_native(const NativeArgs& args) {
    drop_canvas(native_state(), to_u32(args[0]));
    return Undefined{};
}

NativeResult canvas_image_native(const NativeArgs& args) {
    const std::optional<LoadedImage> image = load_data_url_image(native_state(), to_text(args[0]));
    if (!image) return Null{};
    // Ids and sizes are 32-bit unsigned, so each one fits a double exactly.
    return std::vector<double>{static_cast<double>(image->id), static_cast<double>(image->width),
                               static_cast<double>(image->height)};
}

NativeResult canvas_drop_image_native(const NativeArgs& args) {
    drop_image(native_state(), to_u32(args[0]));
    return Undefined{};
}

NativeResult canvas_get_native(const NativeArgs& args) {
    return read_canvas_pixels(native_state(), to_u32(args[0]), to_i32(args[1]), to_i32(args[2]), to_u32(args[3]),
                              to_u32(args[4]));
}

NativeResult canvas_png_native(const NativeArgs& args) {
    return canvas_png_data_url(native_state(), to_u32(args[0])).value_or(std::string());
}

}  // namespace qz
