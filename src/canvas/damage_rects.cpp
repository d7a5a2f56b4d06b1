/*
 * Compares two fingerprint lists of a canvas's ops and turns the ops that differ into damage.
 * Their boxes are grown, clipped to the canvas, merged when close and reduced to at most
 * max_damage_rects. A full redraw is chosen instead when any changed extent is unknown or there
 * are too many boxes; when the rectangles cover half the canvas it is flagged while the rectangles
 * are still kept. damage_rectangles runs changed_boxes, merged and limit_count in that order, and
 * damage_lines writes a two-line log of the same comparison, matching ops by hash only and
 * measuring coverage with coverage_percent.
 */
#include "canvas/damage_rects.h"

#include <algorithm>
#include <unordered_set>

#include "base/number.h"

namespace qz {
namespace {

// Changed boxes are grown by this much, and rectangles this close merge.
constexpr int32_t damage_growth = 2;
constexpr int64_t merge_distance = 16;

// Widened to 64 bits before subtracting and multiplying, so large coordinates cannot overflow a
// 32-bit product.
int64_t area_of(const PixelRect& r) { return (int64_t{r.x1} - r.x0) * (int64_t{r.y1} - r.y0); }

// Inclusive on each axis: x ranges 0..10 and 26..40 are near, since 26 <= 10 + 16.
bool near_each_other(const PixelRect& q, const PixelRect& r) {
    return q.x0 <= int64_t{r.x1} + merge_distance && r.x0 <= int64_t{q.x1} + merge_distance &&
           q.y0 <= int64_t{r.y1} + merge_distance && r.y0 <= int64_t{q.y1} + merge_distance;
}

// A box tag of 0 marks an op with no known extent; the nullopt it becomes forces a full redraw in
// damage_rectangles.
std::optional<PixelRect> box_of(const CommandFingerprint& print) {
    if (print.box_tag == 0) return std::nullopt;
    return print.box;
}

// The boxes of the ops that changed. Batches of equal length are compared
// op by op; otherwise the common start and end are kept and every op in
// between, old and new, counts as changed, so that ops drawn in a new order
// are redrawn in it.
std::vector<std::optional<PixelRect>> changed_boxes(std::span<const CommandFingerprint> old_prints,
                                                    std::span<const CommandFingerprint> new_prints) {
    std::vector<std::optional<PixelRect>> boxes;
    if (old_prints.size() == new_prints.size()) {
        for (size_t i = 0; i < new_prints.size(); ++i) {
            // Both boxes of a changed op are damaged: the new one to draw it and the old one to
            // erase what it drew.
            if (old_prints[i] == new_prints[i]) continue;
            boxes.push_back(box_of(new_prints[i]));
            boxes.push_back(box_of(old_prints[i]));
        }
        return boxes;
    }
    const size_t shorter = std::min(old_prints.size(), new_prints.size());
    size_t prefix = 0;
    while (prefix < shorter && old_prints[prefix] == new_prints[prefix]) ++prefix;
    size_t suffix = 0;
    // The suffix is capped at shorter - prefix so it never overlaps the prefix: with old ops A B C
    // D E and new ops A B X C D E, prefix is 2, suffix is 3, and only X counts as changed.
    while (suffix < shorter - prefix &&
           old_prints[old_prints.size() - 1 - suffix] == new_prints[new_prints.size() - 1 - suffix]) {
        ++suffix;
    }
    for (size_t i = prefix; i < new_prints.size() - suffix; ++i) boxes.push_back(box_of(new_prints[i]));
    for (size_t i = prefix; i < old_prints.size() - suffix; ++i) boxes.push_back(box_of(old_prints[i]));
    return boxes;
}

// Whole passes of merging each rectangle into the first one near it, until
// a pass merges nothing.
std::vector<PixelRect> merged(std::vector<PixelRect> rects) {
    bool merged_any = true;
    // A union can grow to reach rectangles already placed, so passes repeat; each pass that merges
    // lowers the count, so the loop ends.
    while (merged_any) {
        merged_any = false;
        std::vector<PixelRect> next;
        for (const PixelRect& r : rects) {
            // Only the first near rectangle absorbs r; others that the union now reaches wait for
            // the next pass.
            auto into = std::find_if(next.begin(), next.end(), [&](const PixelRect& q) { return near_each_other(q, r); });
            if (into == next.end()) {
                next.push_back(r);
            } else {
                *into = united(*into, r);
                merged_any = true;
            }
        }
        rects = std::move(next);
    }
    return rects;
}

// Joins the pair that wastes the least area until at most the limit is left.
void limit_count(std::vector<PixelRect>& rects) {
    while (rects.size() > max_damage_rects) {
        size_t best_i = 0, best_j = 1;
        // Waste is negative when the pair overlaps, since the overlap is subtracted twice, so
        // overlapping pairs are joined first.
        int64_t best_waste = INT64_MAX;
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const int64_t waste = area_of(united(rects[i], rects[j])) - area_of(rects[i]) - area_of(rects[j]);
                if (waste < best_waste) {
                    best_waste = waste;
                    best_i = i;
                    best_j = j;
                }
            }
        }
        // best_i is always below best_j, so erasing best_j leaves best_i in place.
        rects[best_i] = united(rects[best_i], rects[best_j]);
        rects.erase(rects.begin() + static_cast<ptrdiff_t>(best_j));
    }
}

// The clipped bounding box of the prints' boxes as a percentage of the
// canvas (0 when none has a box).
double coverage_percent(const std::vector<const CommandFingerprint*>& prints, uint32_t width, uint32_t height) {
    std::optional<PixelRect> bounds;
    for (const CommandFingerprint* print : prints) {
        if (print->box_tag == 0) continue;
        // The bounding box spans all boxes, gaps between them included, before it is clipped to
        // the canvas.
        bounds = bounds ? united(*bounds, print->box) : print->box;
    }
    if (!bounds) return 0;
    const PixelRect canvas{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    const int64_t area = area_of(intersect(*bounds, canvas));
    return 100.0 * static_cast<double>(area) / (static_cast<double>(width) * height);
}

}  // namespace

Damage damage_rectangles(std::span<const CommandFingerprint> old_prints,
                         std::span<const CommandFingerprint> new_prints, uint32_t width, uint32_t height) {
    Damage damage;
    const std::vector<std::optional<PixelRect>> boxes = changed_boxes(old_prints, new_prints);
    // One changed op without a known box makes the whole comparison a full redraw, with no
    // rectangles.
    if (std::any_of(boxes.begin(), boxes.end(), [](const auto& box) { return !box; })) {
        damage.full_redraw = true;
        return damage;
    }
    std::vector<PixelRect> rects;
    for (const std::optional<PixelRect>& box : boxes) {
        // Empty or inverted boxes cover no pixel and are dropped.
        if (box->x1 <= box->x0 || box->y1 <= box->y0) continue;
        // Grown by 2 on every side in 64 bits and clamped to the canvas: box {5, 1, 10, 4} on an
        // 8×8 canvas gives {3, 0, 8, 6}; a box wholly outside clamps to an empty rectangle and is
        // dropped below.
        const PixelRect grown{static_cast<int32_t>(std::max<int64_t>(int64_t{box->x0} - damage_growth, 0)),
                              static_cast<int32_t>(std::max<int64_t>(int64_t{box->y0} - damage_growth, 0)),
                              static_cast<int32_t>(std::min<int64_t>(int64_t{box->x1} + damage_growth, width)),
                              static_cast<int32_t>(std::min<int64_t>(int64_t{box->y1} + damage_growth, height))};
        if (grown.x1 > grown.x0 && grown.y1 > grown.y0) rects.push_back(grown);
    }
    // Checked before merged and limit_count, whose passes and pair search grow with the count.
    if (rects.size() > max_damage_boxes) {
        damage.full_redraw = true;
        return damage;
    }
    rects = merged(std::move(rects));
    limit_count(rects);
    int64_t total = 0;
    for (const PixelRect& r : rects) {
        total += area_of(r);
        damage.bounds = damage.bounds ? united(*damage.bounds, r) : r;
    }
    // At half the canvas area or more, summed over the rectangles with any overlap counted in
    // each, a full redraw is flagged while rects and bounds stay filled in; on 100×100 a total of
    // 5000 is enough.
    damage.full_redraw = total >= static_cast<int64_t>(uint64_t{width} * height / 2);
    damage.rects = std::move(rects);
    return damage;
}

std::string rect_text(const PixelRect& r) {
    std::string text = "[";
    text.append(std::to_string(r.x0)).append(", ").append(std::to_string(r.y0)).append(", ");
    text.append(std::to_string(r.x1)).append(", ").append(std::to_string(r.y1)).append("]");
    return text;
}

std::string damage_lines(uint32_t canvas_id, std::span<const CommandFingerprint> old_prints,
                         std::span<const CommandFingerprint> new_prints, uint32_t width, uint32_t height) {
    // Matches ops by hash only, where damage_rectangles compares whole fingerprints, so the two
    // can differ in what they count as changed.
    const size_t n = new_prints.size(), o = old_prints.size();
    const size_t shorter = std::min(n, o);
    size_t prefix = 0;
    while (prefix < shorter && new_prints[prefix].hash == old_prints[prefix].hash) ++prefix;
    size_t suffix = 0;
    while (suffix < shorter - prefix && new_prints[n - 1 - suffix].hash == old_prints[o - 1 - suffix].hash) ++suffix;

    std::vector<const CommandFingerprint*> middle;
    for (size_t i = prefix; i < n - suffix; ++i) middle.push_back(&new_prints[i]);
    for (size_t i = prefix; i < o - suffix; ++i) middle.push_back(&old_prints[i]);
    // Counts the middle ops without a box, each of which forces a full redraw in
    // damage_rectangles.
    const auto blank = std::count_if(middle.begin(), middle.end(), [](const auto* p) { return p->box_tag == 0; });

    // Changed here means a hash absent from the other batch, so an op that only moved in the order
    // is not counted, unlike in the middle span above.
    std::unordered_set<uint64_t> old_hashes, new_hashes;
    for (const CommandFingerprint& print : old_prints) old_hashes.insert(print.hash);
    for (const CommandFingerprint& print : new_prints) new_hashes.insert(print.hash);
    std::vector<const CommandFingerprint*> changed;
    std::vector<const CommandFingerprint*> changed_new;
    for (const CommandFingerprint& print : new_prints) {
        if (old_hashes.contains(print.hash)) continue;
        changed.push_back(&print);
        changed_new.push_back(&print);
    }
    for (const CommandFingerprint& print : old_prints) {
        if (!new_hashes.contains(print.hash)) changed.push_back(&print);
    }

    // First line: new and old op counts, the matched prefix and suffix, the middle span's coverage
    // and its boxless count, and the changed ops' count and coverage.
    std::string text = "урон холст " + std::to_string(canvas_id) + ": команд " + std::to_string(n) + " (было " +
                       std::to_string(o) + "), совпало в начале " + std::to_string(prefix) + ", в конце " +
                       std::to_string(suffix) + ", середина " + fixed_text(coverage_percent(middle, width, height), 0) +
                       "% экрана (без прямоугольника " + std::to_string(blank) + "); изменилось " +
                       std::to_string(changed.size()) + " команд, их рамка " +
                       fixed_text(coverage_percent(changed, width, height), 0) + "%\n";
    text += "  новые: [";
    size_t listed = 0;
    // Lists the boxes of at most 12 ops new to this batch; ops without a box are skipped and do
    // not count toward the 12.
    for (const CommandFingerprint* print : changed_new) {
        if (print->box_tag == 0) continue;
        if (listed == 12) break;
        if (listed > 0) text += ", ";
        text += rect_text(print->box);
        ++listed;
    }
    text += "]\n";
    return text;
}

}  // namespace qz
