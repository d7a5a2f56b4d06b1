// The 2D canvas cases of cases.js drawn by the player (the page script's
// recorder, then the native raster) against the same cases drawn by
// headless Chromium's software canvas, and those of fade_cases.js against
// its accelerated canvas, whose pixels are committed in reference/
// (make_references.js draws them again). Pixels are compared as
// getImageData gives them: straight-alpha RGBA.
//
// Figures per case, over RGBA in 8-bit steps:
// - mean: the mean absolute difference of all channels of all pixels;
// - differing: the share of pixels with a channel more than 32 steps away
//   from every pixel of the other image's 3 x 3 neighbourhood, so that an
//   edge falling a pixel apart does not count and a wrong area does.
// - step: the largest difference of one channel of one pixel, for cases
//   whose every pixel comes out of 8-bit arithmetic alone (no edge).
// Every case stays within the usual limits, except where the player draws
// differently from Chromium on purpose: each such case says what and why.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>

#include "base/base64.h"
#include "canvas/canvas_images.h"
#include "canvas/native_state.h"
#include "qz_scripts.h"
#include "script/script_runtime.h"
#include "support/file_text.h"
#include "support/paths.h"
#include "support/png_file.h"

namespace qz {
namespace {

using test::file_text;

struct CanvasCase {
    const char* name;
    double max_mean;
    double max_differing_percent;
    const char* differs;  // what the player draws differently, and why; "" when nothing
    int max_step = 255;
};

// The two rasterizers cover anti-aliased edge pixels in slightly different
// shares; a drawing of many edges comes to about one step.
constexpr double usual_mean = 1.5;
constexpr double usual_differing = 1.0;

constexpr CanvasCase canvas_cases[] = {
    {"rects", usual_mean, usual_differing, ""},
    {"rects_fractional", 12.0, 12.0,
     "Rectangles without a shadow are filled without anti-aliasing, so edges at fractions of a pixel are hard "
     "where Chromium blends them."},
    {"paths", usual_mean, usual_differing, ""},
    {"arcs_whole_turns", 2.5, 3.0, "As in strokes, the three circle strokes are anti-aliased by cairo's fast rasterizer."},
    {"strokes", 2.5, 3.0,
     "Strokes are anti-aliased by cairo's fast rasterizer (4 x 4 samples a pixel) for speed, so that a HUD of "
     "many strokes draws in about Chromium's time: edge pixels of curves and round caps differ by a few levels."},
    {"dashes", 3.0, 6.0,
     "As in strokes, with the edges of many short dashes and dots: each differs from Chromium's by a few levels."},
    {"miter_sharp", 8.0, 6.0,
     "The miter limit is always 4 (miterLimit is not sent): the sharp join is cut to a bevel where Chromium, with "
     "its default limit of 10, draws the long miter."},
    {"gradients", usual_mean, usual_differing, ""},
    {"gradients_degenerate", usual_mean, usual_differing, ""},
    {"transforms", 4.0, 5.0,
     "As above, the rotated fillRect has hard edges: rectangles without a shadow are filled without "
     "anti-aliasing under any transform."},
    {"composites", usual_mean, usual_differing, ""},
    {"composite_source_in", 60.0, 40.0,
     "source-in acts only where the shape is; Chromium clears the rest of the canvas."},
    {"clips", usual_mean, usual_differing, ""},
    {"shadow_offset", usual_mean, usual_differing, ""},
    {"shadow_blurred", 12.0, 30.0,
     "A blurred shadow of a fill is the shape again at half the alpha, unblurred, offset by the shadow offsets; "
     "Chromium blurs it."},
    {"images", usual_mean, usual_differing, ""},
    // Translucent drawing repeated over a colour: every pixel as Chromium's
    // accelerated canvas gives it.
    {"fade_fill_rect", usual_mean, usual_differing, "", 0},
    {"fade_fill_path", usual_mean, usual_differing, "", 0},
    {"fade_global_alpha", usual_mean, usual_differing,
     "Chromium's accelerated canvas applies globalAlpha unrounded, in floating point, and some cells come out a "
     "level off (rgb(10, 10, 30) at 0.35 becomes 11, 11, 31); the player rounds it to a byte as it does a colour's "
     "alpha, and keeps the colour.",
     1},
    {"fade_stroke", usual_mean, usual_differing, "", 0},
    {"fade_text", usual_mean, usual_differing, "", 0},
    {"fade_shadow", usual_mean, usual_differing, "", 0},
    {"fade_gradient", usual_mean, usual_differing, "", 0},
    {"fade_radial_gradient", usual_mean, usual_differing, "", 0},
    {"fade_image", usual_mean, usual_differing, "", 0},
};

// Draws every case in one runtime and answers the canvas id of each.
std::map<std::string, uint32_t> draw_cases() {
    static const std::map<std::string, uint32_t> ids = [] {
        const std::string dir = test::source_dir() + "/tests/canvas_compare/";
        const ScriptList scripts = {
            {"prelude.js", std::string(scripts::prelude_js)},
            {"dom.js", std::string(scripts::dom_js)},
            {"cases.js", file_text(dir + "cases.js")},
            {"fade_cases.js", file_text(dir + "fade_cases.js")},
            {"draw.js",
             "const ids = {};"
             "for (const [name, c] of Object.entries(__canvasCases)) {"
             "  const canvas = document.createElement('canvas');"
             "  canvas.width = c.width; canvas.height = c.height;"
             "  c.draw(canvas.getContext('2d'));"
             "  canvas._flush();"
             "  ids[name] = canvas._id;"
             "}"
             "QZN.log('QZCASES ' + JSON.stringify(ids));"},
        };
        testing::internal::CaptureStdout();
        auto runtime = ScriptRuntime::create(scripts, 800, 600, 1.0);
        const std::string out = testing::internal::GetCapturedStdout();
        std::map<std::string, uint32_t> found;
        EXPECT_TRUE(runtime.ok()) << (runtime.ok() ? "" : runtime.error());
        const size_t at = out.find("QZCASES ");
        EXPECT_NE(at, std::string::npos) << out;
        if (at == std::string::npos) return found;
        const size_t end = out.find('\n', at);
        const nlohmann::json listed = nlohmann::json::parse(out.substr(at + 8, end - at - 8));
        for (auto entry = listed.begin(); entry != listed.end(); ++entry) found[entry.key()] = entry->get<uint32_t>();
        return found;
    }();
    return ids;
}

struct Difference {
    double mean = 0;
    double differing_percent = 0;
    int step = 0;
};

bool near_neighbourhood(const uint8_t* p, const test::Image& other, uint32_t x, uint32_t y) {
    for (uint32_t oy = y > 0 ? y - 1 : 0; oy <= std::min(y + 1, other.height - 1); ++oy) {
        for (uint32_t ox = x > 0 ? x - 1 : 0; ox <= std::min(x + 1, other.width - 1); ++ox) {
            const uint8_t* q = other.pixel(ox, oy);
            bool close = true;
            for (int k = 0; k < 4; ++k) close = close && std::abs(int{p[k]} - int{q[k]}) <= 32;
            if (close) return true;
        }
    }
    return false;
}

Difference compare(const test::Image& ours, const test::Image& theirs) {
    Difference d;
    double sum = 0;
    size_t differing = 0;
    for (uint32_t y = 0; y < ours.height; ++y) {
        for (uint32_t x = 0; x < ours.width; ++x) {
            const uint8_t* p = ours.pixel(x, y);
            const uint8_t* q = theirs.pixel(x, y);
            for (int k = 0; k < 4; ++k) {
                sum += std::abs(int{p[k]} - int{q[k]});
                d.step = std::max(d.step, std::abs(int{p[k]} - int{q[k]}));
            }
            if (!near_neighbourhood(p, theirs, x, y) || !near_neighbourhood(q, ours, x, y)) ++differing;
        }
    }
    const double pixels = static_cast<double>(ours.width) * ours.height;
    d.mean = sum / (pixels * 4);
    d.differing_percent = 100.0 * static_cast<double>(differing) / pixels;
    return d;
}

// Chromium's pixels of a case and the player's, as large.
struct Drawn {
    test::Image ours, theirs;
};

std::optional<Drawn> drawn(const std::string& name) {
    const auto ids = draw_cases();
    EXPECT_TRUE(ids.contains(name)) << name;
    const auto reference = test::read_png(test::source_dir() + "/tests/canvas_compare/reference/" + name + ".png");
    EXPECT_TRUE(reference) << name;
    if (!ids.contains(name) || !reference) return std::nullopt;
    test::Image ours;
    ours.width = reference->width;
    ours.height = reference->height;
    ours.rgba = read_canvas_pixels(native_state(), ids.at(name), 0, 0, ours.width, ours.height);
    // QZ_CANVAS_SHOTS=folder keeps the player's pixels there, to look at.
    if (const char* folder = std::getenv("QZ_CANVAS_SHOTS")) {
        if (const auto url = canvas_png_data_url(native_state(), ids.at(name))) {
            const auto bytes = decode_base64(url->substr(url->find(',') + 1));
            std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        }
    }
    return Drawn{std::move(ours), *reference};
}

class CanvasCompare : public testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasCompare, PlayerPixelsMatchChromium) {
    const CanvasCase& c = GetParam();
    const std::optional<Drawn> images = drawn(c.name);
    ASSERT_TRUE(images);
    const Difference d = compare(images->ours, images->theirs);
    std::printf("%-22s mean %5.2f (limit %.1f), differing %5.2f%% (limit %.1f%%), step %3d (limit %d)\n", c.name,
                d.mean, c.max_mean, d.differing_percent, c.max_differing_percent, d.step, c.max_step);
    EXPECT_LE(d.mean, c.max_mean) << c.name << (c.differs[0] ? std::string(": ") + c.differs : "");
    EXPECT_LE(d.differing_percent, c.max_differing_percent) << c.name;
    EXPECT_LE(d.step, c.max_step) << c.name << (c.differs[0] ? std::string(": ") + c.differs : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasCompare, testing::ValuesIn(canvas_cases),
                         [](const testing::TestParamInfo<CanvasCase>& shown) { return std::string(shown.param.name); });

// The dash_ cases of cases.js: one stroke each, of capped dashes of length
// zero (first, in the middle, at a corner, on an arc, at or just before
// the end, on closed paths), of dashes that start where the line ends, and of square
// caps that close their gaps (one pixel either side of the gap's width,
// on outlines under 64 pixels and over). Each dash Chromium draws is
// drawn and no other: the ink and its box are Chromium's, and the pixels
// within their limits.
constexpr CanvasCase dash_cases[] = {
    {"dash_first_zero_w15", usual_mean, usual_differing, ""},
    {"dash_first_zero_w16", usual_mean, usual_differing, ""},
    {"dash_first_zero_w72", usual_mean, usual_differing, ""},
    {"dash_zero_beside_long_line", usual_mean, usual_differing, ""},
    {"dash_middle_zero", usual_mean, usual_differing, ""},
    {"dash_middle_zero_round", usual_mean, usual_differing, ""},
    {"dash_middle_zero_sloped", usual_mean, 3.0,
     "Chromium squares a dash of length zero upright on a sloped line, cairo along the line: the same ink with "
     "other corners."},
    {"dash_middle_zero_arc", usual_mean, 2.0,
     "cairo lays the dashes along its flattening of the arc, chords a little shorter than the arc: the dots drift "
     "a fraction of a pixel from Chromium's towards the end."},
    {"dash_middle_zero_scaled", usual_mean, usual_differing, ""},
    {"dash_middle_zero_long_w15", usual_mean, usual_differing, ""},
    {"dash_middle_zero_long_w16", usual_mean, usual_differing, ""},
    {"dash_zero_at_end", usual_mean, usual_differing, ""},
    {"dash_first_zero_at_end", usual_mean, usual_differing, ""},
    {"dash_first_zero_at_end_round", usual_mean, usual_differing, ""},
    {"dash_starting_at_end", usual_mean, usual_differing, ""},
    {"dash_zero_just_before_end", usual_mean, usual_differing, ""},
    {"dash_zero_at_corner", usual_mean, usual_differing, ""},
    {"dash_closed_first_zero", usual_mean, usual_differing, ""},
    {"dash_closed_middle_zero", usual_mean, usual_differing, ""},
    {"dash_short_fine_sloped", usual_mean, usual_differing, ""},
    {"dash_long_fine_sloped", usual_mean, usual_differing, ""},
};

// The sum of the alpha channel in whole pixels, and the box of the pixels
// with any.
struct Ink {
    double pixels = 0;
    uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
};

Ink ink_of(const test::Image& image) {
    Ink ink;
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint8_t alpha = image.pixel(x, y)[3];
            if (alpha == 0) continue;
            ink.pixels += alpha / 255.0;
            ink = {ink.pixels, std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x + 1), std::max(ink.y1, y + 1)};
        }
    }
    return ink;
}

class CappedDashes : public testing::TestWithParam<CanvasCase> {};

TEST_P(CappedDashes, DrawEachDashChromiumDrawsAndNoOther) {
    const CanvasCase& c = GetParam();
    const std::optional<Drawn> images = drawn(c.name);
    ASSERT_TRUE(images);
    const Ink ours = ink_of(images->ours), theirs = ink_of(images->theirs);
    // A dash is at least 36 pixels of ink here; edges anti-aliased apart
    // come to about 2 % of it.
    EXPECT_NEAR(ours.pixels, theirs.pixels, theirs.pixels * 0.03 + 2) << c.name;
    EXPECT_NEAR(ours.x0, theirs.x0, 1) << c.name;
    EXPECT_NEAR(ours.y0, theirs.y0, 1) << c.name;
    EXPECT_NEAR(ours.x1, theirs.x1, 1) << c.name;
    EXPECT_NEAR(ours.y1, theirs.y1, 1) << c.name;
    const Difference d = compare(images->ours, images->theirs);
    std::printf("%-30s ink %8.1f (Chromium %8.1f), mean %5.2f, differing %5.2f%%\n", c.name, ours.pixels,
                theirs.pixels, d.mean, d.differing_percent);
    EXPECT_LE(d.mean, c.max_mean) << c.name << (c.differs[0] ? std::string(": ") + c.differs : "");
    EXPECT_LE(d.differing_percent, c.max_differing_percent) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CappedDashes, testing::ValuesIn(dash_cases),
                         [](const testing::TestParamInfo<CanvasCase>& shown) { return std::string(shown.param.name); });

}  // namespace
}  // namespace qz
