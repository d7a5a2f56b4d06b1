// Page painting seen on screen: a page of styled boxes (tests/games/page/
// paint.html) run by the real player, its QZ_SHOT screenshot sampled where
// each rule shows (stacking, opacity, radii, borders, shadows, gradients,
// a game's image, an SVG icon, an ellipsis, a canvas repainted alone in
// its panel, canvases in a panel cleared by size writes), and scripted
// clicks through pointer-events none, past an invisible box and onto a
// word of a span. The menu page over a three.js
// scene (menu.html) is sampled the same way.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game_files.h"
#include "support/player_run.h"
#include "support/png_file.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

struct Sample {
    const char* what;
    uint32_t x, y;
    int r, g, b;
};

test::PlayerOptions page_run(const std::string& page, const std::string& shot) {
    test::PlayerOptions options = test::options_for(test::game("page/" + page), {{"QZ_SHOT", shot}, {"QZ_SHOT_AT", "2.5"}});
    options.args.push_back("--rect=0,0,800,600");
    return options;
}

void expect_samples(const test::Image& image, std::initializer_list<Sample> samples) {
    for (const Sample& s : samples) {
        const uint8_t* p = image.pixel(s.x, s.y);
        const bool near = std::abs(p[0] - s.r) <= 16 && std::abs(p[1] - s.g) <= 16 && std::abs(p[2] - s.b) <= 16;
        EXPECT_TRUE(near) << s.what << " at " << s.x << "," << s.y << ": " << int(p[0]) << "," << int(p[1]) << ","
                          << int(p[2]) << " instead of " << s.r << "," << s.g << "," << s.b;
    }
}

// The share of bright pixels in a rectangle.
double bright_share(const test::Image& image, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    int bright = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) bright += image.pixel(x, y)[0] > 128 ? 1 : 0;
    return double(bright) / double((x1 - x0) * (y1 - y0));
}

TEST(PagePaint, ScreenshotShowsEachPaintRule) {
    test::TempDir dir;
    const std::string shot = dir.path() + "/paint.png";
    test::PlayerOptions options = page_run("paint.html", shot);
    options.env["QZ_PRESS"] = "Click:230:420@1,Click:430:420@1.2,Click:60:510@1.4,Click:10:510@1.6";
    const test::PlayerRun run = test::run_player(options);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string game;
    for (const std::string& line : test::lines_of(run.out))
        if (line.starts_with("[игра] ")) game += line + "\n";
    EXPECT_EQ(game,
              "[игра] click under at 230,420\n"   // through a cover with pointer-events none
              "[игра] click seen at 430,420\n"    // an element of opacity 0 takes no clicks
              "[игра] click word at 60,510\n"     // a word of a span finds the span
              "[игра] click line at 10,510\n");   // the paragraph's own text finds the paragraph
    const auto image = test::read_png(shot);
    ASSERT_TRUE(image) << shot;
    ASSERT_EQ(image->width, 800u);
    expect_samples(*image, {
        {"z-index 2 over z-index 1", 55, 55, 255, 0, 0},
        {"z-index 1 over the unstacked box", 90, 90, 0, 0, 255},
        {"an unstacked box under both", 30, 80, 0, 255, 0},
        {"opacity 0.5 of black over white", 170, 60, 128, 128, 128},
        {"the panel around it", 125, 60, 255, 255, 255},
        {"border radius 50%: the corner stays clear", 244, 14, 0, 0, 0},
        {"border radius 50%: the middle", 290, 60, 255, 255, 0},
        {"the border", 365, 60, 0, 255, 255},
        {"the background inside the border", 410, 60, 255, 0, 255},
        {"a box shadow below its box", 520, 75, 255, 0, 0},
        {"the box over its shadow", 520, 30, 255, 255, 255},
        {"the game's image: red corner", 602, 12, 255, 0, 0},
        {"the game's image: green corner", 678, 12, 0, 255, 0},
        {"the game's image: blue corner", 602, 88, 0, 0, 255},
        {"a linear gradient's start", 12, 150, 255, 0, 0},
        {"a linear gradient's end", 208, 150, 0, 0, 255},
        {"visibility hidden paints nothing", 290, 180, 0, 0, 0},
        {"the SVG icon's circle in currentColor", 632, 162, 0, 200, 0},
        {"the SVG icon's stroke", 604, 162, 255, 128, 0},
        {"the canvas, repainted alone with its latest content", 40, 290, 0, 255, 255},
        {"the panel's padding around it", 15, 290, 40, 40, 40},
        {"the badge over the canvas", 95, 315, 255, 0, 0},
        {"a canvas cleared by a width write that resized it", 265, 265, 0, 0, 128},
        {"a canvas cleared by a height write of its height", 265, 295, 0, 0, 128},
    });
    // The ellipsis ends the title inside its box; nothing is drawn past it.
    EXPECT_GT(bright_share(*image, 470, 135, 510, 155), 0.02);
    EXPECT_EQ(bright_share(*image, 512, 128, 600, 160), 0.0);
}

TEST(PageMenu, ShowsTheMenuOverTheScene) {
    test::TempDir dir;
    const std::string shot = dir.path() + "/menu.png";
    const test::PlayerRun run = test::run_player(page_run("menu.html", shot));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto image = test::read_png(shot);
    ASSERT_TRUE(image) << shot;
    expect_samples(*image, {
        {"the scene's background", 700, 100, 32, 32, 32},
        {"the cube", 60, 300, 0, 255, 0},
        {"the panel", 262, 300, 20, 40, 160},
        {"the Play button", 300, 256, 230, 200, 40},
        {"the Quit button", 300, 316, 200, 40, 40},
    });
    // The panel's shadow darkens the scene just below it.
    EXPECT_LT(image->pixel(400, 380)[0], 28);
}

}  // namespace
}  // namespace qz
