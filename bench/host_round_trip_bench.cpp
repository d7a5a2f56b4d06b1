// The real player in bridge mode as a host talks to it: a line whose
// answer the game posts back (QZMSG), one at a time, 300 times at the
// frame rate (median, 90th percentile and worst milliseconds from the
// write to the whole answer); and a game that writes 100,000 log lines and
// 100,000 messages of 1 KB at once (seconds until the host has read them).

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "support/paths.h"
#include "support/player_run.h"

namespace {

using Clock = std::chrono::steady_clock;

qz::test::PlayerOptions echo_game() {
    const std::string root = qz::test::source_dir();
    qz::test::PlayerOptions options;
    options.args = {root + "/bench/games/host_echo.js", "--lib=" + root + "/lib", "--bridge", "--rect=0,0,320,200"};
    return options;
}

void round_trips(int count) {
    qz::test::PlayerProcess player(echo_game());
    if (!player.started() || !player.wait_for_output("[игра] ready\n")) {
        std::printf("round trips: the player did not start\n");
        return;
    }
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const auto start = Clock::now();
        if (!player.send("{\"echo\":" + n + "}\n", 10) ||
            !player.wait_for_output("QZMSG {\"echo\":" + n + "}\n", 10)) {
            std::printf("round trips: no answer to %d\n", i);
            return;
        }
        ms.push_back(qz::bench::ms_since(start));
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%d round trips line -> QZMSG: median %.2f ms, 90%% %.2f ms, worst %.2f ms\n", count,
                qz::bench::median(ms), sorted[sorted.size() * 9 / 10], sorted.back());
    player.send("QZEXIT\n", 10);
    player.finish(30);
}

void flood(int count) {
    qz::test::PlayerProcess player(echo_game());
    if (!player.started() || !player.wait_for_output("[игра] ready\n")) {
        std::printf("flood: the player did not start\n");
        return;
    }
    const auto start = Clock::now();
    player.send("{\"flood\":" + std::to_string(count) + "}\n", 10);
    const std::string done = "[игра] flooded\n";
    size_t searched = 0;
    bool seen = false;
    while (!seen && qz::bench::ms_since(start) < 120000) {
        if (!player.pump(0.005)) break;
        const std::string& out = player.out();
        const size_t from = searched > done.size() ? searched - done.size() : 0;
        seen = out.find(done, from) != std::string::npos;
        searched = out.size();
    }
    const double seconds = qz::bench::ms_since(start) / 1000;
    if (seen) {
        std::printf("%d log lines and %d messages of 1 KB: read in %.2f s (%.1f MB)\n", count, count, seconds,
                    static_cast<double>(player.out().size()) / 1e6);
    } else {
        std::printf("%d log lines and %d messages of 1 KB: not all read in %.0f s\n", count, count, seconds);
    }
    player.send("QZEXIT\n", 10);
    player.finish(30);
}

}  // namespace

int main() {
    round_trips(300);
    flood(100000);
    return 0;
}
