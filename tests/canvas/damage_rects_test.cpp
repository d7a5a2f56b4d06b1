// Damage rectangles from two batches' fingerprints: which device rectangles
// a partial redraw repaints, and when the whole canvas is redrawn instead.

#include <gtest/gtest.h>

#include <vector>

#include "canvas/damage_rects.h"

namespace qz {
namespace {

// The second field is 1 for an op whose box is known. The unknown-extent case below uses 0.
CommandFingerprint print(uint64_t hash, PixelRect box) { return CommandFingerprint{hash, 1, box}; }

// A batch of `count` fixed ops far from the test boxes, then `extra`.
std::vector<CommandFingerprint> batch(std::vector<CommandFingerprint> extra, size_t count = 3) {
    std::vector<CommandFingerprint> prints;
    // Filler ops, the same in old and new batches, with hashes 100 and up, boxed at (90, 90, 91,
    // 91) away from every test box. They give both batches a common start, so the diff looks only
    // at what follows.
    for (size_t i = 0; i < count; ++i) prints.push_back(print(100 + i, PixelRect{90, 90, 91, 91}));
    prints.insert(prints.end(), extra.begin(), extra.end());
    return prints;
}

TEST(DamageRectangles, ChangedOpsGiveTheirBoxesGrownByTwoAndMerged) {
    struct Case {
        const char* what;
        std::vector<CommandFingerprint> old_prints, new_prints;
        std::vector<PixelRect> rects;
    };
    // Grown by two, a becomes (8, 8, 22, 22). A box at x 40..50 grows to 38..52, which merges with
    // a's box, while one at x 41..51 grows to 39..53 and stays apart.
    const PixelRect a{10, 10, 20, 20};
    const Case cases[] = {
        {"nothing changed", batch({print(1, a)}), batch({print(1, a)}), {}},
        {"a colour changed", batch({print(1, a)}), batch({print(2, a)}), {{8, 8, 22, 22}}},
        {"moved: the new box first", batch({print(1, a)}), batch({print(1, {60, 10, 70, 20})}),
         {{58, 8, 72, 22}, {8, 8, 22, 22}}},
        {"a gap of 20 merges", batch({print(1, a)}), batch({print(1, {40, 10, 50, 20})}), {{8, 8, 52, 22}}},
        {"a gap of 21 does not", batch({print(1, a)}), batch({print(1, {41, 10, 51, 20})}),
         {{39, 8, 53, 22}, {8, 8, 22, 22}}},
        {"cut to the canvas", batch({print(1, {-5, -5, 3, 3})}), batch({print(2, {-5, -5, 3, 3})}), {{0, 0, 5, 5}}},
        {"an empty box damages nothing", batch({print(1, {})}), batch({print(2, {})}), {}},
        {"one op inserted at the front", batch({print(1, a)}),
         [&] {
             // The new op goes before the common filler and a, so the common end covers the whole
             // old batch. Only op 9's box, (60, 60, 64, 64) grown to (58, 58, 66, 66), is damaged.
             std::vector<CommandFingerprint> prints{print(9, {60, 60, 64, 64})};
             for (const CommandFingerprint& p : batch({print(1, a)})) prints.push_back(p);
             return prints;
         }(),
         {{58, 58, 66, 66}}},
        // Ops between the common start and end count as changed, both old
        // and new, so that two sprites drawn in a new order are redrawn.
        {"reordered, one op fewer", {print(1, a), print(2, {14, 10, 24, 20}), print(3, {70, 70, 72, 72})},
         {print(2, {14, 10, 24, 20}), print(1, a)},
         {{8, 8, 26, 22}, {68, 68, 74, 74}}},
    };
    for (const Case& c : cases) {
        // A 100 × 100 canvas, so grown boxes are cut to 0..100 on both axes.
        const Damage damage = damage_rectangles(c.old_prints, c.new_prints, 100, 100);
        EXPECT_FALSE(damage.full_redraw) << c.what;
        EXPECT_EQ(damage.rects, c.rects) << c.what;
        // bounds is present exactly when some rectangle is.
        EXPECT_EQ(damage.bounds.has_value(), !c.rects.empty()) << c.what;
    }
    const Damage moved = damage_rectangles(batch({print(1, a)}), batch({print(1, {60, 10, 70, 20})}), 100, 100);
    // The union of the two moved rectangles: (58, 8, 72, 22) with (8, 8, 22, 22).
    EXPECT_EQ(moved.bounds, (PixelRect{8, 8, 72, 22}));
}

TEST(DamageRectangles, ManyChangesEndAsAtMostEightRectangles) {
    std::vector<CommandFingerprint> old_prints, new_prints;
    for (int i = 0; i < 10; ++i) {
        // Ten 4 × 4 boxes, 40 apart along x and alternating rows. Grown to 8 × 8, their gaps
        // exceed 20, so none merge by distance, yet at most eight rectangles come back.
        const PixelRect box{i * 40, (i % 2) * 40, i * 40 + 4, (i % 2) * 40 + 4};
        old_prints.push_back(print(1, box));
        new_prints.push_back(print(2, box));
    }
    const Damage damage = damage_rectangles(old_prints, new_prints, 400, 100);
    EXPECT_FALSE(damage.full_redraw);
    EXPECT_EQ(damage.rects.size(), 8u);
}

TEST(DamageRectangles, UnknownExtentsHalfTheCanvasAndManyBoxesRedrawEverything) {
    const CommandFingerprint unknown{1, 0, {}};
    // One old op of unknown extent is enough to force a full redraw.
    EXPECT_TRUE(damage_rectangles(batch({unknown}), batch({print(2, {1, 1, 2, 2})}), 100, 100).full_redraw);
    // Grown and cut, (2, 0, 48, 2) covers 50 × 2 of a 100 × 2 canvas: half.
    using Prints = std::vector<CommandFingerprint>;
    EXPECT_TRUE(damage_rectangles(Prints{print(1, {2, 0, 48, 2})}, Prints{print(2, {2, 0, 48, 2})}, 100, 2).full_redraw);
    // One column less: (2, 0, 47, 2) grows and is cut to (0, 0, 49, 2), 98 of 200 pixels, under
    // half.
    const Damage under = damage_rectangles(Prints{print(1, {2, 0, 47, 2})}, Prints{print(2, {2, 0, 47, 2})}, 100, 2);
    EXPECT_FALSE(under.full_redraw);
    EXPECT_EQ(under.rects, (std::vector<PixelRect>{{0, 0, 49, 2}}));
    // A 1 × 1 canvas has no half to spare.
    EXPECT_TRUE(damage_rectangles({}, {}, 1, 1).full_redraw);
    // Past 256 boxes nothing is merged.
    std::vector<CommandFingerprint> old_prints, new_prints;
    // 200 changed ops give 200 old and 200 new boxes, 400 in all. That forces a full redraw though
    // they cover almost nothing of the canvas.
    for (int i = 0; i < 200; ++i) {
        old_prints.push_back(print(1, {i * 50, 0, i * 50 + 1, 1}));
        new_prints.push_back(print(2, {i * 50, 0, i * 50 + 1, 1}));
    }
    EXPECT_TRUE(damage_rectangles(old_prints, new_prints, 10000, 10000).full_redraw);
}

// Ops 1 and 3 match at the start and the end. Only the middle op changed, from (0, 0, 10, 10) to
// (10, 10, 30, 30), so two commands changed.
TEST(DamageRectangles, TheDiagnosticLinesCountMatchesAndChanges) {
    const std::vector<CommandFingerprint> old_prints{print(1, {0, 0, 50, 50}), print(2, {0, 0, 10, 10}),
                                                     print(3, {0, 0, 100, 100})};
    const std::vector<CommandFingerprint> new_prints{print(1, {0, 0, 50, 50}), print(4, {10, 10, 30, 30}),
                                                     print(3, {0, 0, 100, 100})};
    // The line carries the canvas id 7 and the command counts, then the new boxes. Both 9% figures
    // equal 30 × 30 of a 100 × 100 canvas, the union of the two middle boxes before growing.
    EXPECT_EQ(damage_lines(7, old_prints, new_prints, 100, 100),
              "урон холст 7: команд 3 (было 3), совпало в начале 1, в конце 1, середина 9% экрана (без прямоугольника "
              "0); изменилось 2 команд, их рамка 9%\n  новые: [[10, 10, 30, 30]]\n");
}

}  // namespace
}  // namespace qz
