#include "canvas/stroke_raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/stroke_cover.h"

namespace qz {
namespace {

// The most pixels of a coverage surface for one stroke (16 MB).
constexpr int64_t most_scratch_pixels = int64_t{1} << 24;

// The most columns of the outline beyond the target that a coverage
// surface holds.
constexpr int32_t most_overhang = 1024;

// How many times a pixel costs finely what it costs coarsely, about; and
// the most dashes for which the pixels decide (each dash's edges cost
// finely more than twice what they cost coarsely).
constexpr int64_t fine_cost = 2;
constexpr double few_dashes = 16;

// How many times taller than wide a part of the target is that is drawn
// on its side.
constexpr int32_t most_tallness = 4;

// Empty columns between the outline and the marker: the first beside the
// outline may hold the edge of an outline ending on a whole pixel.
constexpr int32_t marker_gap = 3;

// The pixels of a device box, rounded out, `margin` more on every side.
PixelRect around(const PathBounds& b, double margin) {
    const auto pixel = [](double value) { return static_cast<int32_t>(std::clamp(value, -1e9, 1e9)); };
    return PixelRect{pixel(std::floor(b.left - margin)), pixel(std::floor(b.top - margin)),
                     pixel(std::ceil(b.right + margin)), pixel(std::ceil(b.bottom + margin))};
}

// The whole pixels inside a device box, `margin` fewer on every side;
// none when there are none.
std::optional<PixelRect> inside(const PathBounds& b, int32_t margin) {
    if (!(std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) && std::isfinite(b.bottom))) {
        return std::nullopt;
    }
    const auto pixel = [](double value) { return static_cast<int32_t>(std::clamp(value, -1e9, 1e9)); };
    const PixelRect r{pixel(std::ceil(b.left)) + margin, pixel(std::ceil(b.top)) + margin,
                      pixel(std::floor(b.right)) - margin, pixel(std::floor(b.bottom)) - margin};
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return std::nullopt;
    return r;
}

// The rectangles of a clip path that is only axis-aligned rectangles (each
// subpath four corners, closed or back at its start); none for any other.
std::optional<std::vector<PathBounds>> rectangles_of(const DevicePath& path) {
    if (!axis_aligned(path)) return std::nullopt;
    std::vector<PathBounds> rects;
    std::vector<std::pair<double, double>> corners;
    const auto finish = [&]() -> bool {
        if (corners.empty()) return true;
        if (corners.size() == 5 && corners.front() == corners.back()) corners.pop_back();
        if (corners.size() != 4) return false;
        PathBounds b{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const auto& [x, y] : corners) b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
        // Every corner on the box's corners, no two alike.
        for (size_t i = 0; i < 4; ++i) {
            const auto& [x, y] = corners[i];
            if ((x != b.left && x != b.right) || (y != b.top && y != b.bottom)) return false;
            for (size_t j = 0; j < i; ++j) {
                if (corners[j] == corners[i]) return false;
            }
        }
        rects.push_back(b);
        corners.clear();
        return true;
    };
    size_t at = 0;
    for (PathVerb verb : path.verbs) {
        switch (verb) {
            case PathVerb::move:
                if (!finish()) return std::nullopt;
                corners.emplace_back(path.coords[at], path.coords[at + 1]);
                at += 2;
                break;
            case PathVerb::line:
                corners.emplace_back(path.coords[at], path.coords[at + 1]);
                at += 2;
                break;
            case PathVerb::close:
                if (!finish()) return std::nullopt;
                break;
            case PathVerb::cubic:
            case PathVerb::quad: return std::nullopt;
        }
    }
    if (!finish()) return std::nullopt;
    return rects;
}

// About how many dashes a stroke draws: one when solid, else its path's
// length over the dash list's, times the list's dashes.
double dash_count(const DevicePath& path, const StrokeSettings& stroke, double device_per_unit) {
    if (stroke.dash.empty()) return 1;
    double length = 0, period = 0;
    for (size_t i = 2; i < path.coords.size(); i += 2) {
        length += std::hypot(path.coords[i] - path.coords[i - 2], path.coords[i + 1] - path.coords[i - 1]);
    }
    for (double value : stroke.dash) period += value;
    return length / (period * device_per_unit) * static_cast<double>(stroke.dash.size() / 2);
}

StrokeRaster drawn(cairo_antialias_t antialias, std::optional<StrokeMarker> marker = std::nullopt,
                   std::optional<PixelRect> scratch = std::nullopt, bool under_clip = false,
                   std::optional<PixelRect> within = std::nullopt) {
    StrokeRaster raster;
    raster.antialias = antialias;
    raster.marker = marker;
    raster.scratch = scratch;
    raster.under_clip = under_clip;
    raster.within = within;
    return raster;
}

// What the clip gives cairo to cut a stroke's outline to: the box that
// every path inside the frame holds (none when no path is), rounded out;
// the frame's box; and whether the paths inside the frame meet in one
// rectangle, each being one.
struct ClipReach {
    std::optional<PixelRect> inner;
    std::optional<PixelRect> frame;
    bool one_rectangle = true;
};

ClipReach clip_reach(const ClipChain& clip, size_t frame_paths) {
    size_t paths = 0;
    for (const ClipPath* part = clip.get(); part != nullptr; part = part->outer.get()) ++paths;
    size_t inner = paths - std::min(paths, frame_paths);
    ClipReach reach;
    for (const ClipPath* part = clip.get(); part != nullptr; part = part->outer.get()) {
        const PixelRect box = around(part->path.bounds, 0);
        std::optional<PixelRect>& cut = inner > 0 ? reach.inner : reach.frame;
        cut = cut ? intersect(*cut, box) : box;
        if (inner > 0) {
            const std::optional<std::vector<PathBounds>> rects = rectangles_of(part->path);
            reach.one_rectangle = reach.one_rectangle && rects && rects->size() == 1;
            --inner;
        }
    }
    return reach;
}

// Where a marker may go: inside the target, and inside every path of the
// clip: within a path of one rectangle, and within the box of any other
// path (cairo rasterizes a stroke under such a clip on its own, cut to the
// clip's box). A pixel of margin keeps it off fractional edges. A path of
// several rectangles leaves no room: cairo cuts the outline to them before
// it rasterizes, and a marker in one moves the cut outline's edges.
class MarkerRoom {
public:
    MarkerRoom(const ClipChain& clip, size_t frame_paths, uint32_t width, uint32_t height)
        : target_{1, 1, static_cast<int32_t>(width) - 1, static_cast<int32_t>(height) - 1} {
        size_t paths = 0;
        for (const ClipPath* part = clip.get(); part != nullptr; part = part->outer.get()) ++paths;
        size_t inner = paths - std::min(paths, frame_paths);
        for (const ClipPath* part = clip.get(); part != nullptr && inner > 0; part = part->outer.get(), --inner) {
            if (std::optional<std::vector<PathBounds>> rects = rectangles_of(part->path)) {
                rect_paths_.push_back(std::move(*rects));
            } else {
                boxes_.push_back(inside(part->path.bounds, 1));
            }
        }
    }

    // Rectangles to try: the target cut to the boxes of the clip, and to
    // each rectangle of its paths of rectangles.
    std::vector<PixelRect> candidates() const {
        std::vector<PixelRect> rooms;
        for (const std::vector<PathBounds>& rects : rect_paths_) {
            if (rects.size() > 1) return rooms;
        }
        PixelRect base = target_;
        for (const std::optional<PixelRect>& box : boxes_) base = box ? intersect(base, *box) : PixelRect{};
        if (rect_paths_.empty()) {
            if (base != PixelRect{}) rooms.push_back(base);
            return rooms;
        }
        for (const std::vector<PathBounds>& rects : rect_paths_) {
            for (const PathBounds& rect : rects) {
                if (const std::optional<PixelRect> room = inside(rect, 1)) {
                    const PixelRect cut = intersect(base, *room);
                    if (cut != PixelRect{}) rooms.push_back(cut);
                }
            }
        }
        return rooms;
    }

    bool allows(const PixelRect& box) const {
        if (!holds(target_, box)) return false;
        for (const std::optional<PixelRect>& inner : boxes_) {
            if (!inner || !holds(*inner, box)) return false;
        }
        for (const std::vector<PathBounds>& rects : rect_paths_) {
            size_t holding = 0, touching = 0;
            for (const PathBounds& rect : rects) {
                const std::optional<PixelRect> room = inside(rect, 1);
                if (room && holds(*room, box)) ++holding;
                if (overlaps(around(rect, 1), box)) ++touching;
            }
            if (holding != 1 || touching != 1) return false;
        }
        return true;
    }

private:
    PixelRect target_;
    std::vector<std::optional<PixelRect>> boxes_;
    std::vector<std::vector<PathBounds>> rect_paths_;
};

// The user length of a marker: into the first dash that draws (each
// subpath starts the dash list afresh), about a device pixel of it, or a
// device pixel of a solid stroke. None when no dash draws anything (zero
// lengths with butt caps): then the stroke draws nothing at all.
std::optional<double> marker_length(const StrokeSettings& stroke, double device_per_unit) {
    const double one_pixel = 1 / device_per_unit;
    if (stroke.dash.empty()) return one_pixel;
    double start = 0;
    for (size_t i = 0; i < stroke.dash.size(); ++i) {
        if (i % 2 == 0 && stroke.dash[i] > 0) return start + std::min(stroke.dash[i], one_pixel);
        start += stroke.dash[i];
    }
    // Zero-length dashes show only their caps: the first stands at the
    // marker's start.
    if (stroke.cap == LineCap::butt) return std::nullopt;
    return one_pixel;
}

}  // namespace

cairo_antialias_t stroke_antialias(const DevicePath& path, const StrokeSettings& stroke,
                                   const AffineTransform& transform, bool clip_in_pieces) {
    // Rectangles never reach the scan converter.
    if (strokes_as_boxes(path, stroke, transform)) return CAIRO_ANTIALIAS_FAST;
    // An outline at most 63 pixels wide needs at most 64 spans a row, which
    // the 64 that cairo keeps inside its rasterizer hold. cairo rounds the
    // outline's box out to whole pixels, which adds less than two.
    const auto fits = [&](double reach) { return path.bounds.right - path.bounds.left + 2 * reach + 2 <= 64; };
    // The path's joins are looked at only when they decide.
    const ReachRange range = stroke_outline_reach_range(stroke, transform);
    if (fits(range.most) || (fits(range.least) && fits(stroke_outline_reach(path, stroke, transform)))) {
        return CAIRO_ANTIALIAS_FAST;
    }
    if (!clip_in_pieces && strokes_one_convex_ring(path, stroke, transform)) return CAIRO_ANTIALIAS_FAST;
    return CAIRO_ANTIALIAS_DEFAULT;
}

StrokeRaster plan_stroke_raster(const DevicePath& path, const StrokeSettings& stroke, const AffineTransform& transform,
                                const ClipChain& clip, size_t frame_paths, uint32_t width, uint32_t height,
                                bool clip_in_pieces) {
    if (stroke_antialias(path, stroke, transform, clip_in_pieces) == CAIRO_ANTIALIAS_FAST) {
        return drawn(CAIRO_ANTIALIAS_FAST);
    }
    const double reach = stroke_outline_reach(path, stroke, transform);
    const PathBounds& b = path.bounds;
    const PixelRect outline = around(PathBounds{b.left - reach, b.top - reach, b.right + reach, b.bottom + reach}, 0);
    // Cut narrow by the target, the box fits as it is.
    const PixelRect target{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    const PixelRect shown = intersect(outline, target);
    if (shown.x1 - shown.x0 <= 63) return drawn(CAIRO_ANTIALIAS_FAST);
    // Cut narrow by the clip inside the frame, which cairo cuts the
    // outline to, it fits on the target; a clip in pieces, which cairo
    // would intersect the outline with, is left to a coverage surface of
    // the part it can show.
    const ClipReach cut = clip_reach(clip, frame_paths);
    const PixelRect seen = cut.inner ? intersect(shown, *cut.inner) : shown;
    // Nothing shows outside the frame.
    if (seen == PixelRect{} || (cut.frame && intersect(seen, *cut.frame) == PixelRect{})) {
        return drawn(CAIRO_ANTIALIAS_FAST, {}, {}, true, PixelRect{});
    }
    // One piece of the stroke covers all that the clip and the frame show.
    const PixelRect visible = cut.frame ? intersect(seen, *cut.frame) : seen;
    if (int64_t{visible.x1 - visible.x0} * (visible.y1 - visible.y0) <= most_scratch_pixels &&
        stroke_covers(path, stroke, transform, visible)) {
        StrokeRaster covered = drawn(CAIRO_ANTIALIAS_DEFAULT, {}, visible, false, visible);
        covered.covers = true;
        return covered;
    }
    // Far taller than wide, it is rasterized finely on a coverage surface
    // turned a quarter (cairo works row by row, each row through every
    // edge that crosses it or passes left of the part it rasterizes), of
    // the columns the frame shows (its rows there, cut exactly).
    const int64_t seen_pixels = int64_t{seen.x1 - seen.x0} * (seen.y1 - seen.y0);
    if (seen.y1 - seen.y0 >= most_tallness * (seen.x1 - seen.x0) && seen_pixels <= most_scratch_pixels) {
        const PixelRect columns = cut.frame ? PixelRect{std::max(seen.x0, cut.frame->x0), seen.y0,
                                                        std::min(seen.x1, cut.frame->x1), seen.y1}
                                            : seen;
        StrokeRaster turned = drawn(CAIRO_ANTIALIAS_DEFAULT, {}, columns, false, columns);
        turned.transposed = true;
        return turned;
    }
    if (seen.x1 - seen.x0 <= 63) {
        if (clip_in_pieces) return drawn(CAIRO_ANTIALIAS_FAST, {}, seen, false, seen);
        return drawn(CAIRO_ANTIALIAS_FAST, {}, {}, true, seen);
    }
    // Finely on a coverage surface of the part the clip can show, which
    // takes the clip's coverage in (cairo would cut the outline to the
    // clip with fifteen rows of samples a pixel, up to a 30th of a pixel
    // off a fractional edge), or with no clip inside the frame on the
    // target.
    const auto finely = [&] {
        if (cut.inner && seen_pixels <= most_scratch_pixels) return drawn(CAIRO_ANTIALIAS_DEFAULT, {}, seen, false, seen);
        return drawn(CAIRO_ANTIALIAS_DEFAULT, {}, {}, false, seen);
    };
    const MarkerRoom room(clip, frame_paths, width, height);

    const double per_unit = std::hypot(double{transform.sx}, double{transform.ky});
    const std::optional<double> length = marker_length(stroke, per_unit);
    if (!length) return drawn(CAIRO_ANTIALIAS_FAST);
    // The marker's segment from its start, and the pixels around it.
    const double dx = *length * transform.sx, dy = *length * transform.ky;
    const DevicePath segment{{PathVerb::move, PathVerb::line}, {0.5, 0.5, 0.5 + dx, 0.5 + dy},
                             PathBounds{0.5 + std::min(0.0, dx), 0.5 + std::min(0.0, dy), 0.5 + std::max(0.0, dx),
                                        0.5 + std::max(0.0, dy)}};
    const PixelRect reached = around(segment.bounds, stroke_outline_reach(segment, stroke, transform) + 1);
    const int32_t middle = (outline.y0 + outline.y1) / 2;
    for (const PixelRect& candidate : room.candidates()) {
        // Right of the outline, then left of it, level with its middle as
        // far as the room allows.
        for (const bool right : {true, false}) {
            const int32_t x = right ? outline.x1 + marker_gap - reached.x0 : outline.x0 - marker_gap - reached.x1;
            const int32_t y = std::clamp(middle, candidate.y0 - reached.y0, std::max(candidate.y0 - reached.y0, candidate.y1 - reached.y1));
            const PixelRect at{reached.x0 + x, reached.y0 + y, reached.x1 + x, reached.y1 + y};
            if (!holds(candidate, at) || !room.allows(at)) continue;
            return drawn(CAIRO_ANTIALIAS_FAST, StrokeMarker{x + 0.5, y + 0.5, x + 0.5 + dx, y + 0.5 + dy, at});
        }
    }
    // On a coverage surface: the rows the clip can show (cut exactly, as
    // the clip's paths cut no edge where they pass beyond the outline's
    // sides), from a pixel before the part the clip can show to the
    // outline's end on the side that reaches less far beyond the target,
    // and the gap and the marker past it.
    const int32_t right_over = outline.x1 - shown.x1, left_over = shown.x0 - outline.x0;
    const bool right = right_over <= left_over;
    if (std::min(right_over, left_over) > most_overhang) return finely();
    const int32_t rows_top = cut.frame ? std::max(seen.y0, cut.frame->y0) : seen.y0;
    const int32_t rows_bottom = cut.frame ? std::min(seen.y1, cut.frame->y1) : seen.y1;
    const int32_t x = right ? outline.x1 + marker_gap - reached.x0 : outline.x0 - marker_gap - reached.x1;
    // The marker's start on the middle row: the marker may reach beyond
    // the rows, which still hold its columns.
    const int32_t y = (rows_top + rows_bottom) / 2;
    const PixelRect at{reached.x0 + x, reached.y0 + y, reached.x1 + x, reached.y1 + y};
    const PixelRect scratch = right ? PixelRect{std::max(shown.x0, seen.x0 - 1), rows_top, at.x1, rows_bottom}
                                    : PixelRect{at.x0, rows_top, std::min(shown.x1, seen.x1 + 1), rows_bottom};
    // Finely under one rectangle, where that costs less than the surface.
    const int64_t scratch_pixels = int64_t{scratch.x1 - scratch.x0} * (scratch.y1 - scratch.y0);
    if (cut.one_rectangle && !clip_in_pieces && seen != shown && dash_count(path, stroke, per_unit) <= few_dashes &&
        seen_pixels * fine_cost <= scratch_pixels) {
        return finely();
    }
    if (scratch_pixels > most_scratch_pixels) return finely();
    return drawn(CAIRO_ANTIALIAS_FAST, StrokeMarker{x + 0.5, y + 0.5, x + 0.5 + dx, y + 0.5 + dy, at}, scratch, false,
                 intersect(scratch, shown));
}

}  // namespace qz
