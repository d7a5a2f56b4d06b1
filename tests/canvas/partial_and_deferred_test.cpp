// How the runner draws a batch: partially from damage rectangles, fully, or
// left to the GPU heads-up display as recorded pictures; when a deferred
// canvas is drawn on the CPU again; and the upkeep of the picture cache.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "canvas/canvas_images.h"
#include "canvas/canvas_runner.h"
#include "canvas/hud_recording.h"
#include "canvas/native_state.h"
#include "canvas_pixels.h"

namespace qz {
namespace {

const std::string clear_100 = R"(["cr",0,0,100,100])";

std::string clearing_batch(const std::string& rest) { return "[" + clear_100 + "," + rest + "]"; }

const CanvasStats& stats_of(const NativeState& native, uint32_t id, uint32_t w, uint32_t h) {
    return native.canvas_stats.at(CanvasStatsKey{id, w, h});
}

TEST(PartialRedraw, OnlyTheChangedOpsBoxGrownByTwoIsRedrawn) {
    NativeState native;
    render_canvas(native, 1, 100, 100, clearing_batch(R"(["fs","red"],["fr",10,10,10,10],["fs","blue"],["fr",50,50,10,10])"));
    CanvasEntry& entry = native.canvas_table.at(1);
    entry.dirty = PixelRect{70, 80, 71, 81};  // not yet taken by the renderer
    const uint64_t version = entry.version;
    // Pixels outside any damage rectangle are not touched: a mark there stays.
    entry.pixels.pixels[(5 * 100 + 95) * 4 + pixel_alpha] = 77;
    render_canvas(native, 1, 100, 100, clearing_batch(R"(["fs","red"],["fr",10,10,10,10],["fs","lime"],["fr",50,50,10,10])"));
    const CanvasEntry& after = native.canvas_table.at(1);
    EXPECT_EQ(after.dirty, (PixelRect{46, 46, 71, 81}));  // (46, 46, 64, 64) united with the old one
    EXPECT_GT(after.version, version);
    EXPECT_EQ(test::pixel_at(native, 1, 55, 55), (test::Rgba{0, 255, 0, 255}));
    EXPECT_EQ(test::pixel_at(native, 1, 15, 15), (test::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(test::pixel_at(native, 1, 95, 5)[3], 77);
    EXPECT_EQ(stats_of(native, 1, 100, 100).partial, 1u);
}

TEST(PartialRedraw, AnIdenticalBatchDrawsNothingAndKeepsItsVersion) {
    NativeState native;
    const std::string batch = clearing_batch(R"(["fs","red"],["fr",10,10,10,10])");
    render_canvas(native, 1, 100, 100, batch);
    take_dirty(native.canvas_table.at(1));
    const uint64_t version = native.canvas_table.at(1).version;
    render_canvas(native, 1, 100, 100, batch);
    EXPECT_EQ(native.canvas_table.at(1).version, version);
    EXPECT_FALSE(native.canvas_table.at(1).dirty);
    EXPECT_EQ(stats_of(native, 1, 100, 100).partial, 1u);
    EXPECT_EQ(stats_of(native, 1, 100, 100).batches, 2u);
}

TEST(PartialRedraw, SelfDrawingNewCanvasesAndTheSwitchDrawFully) {
    struct Case {
        const char* what;
        std::string second;
        bool partial_allowed;
    };
    const Case cases[] = {
        {"draws itself", clearing_batch(R"(["fr",1,1,2,2],["di",1,0,0,10,10,50,50,10,10])"), true},
        {"does not begin with a clear", R"([["fr",1,1,2,2]])", true},
        {"partial redraws switched off", clearing_batch(R"(["fr",1,1,3,2])"), false},
    };
    for (const Case& c : cases) {
        NativeState native;
        native.partial_allowed = c.partial_allowed;
        render_canvas(native, 1, 100, 100, clearing_batch(R"(["fr",1,1,2,2])"));
        render_canvas(native, 1, 100, 100, c.second);
        EXPECT_EQ(stats_of(native, 1, 100, 100).partial, 0u) << c.what;
        EXPECT_EQ(native.canvas_table.at(1).dirty, (PixelRect{0, 0, 100, 100})) << c.what;
    }
}

// A batch that begins by filling the whole canvas opaquely draws the same
// pixels whatever the canvas held, as a clearing one does: after another
// such batch only the damage is redrawn. Near misses are drawn whole. Either
// way the pixels are those of a full redraw.
TEST(PartialRedraw, ABatchBeginningWithAnOpaqueFillOfTheCanvasIsRedrawnInPart) {
    const auto moving = [](const std::string& background, int x) {
        return background + R"(,["fs","#f80"],["fr",)" + std::to_string(x) + ",40,20,20]]";
    };
    const std::string black = R"([["fs","#000"],["fr",0,0,100,100])";
    struct Case {
        const char* what;
        std::string first;
        std::string second;
        bool partial;
    };
    const Case cases[] = {
        {"black fill, square moved", moving(black, 10), moving(black, 14), true},
        {"fill under a scale that covers the canvas", moving(R"([["tf",2,0,0,2,0,0],["fs","#000"],["fr",0,0,50,50],["tf",1,0,0,1,0,0])", 10),
         moving(R"([["tf",2,0,0,2,0,0],["fs","#000"],["fr",0,0,50,50],["tf",1,0,0,1,0,0])", 14), true},
        {"copy of an opaque colour", moving(R"([["gc","copy"],["fs","#000"],["fr",0,0,100,100],["gc","source-over"])", 10),
         moving(R"([["gc","copy"],["fs","#000"],["fr",0,0,100,100],["gc","source-over"])", 14), true},
        {"a clear before, a fill now", clearing_batch(R"(["fs","#f80"],["fr",10,40,20,20])"), moving(black, 14), false},
        {"a fill before, a clear now", moving(black, 10), clearing_batch(R"(["fs","#f80"],["fr",14,40,20,20])"), false},
        {"another paint", moving(black, 10), moving(R"([["fs","#010101"],["fr",0,0,100,100])", 14), false},
        {"translucent fill", moving(R"x([["fs","rgba(0,0,0,0.5)"],["fr",0,0,100,100])x", 10),
         moving(R"x([["fs","rgba(0,0,0,0.5)"],["fr",0,0,100,100])x", 14), false},
        {"translucent global alpha", moving(R"([["ga",0.5],["fs","#000"],["fr",0,0,100,100],["ga",1])", 10),
         moving(R"([["ga",0.5],["fs","#000"],["fr",0,0,100,100],["ga",1])", 14), false},
        {"fill a column short", moving(R"([["fs","#000"],["fr",0,0,99,100])", 10), moving(R"([["fs","#000"],["fr",0,0,99,100])", 14),
         false},
        {"fill under a blurred shadow", moving(R"x([["sc","#00f"],["sb",3],["fs","#000"],["fr",0,0,100,100],["sc","rgba(0,0,0,0)"])x", 10),
         moving(R"x([["sc","#00f"],["sb",3],["fs","#000"],["fr",0,0,100,100],["sc","rgba(0,0,0,0)"])x", 14), false},
        {"fill under a scale short of the canvas", moving(R"([["tf",0.5,0,0,0.5,0,0],["fs","#000"],["fr",0,0,100,100],["tf",1,0,0,1,0,0])", 10),
         moving(R"([["tf",0.5,0,0,0.5,0,0],["fs","#000"],["fr",0,0,100,100],["tf",1,0,0,1,0,0])", 14), false},
        {"additive fill", moving(R"([["gc","lighter"],["fs","#000"],["fr",0,0,100,100],["gc","source-over"])", 10),
         moving(R"([["gc","lighter"],["fs","#000"],["fr",0,0,100,100],["gc","source-over"])", 14), false},
    };
    for (const Case& c : cases) {
        NativeState incremental;
        NativeState full;
        full.partial_allowed = false;
        // Something earlier on the canvas, which a translucent fill shows.
        const std::string earlier = clearing_batch(R"(["fs","#0f0"],["fr",0,0,60,60])");
        // The partial redraws of the second batch.
        const auto run = [&](NativeState& native) {
            render_canvas(native, 1, 100, 100, earlier);
            render_canvas(native, 1, 100, 100, c.first);
            take_dirty(native.canvas_table.at(1));
            const uint64_t before = stats_of(native, 1, 100, 100).partial;
            render_canvas(native, 1, 100, 100, c.second);
            return stats_of(native, 1, 100, 100).partial - before;
        };
        EXPECT_EQ(run(incremental), c.partial ? 1u : 0u) << c.what;
        EXPECT_EQ(run(full), 0u) << c.what;
        EXPECT_EQ(incremental.canvas_table.at(1).pixels.pixels, full.canvas_table.at(1).pixels.pixels) << c.what;
        if (c.partial) {
            // Only the squares' boxes, grown by two.
            EXPECT_EQ(incremental.canvas_table.at(1).dirty, (PixelRect{6, 36, 38, 64})) << c.what;
        }
    }
}

// A screen canvas: the renderer marks it as shown before each batch.
void shown_batch(NativeState& native, uint32_t id, const std::string& batch, uint32_t w = 100, uint32_t h = 100) {
    if (auto found = native.canvas_table.find(id); found != native.canvas_table.end()) found->second.layer_age = 3;
    render_canvas(native, id, w, h, batch);
}

const std::string hud_frame = clearing_batch(R"(["fs","red"],["fr",10,10,20,20],["ft","12px sans-serif"],["ftx","Hi",40,40])");

TEST(Deferral, AShownCanvasWithASimpleBatchIsLeftToTheHeadsUpDisplay) {
    NativeState native;
    shown_batch(native, 1, hud_frame);  // a new canvas is not yet shown
    EXPECT_FALSE(native.canvas_table.at(1).hud_ops);
    take_dirty(native.canvas_table.at(1));
    const uint64_t version = native.canvas_table.at(1).version;
    shown_batch(native, 1, hud_frame);
    const CanvasEntry& entry = native.canvas_table.at(1);
    ASSERT_TRUE(entry.hud_ops);
    EXPECT_EQ(entry.hud_ops->size(), 2u);
    EXPECT_TRUE(entry.replay);
    EXPECT_FALSE(entry.dirty);
    EXPECT_EQ(entry.version, version);
    const Picture* square = native.picture_cache.find((*entry.hud_ops)[0].picture_key);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->pixels.width, 20u);
    EXPECT_EQ((*entry.hud_ops)[0].x, 10);

    // Reading it back draws it, and it stays on the CPU from then on.
    const std::vector<uint8_t> pixel = read_canvas_pixels(native, 1, 15, 15, 1, 1);
    EXPECT_EQ(pixel, (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_FALSE(native.canvas_table.at(1).hud_ops);
    EXPECT_GT(native.canvas_table.at(1).version, version);
    shown_batch(native, 1, hud_frame);
    EXPECT_FALSE(native.canvas_table.at(1).hud_ops);
}

TEST(Deferral, ABatchThatCannotBeRecordedFallsBackForAHundredAndTwentyBatches) {
    for (const std::string& batch : {clearing_batch(R"(["fr",0,0,5,5],["pid","AAAA",0,0,1,1])"),
                                     clearing_batch(R"(["fr",0,0,5,5],["cr",0,0,5,5])")}) {
        NativeState native;
        shown_batch(native, 1, hud_frame);
        shown_batch(native, 1, hud_frame);
        ASSERT_TRUE(native.canvas_table.at(1).hud_ops);
        shown_batch(native, 1, batch);
        const CanvasEntry& entry = native.canvas_table.at(1);
        EXPECT_FALSE(entry.hud_ops);
        EXPECT_EQ(entry.hud_cooldown, 120u);
        for (int i = 0; i < 120; ++i) shown_batch(native, 1, hud_frame);
        EXPECT_FALSE(native.canvas_table.at(1).hud_ops);
        shown_batch(native, 1, hud_frame);
        EXPECT_TRUE(native.canvas_table.at(1).hud_ops);
    }
}

TEST(Deferral, NeverWhenSwitchedOffSelfDrawingLargeOrNotShown) {
    struct Case {
        const char* what;
        std::string batch;
        bool gpu_hud_allowed;
        bool shown;
    };
    const Case cases[] = {
        {"switched off", hud_frame, false, true},
        {"not shown", hud_frame, true, false},
        {"draws itself", clearing_batch(R"(["di",1,0,0,10,10,50,50,10,10])"), true, true},
        {"a large op", clearing_batch(R"(["fr",0,0,60,60])"), true, true},
        {"another composite operation", clearing_batch(R"(["gc","xor"],["fr",0,0,6,6])"), true, true},
    };
    for (const Case& c : cases) {
        NativeState native;
        native.gpu_hud_allowed = c.gpu_hud_allowed;
        for (int i = 0; i < 3; ++i) {
            if (c.shown) {
                shown_batch(native, 1, c.batch);
            } else {
                render_canvas(native, 1, 100, 100, c.batch);
            }
        }
        EXPECT_FALSE(native.canvas_table.at(1).hud_ops) << c.what;
    }
}

TEST(Deferral, ACanvasThatADeferredOneDrawsKeepsWhatItDrew) {
    NativeState native;
    render_canvas(native, 2, 10, 10, R"([["fs","lime"],["fr",0,0,10,10]])");
    const std::string draws_source = clearing_batch(R"(["di",2,0,0,10,10,0,0,10,10])");
    shown_batch(native, 1, draws_source);
    shown_batch(native, 1, draws_source);
    ASSERT_TRUE(native.canvas_table.at(1).hud_ops);
    // The source changes: the canvas that drew it is drawn first, with the
    // source as it was, as a browser's drawImage copies.
    render_canvas(native, 2, 10, 10, R"([["fs","blue"],["fr",0,0,10,10]])");
    EXPECT_FALSE(native.canvas_table.at(1).hud_ops);
    EXPECT_EQ(test::pixel_at(native, 1, 5, 5), (test::Rgba{0, 255, 0, 255}));
    // Dropping a source does the same.
    shown_batch(native, 1, draws_source);
    ASSERT_TRUE(native.canvas_table.at(1).hud_ops);
    drop_canvas(native, 2);
    EXPECT_FALSE(native.canvas_table.at(1).hud_ops);
    EXPECT_EQ(test::pixel_at(native, 1, 5, 5), (test::Rgba{0, 0, 255, 255}));
}

// However the deferred batch drew its source (copied, scaled into a
// picture, or not at all), the source changing or coming into being
// afterwards leaves what the batch drew as it was at its drawImage.
TEST(Deferral, ASourceChangedAfterADeferredBatchLeavesWhatItDrew) {
    const std::string lime = R"([["fs","lime"],["fr",0,0,10,10]])";
    const std::string blue = R"([["cr",0,0,10,10],["fs","blue"],["fr",0,0,10,10]])";
    struct Case {
        const char* what;
        const char* source_before;  // nullptr: no such canvas yet
        std::string draw;
        test::Rgba drawn;
    };
    const Case cases[] = {
        {"copied", lime.c_str(), R"(["di",2,0,0,10,10,0,0,10,10])", {0, 255, 0, 255}},
        {"scaled without smoothing", lime.c_str(), R"(["sm",false],["di",2,0,0,10,10,0,0,15,15])", {0, 255, 0, 255}},
        {"scaled from a transparent canvas", "[]", R"(["sm",false],["di",2,0,0,10,10,0,0,15,15])", {0, 0, 0, 0}},
        {"copied from a transparent canvas", "[]", R"(["di",2,0,0,10,10,0,0,10,10])", {0, 0, 0, 0}},
        {"of a canvas not made yet", nullptr, R"(["sm",false],["di",2,0,0,10,10,0,0,15,15])", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        NativeState native;
        if (c.source_before) render_canvas(native, 2, 10, 10, c.source_before);
        const std::string batch = clearing_batch(c.draw);
        shown_batch(native, 1, batch);
        shown_batch(native, 1, batch);
        ASSERT_TRUE(native.canvas_table.at(1).hud_ops) << c.what;
        render_canvas(native, 2, 10, 10, blue);
        // Drawn now (it may already be): the source as the batch found it.
        rebuild_canvas(native, 1);
        EXPECT_EQ(test::pixel_at(native, 1, 5, 5), c.drawn) << c.what;
    }
}

// Pictures are drawn on a transparent canvas as large as the canvas they
// are for. It stays while that canvas is left to the heads-up display at
// that size, and goes once it is not.
TEST(HudRecording, TheScratchCanvasGoesWhenItsCanvasNoLongerNeedsIt) {
    // At 100 × 100 the second fill is off the canvas.
    const auto frame = [](int side) {
        const std::string s = std::to_string(side);
        return "[[\"cr\",0,0," + s + "," + s + R"(],["fs","red"],["fr",10,10,20,20],["fr",10,900,20,20]])";
    };
    struct Case {
        const char* what;
        std::function<void(NativeState&)> then;
        bool kept;
    };
    const Case cases[] = {
        {"deferred again at its size", [&](NativeState& n) { shown_batch(n, 1, frame(1000), 1000, 1000); }, true},
        {"made small, showing only pictures made before",
         [&](NativeState& n) {
             shown_batch(n, 1, frame(100));
             shown_batch(n, 1, frame(100));
             EXPECT_TRUE(n.canvas_table.at(1).hud_ops);
         },
         false},
        {"read back", [](NativeState& n) { read_canvas_pixels(n, 1, 0, 0, 1, 1); }, false},
        {"dropped", [](NativeState& n) { drop_canvas(n, 1); }, false},
        {"off the screen",
         [&](NativeState& n) {
             n.canvas_table.at(1).layer_age = 0;
             render_canvas(n, 1, 1000, 1000, frame(1000));
         },
         false},
        {"drawing what cannot be recorded",
         [&](NativeState& n) { shown_batch(n, 1, clearing_batch(R"(["pid","AAAA",0,0,1,1])"), 1000, 1000); }, false},
    };
    for (const Case& c : cases) {
        NativeState native;
        shown_batch(native, 1, frame(100));
        shown_batch(native, 1, frame(100));
        shown_batch(native, 1, frame(1000), 1000, 1000);  // a new size: drawn on the CPU
        shown_batch(native, 1, frame(1000), 1000, 1000);  // one new picture
        ASSERT_TRUE(native.canvas_table.at(1).hud_ops) << c.what;
        ASSERT_EQ(native.picture_scratch.width, 1000u) << c.what;
        c.then(native);
        EXPECT_EQ(native.picture_scratch.pixels.capacity() > 0, c.kept) << c.what;
    }
}

TEST(HudRecording, PicturesAreMadeOnceAndReused) {
    NativeState native;
    shown_batch(native, 1, hud_frame);
    shown_batch(native, 1, hud_frame);
    const std::vector<HudOp> first = *native.canvas_table.at(1).hud_ops;
    const uint64_t made = native.picture_count;
    EXPECT_EQ(made, 2u);
    shown_batch(native, 1, hud_frame);
    EXPECT_EQ(native.picture_count, made);
    EXPECT_EQ(*native.canvas_table.at(1).hud_ops, first);
    EXPECT_TRUE(native.picture_cache.find(first[0].picture_key)->reused);
    // Moved by a pixel: a new picture.
    shown_batch(native, 1, clearing_batch(R"(["fs","red"],["fr",11,10,20,20],["ft","12px sans-serif"],["ftx","Hi",40,40])"));
    EXPECT_EQ(native.picture_count, made + 1);
}

TEST(HudRecording, EmptyCutAndClippedOps) {
    NativeState native;
    const std::string batch = clearing_batch(
        R"x(["fs","rgba(0,0,0,0)"],["fr",10,10,5,5],)x"
        R"x(["fs",{"g":"l","x0":5,"y0":5,"x1":5,"y1":5,"stops":[[0,"red"]]}],["fr",20,10,5,5],)x"
        R"x(["fs","red"],["fr",90,-10,20,30],)x"
        R"(["sv"],["bp"],["r",0,0,50,50],["clip"],["di",2,0,0,4,4,40,40,4,4],["rs"],["di",2,0,0,4,4,0,0,4,4],)"
        R"(["sm",false],["di",2,0,0,4,4,60,60,8,8])");
    render_canvas(native, 2, 4, 4, R"([["fr",0,0,4,4]])");
    shown_batch(native, 1, batch);
    shown_batch(native, 1, batch);
    const std::vector<HudOp>& ops = *native.canvas_table.at(1).hud_ops;
    // The transparent fills (a colour, a gradient that cannot paint) make
    // no op; the fill half outside is cut to
    // the canvas and placed at its corner there. A drawImage that copies
    // texels is drawn from its source, one that scales from a picture.
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0].x, 90);
    EXPECT_EQ(ops[0].y, 0);
    const Picture* cut = native.picture_cache.find(ops[0].picture_key);
    EXPECT_EQ(cut->pixels.width, 10u);
    EXPECT_EQ(cut->pixels.height, 20u);
    ASSERT_TRUE(ops[1].image);
    EXPECT_TRUE(ops[1].image->has_mask);
    EXPECT_EQ(ops[1].image->quad, (std::array<float, 8>{40, 40, 44, 40, 40, 44, 44, 44}));
    EXPECT_NE(native.picture_cache.find(ops[1].image->mask_key), nullptr);
    ASSERT_TRUE(ops[2].image);
    EXPECT_FALSE(ops[2].image->has_mask);
    EXPECT_EQ(ops[2].image->source_id, 2u);
    EXPECT_FALSE(ops[3].image);
    EXPECT_EQ(native.picture_cache.find(ops[3].picture_key)->pixels.width, 8u);
}

TEST(Diagnostics, DamageDumpAndPictureLinesComeNowAndThen) {
    NativeState native;
    native.damage_lines = true;
    native.dump_lines = true;
    native.picture_lines = true;
    const auto moving = [](int i) { return clearing_batch(R"(["fr",)" + std::to_string(i % 50) + ",10,5,5]"); };
    testing::internal::CaptureStderr();
    for (int i = 0; i < 16; ++i) render_canvas(native, 1, 100, 100, moving(i));
    const std::string drawn = testing::internal::GetCapturedStderr();
    // The damage lines before the 16th batch; the dump line before the first.
    EXPECT_EQ(drawn.find("урон холст 1: команд 2 (было 2), совпало в начале 1, в конце 0"), drawn.rfind("урон холст"));
    EXPECT_NE(drawn.find("  новые: [[13, 8, 22, 17]]\n"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.rfind("canvas 1: полн=true было=false команд=2 частично=false грязь=нет прямоугольников 0 новые=[(", 0),
              0u)
        << drawn;

    testing::internal::CaptureStderr();
    for (int i = 16; i < 60; ++i) shown_batch(native, 1, moving(i));
    const std::string deferred = testing::internal::GetCapturedStderr();
    EXPECT_NE(deferred.find("canvas 1: видеокартой, команд 2, новых картинок 1, всего картинок "), std::string::npos)
        << deferred;
    EXPECT_NE(deferred.find("новая картинка: fr 9×9 в 7,8\n"), std::string::npos) << deferred;
}

TEST(PictureCache, UnusedPicturesGoButThoseOnScreenStay) {
    NativeState native;
    // Canvas 1 stays deferred without new batches; canvas 3 makes one-off
    // pictures and then draws on the CPU.
    shown_batch(native, 1, hud_frame);
    shown_batch(native, 1, hud_frame);
    const uint64_t shown_key = (*native.canvas_table.at(1).hud_ops)[0].picture_key;
    shown_batch(native, 3, clearing_batch(R"(["fr",1,1,5,5])"));
    shown_batch(native, 3, clearing_batch(R"(["fr",1,1,5,5])"));
    ASSERT_TRUE(native.canvas_table.at(3).hud_ops);
    const uint64_t one_off = (*native.canvas_table.at(3).hud_ops)[0].picture_key;
    native.canvas_table.at(3).layer_age = 0;
    // Canvas 3 leaves the screen and keeps drawing on the CPU: no canvas is
    // deferred in these batches, and the cache is still pruned.
    for (int i = 0; i < 900; ++i) render_canvas(native, 3, 100, 100, clearing_batch(R"(["fr",1,1,5,5])"));
    EXPECT_EQ(native.picture_cache.find(one_off), nullptr);
    EXPECT_NE(native.picture_cache.find(shown_key), nullptr);
}

TEST(PictureCache, MovingFillsAndTextsKeepMemoryFlat) {
    NativeState native;
    size_t most_bytes = 0, most_pictures = 0;
    for (int frame = 0; frame < 2000; ++frame) {
        // Twenty still fills, so that the moving ones stay the lesser part
        // and the canvas stays with the heads-up display.
        std::string batch = R"([["cr",0,0,640,360],["ft","14px sans-serif"],["fs","#203040"])";
        for (int i = 0; i < 20; ++i) batch += R"(,["fr",)" + std::to_string(i * 30) + ",340,20,10]";
        for (int i = 0; i < 8; ++i) {
            const std::string x = std::to_string((frame * 3 + i * 70) % 600), y = std::to_string(20 + i * 40 + frame / 200);
            batch += R"(,["fs","#ffcc00"],["fr",)" + x + "," + y + R"(,30,20],["ftx","moving )" + std::to_string(i) +
                     "\"," + x + "," + y + "]";
        }
        shown_batch(native, 1, batch + "]", 640, 360);
        most_bytes = std::max(most_bytes, native.picture_cache.bytes());
        most_pictures = std::max(most_pictures, native.picture_cache.size());
    }
    ASSERT_TRUE(native.canvas_table.at(1).hud_ops);
    EXPECT_LE(most_bytes, 2 * native.picture_budget);
    // Pictures older than 600 batches go, tested every 300: at most 900
    // batches' worth, 16 a batch, and the still ones.
    EXPECT_LE(most_pictures, 900u * 16 + 20);
    EXPECT_LE(native.sprite_cache.size(), SpriteCache::max_entries + 1);
}

TEST(Deferral, ACanvasOfNewPicturesInEveryBatchGoesBackToTheCpu) {
    NativeState native;
    const auto moving = [](int frame) {
        std::string batch = clearing_batch(R"(["fs","red"])");
        batch.pop_back();
        for (int i = 0; i < 12; ++i) batch += R"(,["fr",)" + std::to_string(i * 8 + frame % 3) + ",10,4,4]";
        return batch + "]";
    };
    shown_batch(native, 1, moving(0));
    for (int frame = 1; frame <= 3; ++frame) {
        shown_batch(native, 1, moving(frame));
        EXPECT_TRUE(native.canvas_table.at(1).hud_ops) << frame;
    }
    EXPECT_EQ(native.canvas_table.at(1).hud_cooldown, hud_cooldown_batches);
    shown_batch(native, 1, moving(4));
    EXPECT_FALSE(native.canvas_table.at(1).hud_ops);
}

TEST(PictureCache, ARecordingPastTheBudgetIsDrawnOnTheCpu) {
    NativeState native;
    native.picture_budget = 100'000;
    const auto squares = [](int frame, int count) {
        std::string batch = clearing_batch(R"(["fs","red"])");
        batch.pop_back();
        for (int i = 0; i < count; ++i) {
            batch += R"(,["fr",)" + std::to_string(i % 10 * 6 + frame) + "," + std::to_string(i / 10 * 6 + 10) + ",40,40]";
        }
        return batch + "]";
    };
    shown_batch(native, 1, squares(0, 5));
    shown_batch(native, 1, squares(0, 5));
    ASSERT_TRUE(native.canvas_table.at(1).hud_ops);
    for (int frame = 1; frame < 6; ++frame) {
        // 40 new pictures of 40 × 40 pixels: more than twice the budget.
        shown_batch(native, 1, squares(frame, 40));
        EXPECT_FALSE(native.canvas_table.at(1).hud_ops);
        EXPECT_EQ(test::pixel_at(native, 1, frame + 60, 30), (test::Rgba{255, 0, 0, 255}));
        EXPECT_LE(native.picture_cache.bytes(), native.picture_budget);
    }
}

}  // namespace
}  // namespace qz
