// A benchmark run of the real player: it ends by itself after its length
// with one JSON report line and the canvas statistics.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <regex>

#include <nlohmann/json.hpp>

#include "game_files.h"

namespace qz {
namespace {

TEST(Benchmark, EndsAfterItsLengthWithTheReportOfTheFramesTheGameCounted) {
    // The game reads until from QZ_SETTINGS, and the player is given the length 5 as an argument.
    test::PlayerOptions options = test::options_for(test::game("benchmark.js"), {{"QZ_SETTINGS", "{\"until\":5}"}});
    options.args.push_back("5");
    const auto start = std::chrono::steady_clock::now();
    const test::PlayerRun run = test::run_player(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The time is measured around the whole child process, so a run that ended before its length
    // fails here.
    EXPECT_GT(seconds, 5);

    // The game's lines, then the report, the two canvas lines and one line
    // for the game's one canvas.
    std::vector<uint32_t> game_seconds;
    long drawn = -1;
    const std::vector<std::string> lines = test::lines_of(run.out);
    ASSERT_GE(lines.size(), 5u) << run.out;
    // The last four lines are the report, the two canvas lines and the one line for the canvas;
    // the game's lines come before them.
    const size_t report_at = lines.size() - 4;
    const std::string second_prefix = "[игра] second ", drawn_prefix = "[игра] drawn ";
    for (size_t i = 0; i < report_at; ++i) {
        if (lines[i].starts_with(second_prefix)) {
            game_seconds.push_back(std::stoul(lines[i].substr(second_prefix.size())));
        }
        // When several drawn lines appear, the last one before the report wins.
        if (lines[i].starts_with(drawn_prefix)) drawn = std::stol(lines[i].substr(drawn_prefix.size()));
    }
    ASSERT_FALSE(game_seconds.empty()) << run.out;
    ASSERT_GT(drawn, 0) << run.out;
    // The drawn line must come immediately before the report, so the game's final count is the one
    // reported.
    EXPECT_EQ(lines[report_at - 1], "[игра] drawn " + std::to_string(drawn));

    // Keys in order, and every number in its format.
    const std::string& line = lines[report_at];
    // The pattern fixes key order and decimal places, and requires hiddenFrames and objects to be
    // 0.
    const std::regex shape(
        R"(\{"where":"qzrt-gl45","vsync":true,"fpsAvg":\d+\.\d,"fpsLow":\d+,"jsMs":\d+\.\d{3},"gfxMs":\d+\.\d{3},)"
        R"("cpuMs":\d+\.\d{3},"waitMs":\d+\.\d{3},"worstMs":\d+\.\d,"hiddenFrames":0,"uiUploadsPerFrame":\d+\.\d{2},)"
        R"("draws":\d+,"objects":0,"gpu":"[^"]+"\})");
    EXPECT_TRUE(std::regex_match(line, shape)) << line;
    const auto report = nlohmann::json::parse(line);
    const double mean = std::accumulate(game_seconds.begin(), game_seconds.end(), 0.0) / game_seconds.size();
    // fpsAvg is printed with one decimal, so it may lie up to 0.05 from the mean of the game's
    // per-second counts; for example, counts 59, 60 and 61 give a mean of 60.0. The 1e-9 absorbs
    // floating-point error at exactly 0.05.
    EXPECT_NEAR(report["fpsAvg"].get<double>(), mean, 0.05 + 1e-9);
    // fpsLow is the lowest of the game's per-second counts.
    EXPECT_EQ(report["fpsLow"], *std::min_element(game_seconds.begin(), game_seconds.end()));
    // jsMs, gfxMs and cpuMs are each rounded to three decimals, each up to 0.0005 off, so their
    // sum can differ by up to 0.0015.
    EXPECT_NEAR(report["cpuMs"].get<double>(), report["jsMs"].get<double>() + report["gfxMs"].get<double>(), 0.0015);
    EXPECT_GT(report["worstMs"].get<double>(), 0);

    // One canvas batch per frame the game drew.
    const std::string& commands = lines[report_at + 1];
    EXPECT_TRUE(commands.starts_with("по командам (мс всего): [(\"")) << commands;
    EXPECT_NE(commands.find("(\"fr\", "), std::string::npos) << commands;
    const std::string& batches = lines[report_at + 2];
    // The number of batches must equal the game's drawn count, which is one batch per frame drawn.
    EXPECT_TRUE(batches.starts_with("canvas: пачек " + std::to_string(drawn) + ", рисование ")) << batches;
    EXPECT_TRUE(batches.ends_with(" тыс. точек на загрузку")) << batches;
    // The last line names canvas 1 with its size and the same number of batches.
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("холст 1 \\d+×\\d+: \\d+ мс за " + std::to_string(drawn) +
                                                            " пачек \\(\\d+\\.\\d\\d мс на пачку, частично \\d+\\)")))
        << lines.back();
}

}  // namespace
}  // namespace qz
