// Ops that would kill cairo's sticky error state, wrap its fixed-point
// coordinates or take seconds: each is skipped, clipped or bounded, the
// canvas keeps drawing, and no op takes long.

#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "base/json_read.h"
#include "canvas/command_parser.h"
#include "canvas_pixels.h"
#include "support/resident_memory.h"

namespace qz {
namespace {

using test::Rgba;

// Generous: catches an op that takes seconds, not a slow machine. Counted
// in the thread's CPU time, so that waiting for a core on a loaded machine
// does not count (the slowest batch takes 15-60 ms of it).
constexpr double max_batch_cpu_ms = 500;

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The op that took longest (in wall time) and its milliseconds, to name in a failure.
std::string slowest_op(const NativeState& native) {
    std::pair<std::string, double> slowest{"", 0};
    for (const auto& entry : native.command_ms) {
        if (entry.second > slowest.second) slowest = entry;
    }
    return slowest.first + " " + std::to_string(slowest.second) + " ms";
}

struct HostileCase {
    const char* name;
    std::string ops;  // JSON commands before the check op, without brackets
};

class HostileOps : public testing::TestWithParam<HostileCase> {};

// After the hostile ops a reset transform and a small blue fill must still
// draw, and the whole batch must be quick.
TEST_P(HostileOps, AreSkippedOrBoundedAndTheCanvasKeepsDrawing) {
    const HostileCase& c = GetParam();
    NativeState native;
    const std::string batch =
        "[" + c.ops + R"(,["sv"],["tf",1,0,0,1,0,0],["ga",1],["gc","source-over"],["fs","blue"],["fr",0,0,4,4],["rs"]])";
    const double cpu_before = thread_cpu_ms();
    render_canvas(native, 1, 200, 100, batch);
    const double cpu_ms = thread_cpu_ms() - cpu_before;
    EXPECT_EQ(test::pixel_at(native, 1, 1, 1), (Rgba{0, 0, 255, 255})) << c.name;
    EXPECT_LT(cpu_ms, max_batch_cpu_ms) << c.name << ", the slowest op " << slowest_op(native);
}

const HostileCase hostile_cases[] = {
    {"a singular transform", R"(["x",0,0,0,0,0,0],["fs","red"],["fr",0,0,10,10],["s"],["di",1,0,0,1,1,0,0,5,5])"},
    {"a transform that overflows to infinity", R"(["x",3e38,0,0,3e38,0,0],["x",1e10,0,0,1e10,0,0],["r",0,0,1,1],["f","nonzero"],["clip"])"},
    {"a negative dash", R"(["ld",[-5,5]],["m",0,50],["l",200,50],["s"])"},
    {"a zero dash", R"(["ld",[0,0]],["m",0,50],["l",200,50],["s"])"},
    {"a dash of ten million segments", R"(["ld",[0.00001,0.00001]],["m",0,50],["l",200,50],["s"])"},
    {"a zero-size image draw", R"(["di",1,0,0,10,10,0,0,0,0],["di",1,0,0,10,10,0,0,10,0])"},
    {"an image draw of huge scale", R"(["di",1,0,0,1e-30,1e-30,0,0,200,100],["di",1,0,0,200,100,-1e30,-1e30,3e30,3e30])"},
    {"numbers beyond single precision", R"(["fs","red"],["fr",1e300,-1e300,1e300,1e300],["m",1e300,1e300],["l",-1e300,0],["s"])"},
    {"a rectangle far beyond the fixed-point range", R"(["fs","red"],["fr",-1e30,-1e30,2e30,2e30])"},
    {"a huge line width", R"(["lw",1e30],["lj","round"],["m",0,50],["l",200,50],["l",0,51],["s"])"},
    {"a huge arc", R"(["a",100,50,1e30,0,6.2831855,false],["f","nonzero"],["s"],["e",0,0,1e30,1e30,1e30,0,1e30,true],["s"])"},
    {"a huge shadow offset", R"(["sc","red"],["sx",3e38],["sy",-3e38],["sb",3e38],["fr",0,0,50,50])"},
    {"put image data of a huge size with tiny data", R"(["pid","AAAA",0,0,2147483647,2147483647],["pid","AAAA",-2147483648,-2147483648,2147483647,2])"},
    {"a gradient with huge and negative geometry", R"(["fs",{"g":"r","x0":1e30,"y0":0,"r0":-5,"x1":0,"y1":0,"r1":1e30,"stops":[[0,"red"],[1,"blue"]]}],["fr",0,0,200,100],["fs",{"g":"l","x0":-1e30,"y0":0,"x1":1e30,"y1":0,"stops":[[0,"red"],[1,"blue"]]}],["fr",0,0,200,100])"},
    {"unbounded composite ops over huge shapes", R"(["gc","source-in"],["fr",-1e30,-1e30,2e30,2e30],["gc","destination-in"],["a",0,0,1e20,0,3,false],["s"])"},
    {"a clip beyond the 32-bit range", R"(["bp"],["r",-3e9,-3e9,6e9,6e9],["clip"],["fs","red"],["fr",0,0,200,100])"},
    {"a thousand nested clips", []() {
         std::string ops = R"(["fs","red"])";
         for (int i = 0; i < 1000; ++i) ops += R"(,["sv"],["bp"],["r",0,0,200,100],["clip"],["fr",0,0,1,1])";
         return ops;
     }()},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostileOps, testing::ValuesIn(hostile_cases));

TEST(HostileBatches, ALoneSurrogateDoesNotDropTheBatch) {
    NativeState native;
    render_canvas(native, 1, 10, 10, R"([["ftx","a\ud83d",0,0],["ftx","\udc00b\ud83d\ude00",0,0],["fs","red"],["fr",0,0,10,10]])");
    EXPECT_EQ(test::pixel_at(native, 1, 5, 5), (Rgba{255, 0, 0, 255}));
    const CanvasCommandBatch batch = parse_command_batch(R"([["ftx","a\ud83d",0,0],["ftx","\ud83d\ude00",0,0]])");
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(std::get<FillText>(batch[0]).text, "a\xef\xbf\xbd");
    EXPECT_EQ(std::get<FillText>(batch[1]).text, "\xf0\x9f\x98\x80");  // a whole pair stays
}

TEST(HostileBatches, UnbalancedSavesWithClipsKeepMemoryFlat) {
    NativeState native;
    const std::string frame =
        R"([["cr",0,0,640,360],["sv"],["bp"],["a",320,180,150,0,6.2831855,false],["clip"],["fs","red"],["fr",0,0,640,360]])";
    for (int i = 0; i < 50; ++i) render_canvas(native, 1, 640, 360, frame);
    const size_t before = test::resident_bytes();
    for (int i = 0; i < 1000; ++i) render_canvas(native, 1, 640, 360, frame);
    const size_t after = test::resident_bytes();
    // A mask per save would be 230 KB a frame, 230 MB in all.
    EXPECT_LT(after, before + (16u << 20));
    EXPECT_EQ(native.canvas_table.at(1).saved_states.size(), 1050u);
    EXPECT_EQ(test::pixel_at(native, 1, 320, 180), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(test::pixel_at(native, 1, 5, 5), (Rgba{0, 0, 0, 0}));
}

}  // namespace
}  // namespace qz
