// The real player in bridge mode given host messages each followed by a
// QZRECT, alternating between two sizes, in one write: 500 pairs and 10^5
// pairs. For each: the longest interval between two frame starts while
// they are handled (the game's clock), and how long until the game has
// heard every message; a run that has not heard them all after two minutes
// says how many it had.

#include <chrono>
#include <cstdio>
#include <string>

#include "support/paths.h"
#include "support/player_run.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double give_up_seconds = 120;

// The figures of the game's last "so far" or "done" line.
struct Heard {
    bool done = false;
    long messages = 0;
    double worst_ms = 0;
};

Heard last_report(const std::string& out) {
    Heard heard;
    for (const char* word : {"[игра] so far ", "[игра] done "}) {
        const size_t at = out.rfind(word);
        if (at == std::string::npos) continue;
        long messages = 0;
        double worst = 0;
        if (std::sscanf(out.c_str() + at + std::string(word).size(), "%ld worst %lf", &messages, &worst) == 2 &&
            messages >= heard.messages) {
            heard = {std::string(word).find("done") != std::string::npos, messages, worst};
        }
    }
    return heard;
}

void run_pairs(long pairs) {
    const std::string root = qz::test::source_dir();
    qz::test::PlayerOptions options;
    options.args = {root + "/bench/games/host_messages_count.js", "--lib=" + root + "/lib", "--bridge",
                    "--rect=0,0,320,200"};
    options.env = {{"QZ_SETTINGS", "{\"messages\":" + std::to_string(pairs) + "}"}};
    qz::test::PlayerProcess player(options);
    if (!player.started() || !player.wait_for_output("[игра] ready\n")) {
        std::printf("%ld pairs: the player did not start\n", pairs);
        return;
    }
    std::string lines;
    for (long i = 0; i < pairs; ++i) {
        lines += "{\"n\":" + std::to_string(i) + "}\n";
        lines += i % 2 == 0 ? "QZRECT 0,0,480,300\n" : "QZRECT 0,0,320,200\n";
    }
    const auto start = Clock::now();
    const auto seconds_left = [&] {
        return give_up_seconds - std::chrono::duration<double>(Clock::now() - start).count();
    };
    if (player.send(lines, give_up_seconds)) player.wait_for_output("[игра] done ", seconds_left());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const Heard heard = last_report(player.out());
    if (heard.done) {
        std::printf("%ld message/rect pairs: worst frame %.1f ms, all heard in %.2f s\n", pairs, heard.worst_ms,
                    seconds);
    } else {
        std::printf("%ld message/rect pairs: worst frame %.1f ms, %ld heard in %.0f s (gave up)\n", pairs,
                    heard.worst_ms, heard.messages, seconds);
    }
    player.send("QZEXIT\n", 10);
    player.finish(30);
}

}  // namespace

int main() {
    run_pairs(500);
    run_pairs(100000);
    return 0;
}
