// A game that plays a sine through the real player: captured by SDL's file
// driver, and without any output device.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/paths.h"
#include "support/player_run.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

test::PlayerOptions sine_game(std::map<std::string, std::string> env) {
    test::PlayerOptions options;
    options.args = {test::source_dir() + "/tests/audio_fixtures/sine_game.js", "--lib=" + test::source_dir() + "/lib"};
    options.env = std::move(env);
    options.unset_env = {"SDL_AUDIODRIVER"};
    return options;
}

// The audio natives are always wired: a rate that is not a number is a fault.
bool natives_missing(const test::PlayerRun& run) {
    return run.out.find("audio natives missing") != std::string::npos;
}

TEST(SoundGame, ASineAtHalfGainReachesTheDeviceWithRms0354) {
    const test::TempDir dir;
    const std::string capture = dir.path() + "/sine.f32";
    const test::PlayerRun run =
        test::run_player(sine_game({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", capture}}));
    ASSERT_FALSE(natives_missing(run)) << "QZN.audioRate() answered no number";
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("[игра] time advanced"), std::string::npos) << run.out;

    std::ifstream in(capture, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const size_t frames = bytes.size() / 8;
    const auto* samples = reinterpret_cast<const float*>(bytes.data());
    size_t start = 0;
    while (start < frames && samples[2 * start] == 0) ++start;
    ASSERT_LT(start + 24000, frames) << "captured " << frames << " frames";
    // 220 whole periods of 440 Hz at 48 kHz.
    const size_t count = 24000;
    double sum = 0;
    for (size_t i = start; i < start + count; ++i) sum += double(samples[2 * i]) * samples[2 * i];
    EXPECT_NEAR(std::sqrt(sum / count), 0.5 / std::sqrt(2.0), 0.002);
}

// Mean absolute left sample of each whole second of a capture at 48 kHz.
std::vector<double> levels_per_second(const std::vector<float>& samples) {
    std::vector<double> levels;
    for (size_t start = 0; start + 2 * 48000 <= samples.size(); start += 2 * 48000) {
        double sum = 0;
        for (size_t i = start; i < start + 2 * 48000; i += 2) sum += std::fabs(samples[i]);
        levels.push_back(sum / 48000);
    }
    return levels;
}

// A named pipe as the disk driver's file. Once the pipe is full the audio
// thread waits in its write, so audio time runs only as far as the test
// has read, plus what the pipe and the driver hold.
class CapturePipe {
public:
    explicit CapturePipe(const std::string& path) {
        // Opened for reading first, without waiting, so that the driver's
        // open for writing does not wait either.
        if (mkfifo(path.c_str(), 0600) == 0) fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ~CapturePipe() {
        if (fd_ >= 0) close(fd_);
    }
    CapturePipe(const CapturePipe&) = delete;
    CapturePipe& operator=(const CapturePipe&) = delete;

    bool opened() const { return fd_ >= 0; }

    // Seconds of 48 kHz stereo float sound the audio thread may have
    // rendered past what was read: the pipe's capacity, and 0.1 s for the
    // file's stdio buffer, the device buffer being written and the quantum
    // rendered ahead.
    double unread_seconds() const { return fcntl(fd_, F_GETPIPE_SZ) / 8.0 / 48000 + 0.1; }

    // Reads what the pipe holds, up to `frames` stereo frames read in all;
    // false once the writer has closed it and everything was read.
    bool read_up_to(size_t frames) {
        while (bytes_.size() < frames * 8) {
            char buffer[65536];
            const ssize_t count = read(fd_, buffer, std::min(sizeof buffer, frames * 8 - bytes_.size()));
            if (count > 0) {
                bytes_.insert(bytes_.end(), buffer, buffer + count);
                written_ = true;
            } else {
                // Before the driver opens the pipe it reads as ended too.
                return !(count == 0 && written_);
            }
        }
        return true;
    }

    // Waits up to `ms` for more to read.
    void wait(int ms) const {
        pollfd ready{fd_, POLLIN, 0};
        poll(&ready, 1, ms);
    }

    std::vector<float> samples() const {
        std::vector<float> samples(bytes_.size() / sizeof(float));
        std::memcpy(samples.data(), bytes_.data(), samples.size() * sizeof(float));
        return samples;
    }

private:
    int fd_ = -1;
    bool written_ = false;
    std::vector<char> bytes_;
};

// The latest "sent" time among the whole lines of `out` from `scanned` on.
double latest_sent(const std::string& out, size_t& scanned, double sent) {
    const std::string prefix = "[игра] sent ";
    for (size_t end = out.find('\n', scanned); end != std::string::npos; end = out.find('\n', scanned)) {
        if (out.compare(scanned, prefix.size(), prefix) == 0) sent = std::stod(out.substr(scanned + prefix.size()));
        scanned = end + 1;
    }
    return sent;
}

TEST(SoundGame, ADozenBlipsPerFrameKeepTheirLevelAndAHeldMasterSoundsAfterAPause) {
    const test::TempDir dir;
    const std::string capture = dir.path() + "/blips.f32";
    CapturePipe pipe(capture);
    ASSERT_TRUE(pipe.opened()) << capture;
    test::PlayerOptions options = sine_game({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", capture},
                                             {"SDL_DISKAUDIODELAY", "4"}});  // audio time runs about 4x fast
    options.args[0] = test::source_dir() + "/tests/audio_fixtures/blips_game.js";
    options.args.push_back("--rect=0,0,64,64");
    test::PlayerProcess player(options);
    ASSERT_TRUE(player.started());
    player.close_input();
    // Audio time never passes what the game has sent, however slow its
    // frames or quick the driver: every blip reaches the audio thread
    // before it is due, as in a game whose frames keep up.
    const double unread = pipe.unread_seconds();
    double sent = 0;
    size_t scanned = 0;
    const auto started = std::chrono::steady_clock::now();
    const auto hung = [&] {
        return std::chrono::steady_clock::now() - started > std::chrono::duration<double>(test::hang_seconds);
    };
    while (player.pump(0.005) && !hung()) {
        sent = latest_sent(player.out(), scanned, sent);
        const double readable = std::max(0.0, sent - unread) * 48000;
        pipe.read_up_to(std::isinf(readable) ? SIZE_MAX / 8 : static_cast<size_t>(readable));
    }
    while (!hung() && pipe.read_up_to(SIZE_MAX / 8)) pipe.wait(10);
    const test::PlayerRun run = player.finish(1);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    ASSERT_NE(run.out.find("[игра] rate 48000"), std::string::npos) << run.out;
    const std::string begin_line = "[игра] begin ";
    const size_t logged = run.out.find(begin_line);
    ASSERT_NE(logged, std::string::npos) << run.out;
    const size_t begin = std::stoul(run.out.substr(logged + begin_line.size()));

    const std::vector<double> levels = levels_per_second(pipe.samples());
    ASSERT_GE(levels.size(), begin + 25);
    // 12 blips of 20 ms every 1/60 s: 14.4 sound at once, at 0.01 each.
    for (size_t second = begin; second < begin + 20; ++second) {
        EXPECT_NEAR(levels[second], 0.144, 0.01) << "second " << second - begin;
    }
    for (size_t second = begin + 21; second < begin + 24; ++second) EXPECT_EQ(levels[second], 0.0) << second;
    // The blip 4 s after the last one, through the same master: 960 frames at 0.01.
    EXPECT_NEAR(levels[begin + 24], 0.01 * 960 / 48000, 1e-6);
}

TEST(SoundGame, WithoutAnOutputDeviceStandardErrorHoldsOneLine) {
    // ALSA without a configuration has no device, whatever the machine has.
    const test::PlayerRun run = test::run_player(
        sine_game({{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", "/dev/null"}, {"QZ_SETTINGS", R"({"mode":"silent"})"}}));
    ASSERT_FALSE(natives_missing(run)) << "QZN.audioRate() answered no number";
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "звук: нет устройства вывода\n");
    EXPECT_NE(run.out.find("[игра] rate 48000"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[игра] time still"), std::string::npos) << run.out;
}

TEST(SoundGame, SwitchedOffAudioPrintsNothing) {
    const test::PlayerRun run =
        test::run_player(sine_game({{"QZ_NOAUDIO", ""}, {"QZ_SETTINGS", R"({"mode":"silent"})"}}));
    ASSERT_FALSE(natives_missing(run)) << "QZN.audioRate() answered no number";
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("[игра] rate 48000"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace qz
