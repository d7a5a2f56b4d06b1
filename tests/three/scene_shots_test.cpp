// The player's frames of the scenes in scenes.js against the same scenes
// drawn by three.js's WebGL renderer in headless Chromium (SwiftShader),
// whose frames are committed in tests/three/reference (reference_shots.sh
// draws them again). Each case runs the real player on one scene in a
// 320 x 240 window, takes its screenshot and prints the difference.
//
// The figures are taken over the drawn pixels: those where either image
// differs from the background (the reference's top left pixel), so that an
// error on a small object is not thinned out by an empty frame. Over RGB in
// 8-bit steps:
// - mean: the mean absolute difference of all channels;
// - differing: the share of drawn pixels of either image with a channel more
//   than 48 outside the range that channel spans over the other image's
//   3 x 3 neighbourhood. An edge that falls a pixel apart, or mixes its two
//   sides in other shares, does not count; a wrong area does.
// Line scenes count differing pixels by shape instead: a lit pixel of either
// image differs when no lit pixel of the same hue lies in the other's 3 x 3
// neighbourhood, whatever its brightness.
// Every scene must stay within the usual limits below, except where the
// player draws differently from three.js by design: each such scene says
// what differs and why, and has its own limits.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_text.h"
#include "support/paths.h"
#include "support/player_run.h"
#include "support/png_file.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using test::file_text;

constexpr uint32_t shot_width = 320;
constexpr uint32_t shot_height = 240;
constexpr int bad_step = 48;
constexpr int background_step = 2;

// How differing pixels are counted.
enum class Measure { colour, line_shape };

struct SceneShot {
    const char* name;
    Measure measure;
    double max_mean;
    double max_differing_percent;
    const char* differs;  // what the player draws differently from three.js, and why; "" when nothing
};

// The two rasterizers cover different shares of a multisampled edge pixel
// (a quarter of the pixel more or less is common), which over a scene of many
// small objects comes to about 2 steps.
constexpr double usual_mean = 3.0;
constexpr double usual_differing = 1.0;

constexpr SceneShot scene_shots[] = {
    {"basic_materials", Measure::colour, usual_mean, usual_differing, ""},
    {"standard_directional", Measure::colour, 8.0, usual_differing,
     "The scene shader lights standard materials with diffuse light only. three.js adds specular light (broad "
     "highlights even on these rough spheres) and takes its Fresnel share out of the diffuse light."},
    {"standard_glossy", Measure::colour, 20.0, 30.0,
     "Diffuse light only, as above: the highlights of the smooth spheres are missing, and the fully metallic "
     "sphere, which three.js draws by its specular light alone, is black."},
    {"hemisphere", Measure::colour, usual_mean, usual_differing, ""},
    {"point_spot", Measure::colour, usual_mean, usual_differing, ""},
    {"many_lamps", Measure::colour, usual_mean, usual_differing, ""},
    {"lamps_100", Measure::colour, usual_mean, usual_differing, ""},
    {"lamps_200", Measure::colour, usual_mean, usual_differing, ""},
    {"lamps_mixed", Measure::colour, usual_mean, usual_differing, ""},
    {"bloom", Measure::colour, 6.0, usual_differing,
     "The glow is blurred with the earlier bloom kernels (radius 3 to 11 taps with a sigma as large, so cut off "
     "near their middle), which make it squarer than three.js's present smoother kernels; and it is taken from "
     "the tone-mapped frame (tone mapping undone, then redone on the glow alone) where three.js blooms the "
     "linear frame."},
    {"shadows", Measure::colour, usual_mean, usual_differing,
     "Within the usual limits, but the standard materials differ as above: no highlights on the spheres and the "
     "box, and the ground two steps brighter without the Fresnel share."},
    {"fog_linear", Measure::colour, usual_mean, usual_differing, ""},
    {"fog_exp2", Measure::colour, usual_mean, usual_differing, ""},
    {"tone_aces", Measure::colour, usual_mean, usual_differing, ""},
    {"tone_neutral", Measure::colour, usual_mean, usual_differing, ""},
    {"instanced", Measure::colour, usual_mean, usual_differing, ""},
    {"sprites", Measure::colour, usual_mean, usual_differing, ""},
    {"points", Measure::colour, 8.0, usual_differing,
     "Points about 3.5 pixels wide are mostly edge pixels, whose multisampled coverage differs between the "
     "rasterizers (WebGL point sprites, the player's camera-facing quads)."},
    {"lines", Measure::line_shape, 255.0, usual_differing,
     "Lines are drawn as camera-facing quads about 1.5 pixels wide, where WebGL draws them 1 pixel wide, so they "
     "are brighter: brightness is not compared, only where the lines are and their hue."},
    {"transparency", Measure::colour, usual_mean, usual_differing, ""},
    {"canvas_sprites", Measure::colour, usual_mean, usual_differing, ""},
    {"lambert_maps", Measure::colour, usual_mean, usual_differing, ""},
};

struct ShotDifference {
    double drawn_percent = 0;  // of the frame
    double mean = 0;
    double differing_percent = 0;  // of the drawn pixels
};

int channel_step(const test::Image& a, uint32_t x, uint32_t y, const test::Image& b, uint32_t bx, uint32_t by) {
    const uint8_t* p = a.pixel(x, y);
    const uint8_t* q = b.pixel(bx, by);
    int worst = 0;
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int{p[k]} - int{q[k]}));
    return worst;
}

constexpr int lit_level = 40;
constexpr double hue_step = 0.3;

int brightest(const uint8_t* p) { return std::max({int{p[0]}, int{p[1]}, int{p[2]}}); }

// Same hue: the channels relative to the brightest one differ by at most
// hue_step.
bool same_hue(const uint8_t* p, const uint8_t* q) {
    const double bp = brightest(p), bq = brightest(q);
    for (int k = 0; k < 3; ++k)
        if (std::abs(p[k] / bp - q[k] / bq) > hue_step) return false;
    return true;
}

// Colour: each channel of a's pixel lies within bad_step of the range that
// channel spans over b's 3 x 3 neighbourhood, so an edge pixel that mixes the
// two sides matches wherever the edge falls. Line shapes: some lit pixel of
// the neighbourhood has the same hue.
bool matches_neighbourhood(Measure measure, const test::Image& a, uint32_t x, uint32_t y, const test::Image& b) {
    const uint8_t* p = a.pixel(x, y);
    std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
    for (uint32_t by = y > 0 ? y - 1 : 0; by <= std::min(y + 1, b.height - 1); ++by) {
        for (uint32_t bx = x > 0 ? x - 1 : 0; bx <= std::min(x + 1, b.width - 1); ++bx) {
            const uint8_t* q = b.pixel(bx, by);
            if (measure == Measure::line_shape) {
                if (brightest(q) >= lit_level && same_hue(p, q)) return true;
                continue;
            }
            for (size_t k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], int{q[k]});
                high[k] = std::max(high[k], int{q[k]});
            }
        }
    }
    if (measure == Measure::line_shape) return false;
    for (size_t k = 0; k < 3; ++k)
        if (p[k] < low[k] - bad_step || p[k] > high[k] + bad_step) return false;
    return true;
}

// Drawn pixels of `a` that do not match b's neighbourhood (line shapes: lit
// pixels only).
uint64_t unmatched_pixels(Measure measure, const test::Image& a, const test::Image& b, const std::vector<bool>& drawn) {
    uint64_t count = 0;
    for (uint32_t y = 0; y < a.height; ++y) {
        for (uint32_t x = 0; x < a.width; ++x) {
            if (!drawn[size_t{y} * a.width + x]) continue;
            if (measure == Measure::line_shape && brightest(a.pixel(x, y)) < lit_level) continue;
            if (!matches_neighbourhood(measure, a, x, y, b)) ++count;
        }
    }
    return count;
}

// Pixels that show the scene's background in both images match by
// themselves; they are left out, so that a small object's error is not
// thinned out by an empty frame. The background is the reference's top
// left pixel.
std::vector<bool> drawn_pixels(const test::Image& a, const test::Image& b) {
    std::vector<bool> drawn(size_t{a.width} * a.height);
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x)
            drawn[size_t{y} * a.width + x] =
                channel_step(a, x, y, b, 0, 0) > background_step || channel_step(b, x, y, b, 0, 0) > background_step;
    return drawn;
}

ShotDifference shot_difference(Measure measure, const test::Image& frame, const test::Image& reference) {
    ShotDifference difference;
    const std::vector<bool> drawn = drawn_pixels(frame, reference);
    uint64_t sum = 0, count = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (!drawn[i]) continue;
        ++count;
        for (size_t k = 0; k < 3; ++k)
            sum += static_cast<uint64_t>(std::abs(int{frame.rgba[4 * i + k]} - int{reference.rgba[4 * i + k]}));
    }
    const double pixels = double(std::max<uint64_t>(count, 1));
    difference.drawn_percent = 100.0 * double(count) / double(drawn.size());
    difference.mean = double(sum) / (pixels * 3);
    const uint64_t unmatched =
        std::max(unmatched_pixels(measure, frame, reference, drawn), unmatched_pixels(measure, reference, frame, drawn));
    difference.differing_percent = 100.0 * double(unmatched) / pixels;
    return difference;
}

// The player's game for one scene: scenes.js, the scene's name, the runner.
std::string scene_game(const std::string& name) {
    const std::string dir = test::source_dir() + "/tests/three/";
    return file_text(dir + "scenes.js") + "\nglobalThis.__qzScene = '" + name + "';\n" +
           file_text(dir + "scene_runner.js");
}

class SceneShotTest : public testing::TestWithParam<SceneShot> {};

TEST_P(SceneShotTest, PlayerFrameMatchesChromium) {
    const SceneShot& scene = GetParam();
    const std::string root = test::source_dir();
    const std::string bundle = root + "/lib/velmar/three-0.186.1-fx.js";
    ASSERT_TRUE(std::filesystem::exists(bundle)) << bundle << " is missing: run tools/build_three.sh";
    const auto reference = test::read_png(root + "/tests/three/reference/" + scene.name + ".png");
    ASSERT_TRUE(reference) << "no reference frame for " << scene.name << ": run tests/three/reference_shots.sh";
    ASSERT_EQ(reference->width, shot_width);
    ASSERT_EQ(reference->height, shot_height);

    // The player's frames stay in the build folder, to look at beside the
    // references.
    const std::string shots = test::binary_dir() + "/three-shots";
    std::filesystem::create_directories(shots);
    const std::string shot = shots + "/" + scene.name + ".png";
    std::filesystem::remove(shot);
    const test::TempDir dir;
    const std::string game = dir.write(std::string("scene_") + scene.name + ".js", scene_game(scene.name));

    test::PlayerOptions options;
    options.args = {game, "--rect=0,0,320,240", "--lib=" + root + "/lib"};
    options.env["QZ_SHOT"] = shot;
    if (std::getenv("MESA_SHADER_CACHE_DIR") == nullptr)
        options.env["MESA_SHADER_CACHE_DIR"] = test::binary_dir() + "/mesa-cache";
    const test::PlayerRun run = test::run_player(options);
    ASSERT_FALSE(run.timed_out) << run.err;
    const auto frame = test::read_png(shot);
    ASSERT_TRUE(frame) << "no screenshot (exit " << run.exit_code << "): " << run.err;
    ASSERT_EQ(frame->width, shot_width);
    ASSERT_EQ(frame->height, shot_height);

    const ShotDifference difference = shot_difference(scene.measure, *frame, *reference);
    std::printf("%-22s drawn %5.1f%%: mean %5.2f (limit %.1f), differing %5.2f%% (limit %.1f%%)\n", scene.name,
                difference.drawn_percent, difference.mean, scene.max_mean, difference.differing_percent,
                scene.max_differing_percent);
    if (scene.differs[0] != '\0') std::printf("%-22s differs by design: %s\n", "", scene.differs);
    EXPECT_LE(difference.mean, scene.max_mean) << scene.name << ": " << shot;
    EXPECT_LE(difference.differing_percent, scene.max_differing_percent) << scene.name << ": " << shot;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneShotTest, testing::ValuesIn(scene_shots),
                         [](const testing::TestParamInfo<SceneShot>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qz
