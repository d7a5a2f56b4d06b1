// Strokes wider than cairo's coarse rasterizer's own room for spans, drawn
// coarsely with a marker past their outline (on the target, or on a
// coverage surface beside it), and dashes whose square caps close their
// gaps drawn as one line where their outline is that wide. The marker
// leaves every pixel of the stroke as cairo draws it without; strokes of
// every dash, cap, join, width, transform and clip draw without writing
// past cairo's row of spans
// (tests/CMakeLists.txt runs them once more under glibc's checking
// allocator, which aborts on such a write).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "batch_runs.h"
#include "fine_stroke.h"
#include "canvas/cairo_handles.h"
#include "canvas/canvas_raster.h"
#include "canvas/clip_mask.h"
#include "canvas/square_dashes.h"
#include "canvas/stroke_raster.h"

namespace qz {
namespace {

using test::number;

DevicePath polyline(const std::vector<std::pair<double, double>>& points) {
    DevicePath path;
    path.bounds = PathBounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (size_t i = 0; i < points.size(); ++i) {
        const auto [x, y] = points[i];
        path.verbs.push_back(i == 0 ? PathVerb::move : PathVerb::line);
        path.coords.insert(path.coords.end(), {x, y});
        path.bounds = {std::min(path.bounds.left, x), std::min(path.bounds.top, y), std::max(path.bounds.right, x),
                       std::max(path.bounds.bottom, y)};
    }
    return path;
}

DevicePath rectangles(const std::vector<PathBounds>& rects) {
    DevicePath path;
    path.bounds = PathBounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const PathBounds& r : rects) {
        path.verbs.insert(path.verbs.end(), {PathVerb::move, PathVerb::line, PathVerb::line, PathVerb::line, PathVerb::close});
        path.coords.insert(path.coords.end(), {r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom});
        path.bounds = {std::min(path.bounds.left, r.left), std::min(path.bounds.top, r.top),
                       std::max(path.bounds.right, r.right), std::max(path.bounds.bottom, r.bottom)};
    }
    return path;
}

DevicePath circle(double cx, double cy, double r) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i <= 48; ++i) points.emplace_back(cx + r * std::cos(i * M_PI / 24), cy + r * std::sin(i * M_PI / 24));
    DevicePath path = polyline(points);
    path.verbs.push_back(PathVerb::close);
    return path;
}

constexpr uint32_t width = 320, height = 200;
const PathBounds anywhere{-1e4, -1e4, 1e4, 1e4};

// The clips the marker is placed under: none, one rectangle off whole
// pixels, two and three rectangles, a circle, a rectangle inside a circle.
ClipChain clip_of(int kind) {
    const auto chain = [](DevicePath path, ClipChain outer = nullptr) {
        return std::make_shared<const ClipPath>(ClipPath{std::move(path), std::move(outer), 1});
    };
    switch (kind) {
        case 1: return chain(rectangles({{10.5, 12.25, 300.75, 190.5}}));
        case 2: return chain(rectangles({{4.5, 20, 150.25, 180.5}, {160.5, 8.75, 316, 150}}));
        case 3: return chain(rectangles({{4.5, 20, 100.25, 180.5}, {110, 8.75, 200, 150}, {210.5, 30, 316, 196}}));
        case 4: return chain(circle(160, 100, 95.5));
        case 5: return chain(rectangles({{40.5, 30.5, 280.5, 170.5}}), chain(circle(160, 100, 150)));
        default: return nullptr;
    }
}

struct Drawn {
    CairoSurface surface;
    int stride;
    uint8_t* data;
};

// The stroke drawn (coarsely unless told) on a transparent A8 surface of
// the given box (target coordinates) under the clip, with the marker or
// without.
Drawn coverage(const DevicePath& path, const StrokeSettings& stroke, const AffineTransform& t, const ClipChain& clip,
               const PixelRect& box, const StrokeMarker* marker, cairo_antialias_t antialias = CAIRO_ANTIALIAS_FAST) {
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, box.x1 - box.x0, box.y1 - box.y0));
    {
        CairoContext context = raster_context(surface.get());
        cairo_t* cr = context.get();
        cairo_translate(cr, -box.x0, -box.y0);
        clip_to_chain(cr, clip, anywhere);
        append_fitted_path(cr, path, anywhere, false);
        if (marker != nullptr) {
            cairo_move_to(cr, marker->x0, marker->y0);
            cairo_line_to(cr, marker->x1, marker->y1);
        }
        set_stroke_style(cr, stroke, t, antialias);
        cairo_stroke(cr);
    }
    cairo_surface_flush(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    uint8_t* data = cairo_image_surface_get_data(surface.get());
    return Drawn{std::move(surface), stride, data};
}

// Strokes whose rows hold few runs of coverage, so that cairo draws them
// coarsely without a marker within its room: a few segments, solid or with
// long dashes, of any width, across the target or within it.
TEST(StrokeMarker, LeavesEveryPixelOfTheStrokeAsCairoDrawsItWithout) {
    const AffineTransform transforms[] = {
        {1, 0, 0, 1, 0, 0}, {1.5f, 0, 0, 1.5f, 0, 0}, {0.9f, 0.3f, -0.3f, 0.9f, 20, -10}, {1, 0.1f, 0.4f, 1, -30, 0}};
    std::mt19937 random(45);
    std::uniform_real_distribution<double> unit(0, 1);
    int on_target = 0, on_scratch = 0;
    for (int i = 0; i < 600; ++i) {
        const AffineTransform& t = transforms[random() % std::size(transforms)];
        const bool across = random() % 3 == 0;
        std::vector<std::pair<double, double>> points;
        const int count = 2 + static_cast<int>(random() % 3);
        const double left = across ? -20 : 20 + 120 * unit(random), span = across ? 380 : 40 + 110 * unit(random);
        for (int p = 0; p < count; ++p) points.emplace_back(left + span * p / (count - 1), 30 + 140 * unit(random));
        const DevicePath path = polyline(points);
        StrokeSettings stroke;
        stroke.width = i % 4 == 0 ? 0.3 + unit(random) : 1 + 30 * unit(random);
        stroke.cap = static_cast<LineCap>(random() % 3);
        stroke.join = random() % 2 ? LineJoin::round : LineJoin::miter;
        if (random() % 2) stroke.dash = {12 + 10 * unit(random), 6 + 6 * unit(random)};
        const int clip_kind = static_cast<int>(random() % 6);
        const ClipChain clip = clip_of(clip_kind);
        const StrokeRaster plan = plan_stroke_raster(path, stroke, t, clip, 0, width, height, false);
        if (!plan.marker) continue;
        const StrokeMarker& marker = *plan.marker;
        const PixelRect target{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
        // On a coverage surface the stroke is drawn without the clip, and
        // compared with cairo's drawing on a surface of that size.
        const ClipChain& drawn_under = plan.scratch ? nullptr : clip;
        const PixelRect box = plan.scratch ? *plan.scratch : target;
        const Drawn plain = coverage(path, stroke, t, drawn_under, box, nullptr);
        const Drawn marked = coverage(path, stroke, t, drawn_under, box, &marker);
        ++(plan.scratch ? on_scratch : on_target);
        int differing = 0;
        std::string first;
        for (int32_t y = box.y0; y < box.y1; ++y) {
            for (int32_t x = box.x0; x < box.x1; ++x) {
                if (x >= marker.box.x0 && x < marker.box.x1 && y >= marker.box.y0 && y < marker.box.y1) continue;
                const uint8_t want = plain.data[(y - box.y0) * plain.stride + (x - box.x0)];
                const uint8_t got = marked.data[(y - box.y0) * marked.stride + (x - box.x0)];
                if (got != want && differing++ == 0) {
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) + " want " +
                            std::to_string(want);
                }
            }
        }
        EXPECT_EQ(differing, 0) << "stroke " << i << " (clip " << clip_kind << (plan.scratch ? ", on a scratch" : "")
                                << "), first at " << first;
    }
    // Both ways are reached.
    EXPECT_GT(on_target, 50);
    EXPECT_GT(on_scratch, 50);
}

// The clips of the programs: none, one rectangle, two and three, a
// circle, a rectangle inside two.
constexpr const char* large_clips[] = {
    "",
    R"(["bp"],["r",10.5,12.25,290.25,178.25],["clip"],)",
    R"(["bp"],["r",4.5,20,145.75,160.5],["r",160.5,8.75,155.5,141.25],["clip"],)",
    R"(["bp"],["r",4,20,96,160],["r",110,8,90,142],["r",210.5,30,105.5,166],["clip"],)",
    R"(["bp"],["a",160,100,95.5,0,6.283185307179586,false],["clip"],)",
    R"(["bp"],["r",0,0,320,100],["r",0,100,160,100],["clip"],["bp"],["r",20.5,10,280,170],["clip"],)",
};

// Clips far narrower than wide strokes: a panel off whole pixels and on
// them, strips 4 pixels wide and tall, small rectangles overlapping at
// edges off whole pixels, a small circle.
constexpr const char* small_clips[] = {
    R"(["bp"],["r",130.5,70.25,50,50],["clip"],)",
    R"(["bp"],["r",200,30,50,50],["clip"],)",
    R"(["bp"],["r",98.3,0,4,200],["clip"],)",
    R"(["bp"],["r",0,120.6,320,4],["clip"],)",
    R"(["bp"],["r",100.5,80.3,40.4,20.4],["r",100.2,95.6,50,19],["r",120.7,60.2,30,30],["clip"],)",
    R"(["bp"],["a",60,150,20.5,0,6.283185307179586,false],["clip"],)",
};

// Each program: a canvas of 320 x 200, a transform, one of the clips and
// 1 to 3 strokes of one dash, cap, join and width.
template <size_t clip_count>
std::string wide_dense_program(std::mt19937& random, const char* const (&clips)[clip_count]) {
    static const char* dashes[] = {"[0.5,1.5]", "[0,2]", "[0.1,0.3]", "[0.25,0.25,0.1]", "[3,2,1]",
                                   "[1,0.5,0.25]", "[4,3]", "[]"};
    static const char* caps[] = {"butt", "round", "square"};
    static const char* joins[] = {"miter", "round", "bevel"};
    static const double widths[] = {0.3, 0.75, 2, 6, 20, 64, 120, 250};
    static const char* transforms[] = {"1,0,0,1,0,0", "1.5,0,0,1.5,0,0", "2,0,0,2,-40,-20", "0.8,0.6,-0.6,0.8,90,-40",
                                       "1,0.2,0.5,1,-40,0", "0.7,0,0,1.3,10,0"};
    std::uniform_real_distribution<double> unit(0, 1);
    std::string text = "[";
    text += clips[random() % clip_count];
    const double line_width = widths[random() % std::size(widths)];
    text += R"(["tf",)" + std::string(transforms[random() % std::size(transforms)]) + R"x(],["ss","rgba(200,220,255,0.7)"],["lw",)x" +
            number(line_width) + R"(],["lc",")" + caps[random() % 3] + R"("],["lj",")" +
            joins[random() % 3] + R"("],["ld",)" + dashes[random() % std::size(dashes)] + "]";
    const int strokes = 1 + static_cast<int>(random() % 3);
    for (int s = 0; s < strokes; ++s) {
        text += R"(,["bp"])";
        switch (random() % 5) {
            case 4: {  // a level line, whose rows cross every dash
                const double x0 = -20 + 120 * unit(random), y0 = 10 + 180 * unit(random), length = 70 + 300 * unit(random);
                text += R"(,["m",)" + number(x0) + "," + number(y0) + R"(],["l",)" + number(x0 + length) + "," +
                        number(y0 + unit(random)) + "]";
                break;
            }
            case 0: {  // a line, maybe across the canvas
                const double x0 = -40 + 400 * unit(random), y0 = -20 + 240 * unit(random);
                const double x1 = -40 + 400 * unit(random), y1 = -20 + 240 * unit(random);
                text += R"(,["m",)" + number(x0) + "," + number(y0) + R"(],["l",)" + number(x1) + "," + number(y1) + "]";
                break;
            }
            case 1: {  // a polyline of up to 40 points, up to 6 when wide
                const int n = 3 + static_cast<int>(random() % (line_width > 50 ? 4 : 38));
                for (int p = 0; p < n; ++p) {
                    text += std::string(p == 0 ? R"(,["m",)" : R"(,["l",)") + number(-20 + 360 * unit(random)) + "," +
                            number(-10 + 220 * unit(random)) + "]";
                }
                break;
            }
            case 2:  // an arc
                text += R"(,["a",)" + number(40 + 240 * unit(random)) + "," + number(30 + 140 * unit(random)) + "," +
                        number(5 + 150 * unit(random)) + "," + number(6 * unit(random)) + "," + number(6.3 * unit(random)) +
                        ",false]";
                break;
            default:  // a curve, closed
                text += R"(,["m",)" + number(30 * unit(random)) + "," + number(200 * unit(random)) + R"(],["bc",)" +
                        number(320 * unit(random)) + "," + number(200 * unit(random)) + "," + number(320 * unit(random)) +
                        "," + number(200 * unit(random)) + "," + number(320 * unit(random)) + "," +
                        number(200 * unit(random)) + R"(],["cp"])";
        }
        text += R"(,["s"])";
    }
    return text + "]";
}

// The programs drawn, and how many of them draw anything.
template <size_t clip_count>
size_t inked_programs(uint32_t seed, const char* const (&clips)[clip_count]) {
    std::mt19937 random(seed);
    size_t inked_programs = 0;
    for (int i = 0; i < 240; ++i) {
        const std::string program = wide_dense_program(random, clips);
        test::Canvas canvas;
        canvas.width = width;
        canvas.height = height;
        canvas.target = Pixmap::transparent(width, height);
        canvas.run(program);
        size_t inked = 0;
        for (size_t p = pixel_alpha; p < canvas.target.pixels.size(); p += 4) inked += canvas.target.pixels[p] > 0;
        inked_programs += inked > 0;
    }
    return inked_programs;
}

TEST(WideDenseStrokes, OfEveryDashCapJoinWidthTransformAndClipDrawWithoutOverrunningCairosRowOfSpans) {
    // Nearly every program draws (some strokes lie outside their clip).
    EXPECT_GT(inked_programs(4545, large_clips), 180u);
}

TEST(WideDenseStrokes, UnderClipsFarNarrowerThanThemDrawWithoutOverrunningCairosRowOfSpans) {
    // Most strokes reach their small clip.
    EXPECT_GT(inked_programs(4546, small_clips), 100u);
}

// Under a clip of rectangles that overlap at edges off whole pixels (the
// edge of one inside another), a pixel wholly inside the stroke and the
// clip's union is covered wholly, on every way a stroke is drawn: cut by
// the clip, on a coverage surface of the part the clip shows (turned on
// its side where that is tall), or across the canvas.
TEST(StrokesUnderRectangles, CoverEveryPixelWhollyInsideTheStrokeAndTheClip) {
    struct Rect {
        double x, y, w, h;
    };
    const std::vector<Rect> clips[] = {
        {{0.5, 0.3, 239, 80.4}, {0.2, 60.6, 239, 89}},
        {{0.3, 0.6, 120.4, 149}, {100.7, 0.2, 139, 149.5}},
        {{10.5, 10.25, 200, 120}, {60.75, 40.5, 170.4, 100.3}, {5.2, 100.6, 100, 45.1}},
        {{100.5, 0.3, 20.4, 80.4}, {100.2, 60.6, 30, 89}},
        {{100.5, 0.3, 10.4, 80.4}, {100.2, 60.6, 10, 89}},
    };
    struct Stroke {
        double width;
        std::vector<std::pair<double, double>> points;
    };
    const Stroke strokes[] = {
        {2, {{10, 80}, {230, 80}}},   {10, {{10, 80}, {230, 80}}},   {120, {{10, 80}, {230, 80}}},
        {6, {{10, 20}, {230, 140}}},  {90, {{10, 20}, {230, 140}}},  {40, {{20, 130}, {120, 15}, {225, 120}}},
        {250, {{-30, 75}, {270, 75}}},
    };
    // Whether a pixel, half a pixel more on every side, lies wholly inside
    // the union of the rectangles (by the areas it shares with them).
    const auto inside_union = [](const std::vector<Rect>& rects, double px, double py) {
        const auto overlap = [&](const std::vector<const Rect*>& of) {
            double x0 = px - 0.5, y0 = py - 0.5, x1 = px + 1.5, y1 = py + 1.5;
            for (const Rect* r : of) {
                x0 = std::max(x0, r->x), y0 = std::max(y0, r->y);
                x1 = std::min(x1, r->x + r->w), y1 = std::min(y1, r->y + r->h);
            }
            return std::max(0.0, x1 - x0) * std::max(0.0, y1 - y0);
        };
        double share = 0;
        for (size_t set = 1; set < (size_t{1} << rects.size()); ++set) {
            std::vector<const Rect*> of;
            for (size_t i = 0; i < rects.size(); ++i) {
                if (set & (size_t{1} << i)) of.push_back(&rects[i]);
            }
            share += (of.size() % 2 ? 1 : -1) * overlap(of);
        }
        return share > 4 - 1e-9;
    };
    // Whether a pixel lies wholly inside one segment's rectangle (flat
    // ends) or the disc of a round join, half a pixel in where sloped (the
    // coarse rasterizer's edges lie that far off; those on whole pixels
    // exactly there).
    const auto inside_stroke = [](const Stroke& stroke, double px, double py) {
        const auto all_corners = [&](const auto& inside) {
            for (const auto& [cx, cy] : {std::pair{px, py}, {px + 1, py}, {px, py + 1}, {px + 1, py + 1}}) {
                if (!inside(cx, cy)) return false;
            }
            return true;
        };
        for (size_t i = 0; i + 1 < stroke.points.size(); ++i) {
            const auto [ax, ay] = stroke.points[i];
            const auto [bx, by] = stroke.points[i + 1];
            const double length = std::hypot(bx - ax, by - ay), ux = (bx - ax) / length, uy = (by - ay) / length;
            const double margin = ax == bx || ay == by ? 0 : 0.5, r = stroke.width / 2 - margin;
            if (all_corners([&](double cx, double cy) {
                    const double along = (cx - ax) * ux + (cy - ay) * uy, across = (cy - ay) * ux - (cx - ax) * uy;
                    return along >= margin && along <= length - margin && std::fabs(across) <= r;
                })) {
                return true;
            }
            if (i > 0 && all_corners([&](double cx, double cy) { return std::hypot(cx - ax, cy - ay) < stroke.width / 2 - 0.5; })) {
                return true;
            }
        }
        return false;
    };
    for (const std::vector<Rect>& clip : clips) {
        for (const Stroke& stroke : strokes) {
            std::string program = R"([["bp"])";
            for (const Rect& r : clip) {
                program += R"(,["r",)" + number(r.x) + "," + number(r.y) + "," + number(r.w) + "," + number(r.h) + "]";
            }
            program += R"(,["clip"],["ss","#0f0"],["lw",)" + number(stroke.width) + R"(],["lj","round"],["bp"])";
            for (size_t i = 0; i < stroke.points.size(); ++i) {
                program += std::string(i ? R"(,["l",)" : R"(,["m",)") + number(stroke.points[i].first) + "," +
                           number(stroke.points[i].second) + "]";
            }
            program += R"(,["s"]])";
            test::Canvas canvas;
            canvas.width = 240;
            canvas.height = 150;
            canvas.target = Pixmap::transparent(240, 150);
            canvas.run(program);
            int light = 0, inside = 0;
            std::string first;
            for (uint32_t y = 0; y < 150; ++y) {
                for (uint32_t x = 0; x < 240; ++x) {
                    if (!inside_union(clip, x, y) || !inside_stroke(stroke, x, y)) continue;
                    ++inside;
                    const uint8_t alpha = canvas.target.pixels[(size_t{y} * 240 + x) * 4 + pixel_alpha];
                    if (alpha != 255 && light++ == 0) first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(alpha);
                }
            }
            EXPECT_GT(inside, 0) << program;
            EXPECT_EQ(light, 0) << program << "\n  first at " << first;
        }
    }
}

// A number as a batch's argument, to the last bit.
std::string exact(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The commands that set `clip` on a canvas, outermost path first.
std::string clip_program(const ClipChain& clip) {
    std::vector<const ClipPath*> chain;
    for (const ClipPath* part = clip.get(); part != nullptr; part = part->outer.get()) chain.insert(chain.begin(), part);
    std::string program;
    for (const ClipPath* part : chain) {
        program += R"(["bp"])";
        size_t at = 0;
        for (PathVerb verb : part->path.verbs) {
            if (verb == PathVerb::close) {
                program += R"(,["cp"])";
                continue;
            }
            program += std::string(verb == PathVerb::move ? R"(,["m",)" : R"(,["l",)") + exact(part->path.coords[at]) +
                       "," + exact(part->path.coords[at + 1]) + "]";
            at += 2;
        }
        program += R"(,["clip"],)";
    }
    return program;
}

// A stroke one straight piece of which covers all that the clip shows
// (under a clip of one rectangle, a small one, several, a circle, and
// none) is painted as the stroke's coverage (cairo's, finely, unclipped)
// times the clip's, without being rasterized.
TEST(StrokesCoveringTheClip, PaintTheClipsCoverageWhereTheStrokeCoversIt) {
    const ClipChain clips[] = {
        nullptr,
        clip_of(1),
        clip_of(2),
        clip_of(4),
        std::make_shared<const ClipPath>(ClipPath{rectangles({{130.5, 70.25, 180.5, 120.75}}), nullptr, 1}),
    };
    struct Stroke {
        const char* name;
        double width;
        LineCap cap;
        std::vector<double> dash;
        std::vector<std::pair<double, double>> points;
    };
    const Stroke strokes[] = {
        {"square-capped dashes along a polyline", 500, LineCap::square, {4, 3},
         {{30.5, 40.2}, {250.7, 160.1}, {90.3, 180.9}, {300.2, 20.4}}},
        {"a line", 500, LineCap::butt, {}, {{-300, 224.3}, {620, -36}}},
        {"long dashes", 300, LineCap::butt, {400, 10}, {{-300, 224.3}, {620, -36}}},
        {"squares of zero-length dashes", 400, LineCap::square, {0, 30}, {{-40, 60.3}, {360, 140.8}}},
        {"a line narrower than the canvas", 199, LineCap::butt, {}, {{-300, 224.3}, {620, -36}}},
        // Widths 0 and -0.8: a fifth of a pixel wider than the small
        // clip's pixels need, and 0.6 pixels narrower.
        {"a line just wide enough for the small clip", 0, LineCap::butt, {}, {{-300, 224.3}, {620, -36}}},
        {"a line a little too narrow for the small clip", -0.8, LineCap::butt, {}, {{-300, 224.3}, {620, -36}}},
    };
    // Each stroke passes through the small clip under either transform.
    const AffineTransform transforms[] = {{1, 0, 0, 1, 0, 0}, {0.8f, 0.6f, -0.6f, 0.8f, 90, -40}};
    const auto times = [](int a, int b) { return (a * b + 127) / 255; };
    int covering = 0, cases = 0;
    for (const ClipChain& clip : clips) {
        for (const Stroke& line : strokes) {
            for (const AffineTransform& t : transforms) {
                std::vector<std::pair<double, double>> device;
                for (const auto& [x, y] : line.points) device.emplace_back(t.sx * x + t.kx * y + t.tx, t.ky * x + t.sy * y + t.ty);
                const DevicePath path = polyline(device);
                StrokeSettings stroke;
                stroke.width = line.width;
                if (line.width <= 0) {
                    // Twice the farthest that a corner of the small clip's
                    // pixels lies from the line.
                    const auto [ax, ay] = device.front();
                    const auto [bx, by] = device.back();
                    const double length = std::hypot(bx - ax, by - ay);
                    double farthest = 0;
                    for (const auto& [cx, cy] : {std::pair{130.0, 70.0}, {181.0, 70.0}, {130.0, 121.0}, {181.0, 121.0}}) {
                        farthest = std::max(farthest, std::fabs((cx - ax) * (by - ay) - (cy - ay) * (bx - ax)) / length);
                    }
                    stroke.width = 2 * farthest + 0.2 + line.width;
                }
                stroke.cap = line.cap;
                stroke.dash = line.dash;
                const bool covers = plan_stroke_raster(path, stroke, t, clip, 0, width, height, false).covers;
                covering += covers;
                ++cases;
                if (!clip && line.width < height) {
                    EXPECT_FALSE(covers) << line.name;
                }
                if (&clip == &clips[4]) {
                    EXPECT_EQ(covers, line.width >= 0) << line.name << " under the small clip";
                }
                std::string program = "[";
                program += clip_program(clip);
                program += R"(["tf",)" + number(t.sx) + "," + number(t.ky) + "," + number(t.kx) + "," + number(t.sy) +
                           "," + number(t.tx) + "," + number(t.ty) + "]";
                program += R"(,["ss","#0f0"],["lw",)" + exact(stroke.width) + "]";
                program += line.cap == LineCap::square ? R"(,["lc","square"])" : R"(,["lc","butt"])";
                program += R"(,["ld",[)";
                for (size_t i = 0; i < line.dash.size(); ++i) {
                    if (i > 0) program += ",";
                    program += number(line.dash[i]);
                }
                program += R"(]],["bp"])";
                for (size_t i = 0; i < line.points.size(); ++i) {
                    program += std::string(i ? R"(,["l",)" : R"(,["m",)") + number(line.points[i].first) + "," +
                               number(line.points[i].second) + "]";
                }
                program += R"(,["s"]])";
                if (!covers) continue;
                // The slow way: the stroke finely, unclipped, times the
                // coverage that drawing under the clip gets.
                const Drawn stroked = coverage(path, stroke, t, nullptr, {0, 0, width, height}, nullptr, CAIRO_ANTIALIAS_DEFAULT);
                const std::vector<uint8_t> inside =
                    clip ? *build_clip_mask(clip, {0, 0, width, height}) : std::vector<uint8_t>(size_t{width} * height, 255);
                // Over a transparent canvas, and replacing a red one
                // (which clears what the clip shows outside the stroke).
                for (const bool replacing : {false, true}) {
                    test::Canvas canvas;
                    canvas.width = width;
                    canvas.height = height;
                    canvas.target = Pixmap::transparent(width, height);
                    if (replacing) canvas.run(R"([["fs","#f00"],["fr",0,0,320,200],["gc","copy"]])");
                    canvas.run(program);
                    int off = 0;
                    std::string first;
                    for (uint32_t y = 0; y < height; ++y) {
                        for (uint32_t x = 0; x < width; ++x) {
                            const int expected = times(stroked.data[y * stroked.stride + x], inside[y * width + x]);
                            const uint8_t* pixel = &canvas.target.pixels[(size_t{y} * width + x) * 4];
                            const int got = pixel[replacing ? pixel_green : pixel_alpha];
                            const bool right = std::abs(got - expected) <= 1 &&
                                               (!replacing || std::abs(pixel[pixel_red] - (255 - inside[y * width + x])) <= 1);
                            if (!right && off++ == 0) {
                                first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) +
                                        " for " + std::to_string(expected);
                            }
                        }
                    }
                    EXPECT_EQ(off, 0) << line.name << (replacing ? ", replacing" : "") << "\n  " << program
                                      << "\n  first at " << first;
                }
            }
        }
    }
    std::printf("%d of %d strokes cover what their clip shows\n", covering, cases);
}

// Square-capped dashes whose gaps are narrower than the line cover what
// the one line does: cairo's pixels of the dashes and of the line agree
// but for the few levels cairo's rounding of each dash adds to its edges.
TEST(SquareDashes, CoverWhatTheirOneLineCovers) {
    const AffineTransform transforms[] = {{1, 0, 0, 1, 0, 0}, {0.8f, 0.6f, -0.6f, 0.8f, 90, -40}, {1, 0.2f, 0.5f, 1, -40, 0}};
    const std::vector<double> dashes[] = {{0.25, 0.25, 0.1, 0.25, 0.25, 0.1}, {0, 2}, {3, 2.5}, {1, 0.5}};
    const double widths[] = {3, 12, 250};
    std::mt19937 random(77);
    std::uniform_real_distribution<double> unit(0, 1);
    int merged = 0;
    for (const AffineTransform& t : transforms) {
        for (const std::vector<double>& dash : dashes) {
            for (double w : widths) {
                const DevicePath path = polyline({{20 + 100 * unit(random), 20 + 160 * unit(random)},
                                                  {180 + 120 * unit(random), 20 + 160 * unit(random)}});
                StrokeSettings stroke;
                stroke.width = w;
                stroke.cap = LineCap::square;
                stroke.dash = dash;
                const std::optional<DevicePath> solid = solid_square_dashes(path, stroke, t);
                bool gaps_closed = true;
                for (size_t i = 1; i < dash.size(); i += 2) gaps_closed = gaps_closed && dash[i] < w;
                ASSERT_EQ(solid.has_value(), gaps_closed) << "width " << w;
                if (!solid) continue;
                ++merged;
                StrokeSettings line = stroke;
                line.dash.clear();
                const auto draw = [&](const DevicePath& p, const StrokeSettings& s) {
                    return test::fine_stroke_coverage(p, s, t, width, height);
                };
                const std::vector<uint8_t> dashed = draw(path, stroke), one = draw(*solid, line);
                // cairo rounds each dash's sides to its fixed point apart, so
                // the edge pixels of the dashes wobble around the line's.
                int most = 0;
                for (size_t i = 0; i < dashed.size(); ++i) most = std::max(most, std::abs(dashed[i] - one[i]));
                EXPECT_LE(most, 20) << "width " << w << ", dash of " << dash.size();
            }
        }
    }
    EXPECT_GT(merged, 10);
    // A polyline, a round cap and a gap as wide as the line keep their
    // dashes, and so does a level line, which cairo cuts as rectangles.
    StrokeSettings stroke;
    stroke.width = 4;
    stroke.cap = LineCap::square;
    stroke.dash = {1, 4};
    EXPECT_FALSE(solid_square_dashes(polyline({{0, 0}, {100, 1}}), stroke, transforms[0]));
    stroke.dash = {1, 3.5};
    EXPECT_TRUE(solid_square_dashes(polyline({{0, 0}, {100, 1}}), stroke, transforms[0]));
    EXPECT_FALSE(solid_square_dashes(polyline({{0, 0}, {100, 0}}), stroke, transforms[0]));
    EXPECT_FALSE(solid_square_dashes(polyline({{0, 0}, {100, 1}, {100, 50}}), stroke, transforms[0]));
    stroke.cap = LineCap::round;
    EXPECT_FALSE(solid_square_dashes(polyline({{0, 0}, {100, 1}}), stroke, transforms[0]));
}

// Square-capped dashes whose outline is narrower than 64 pixels need no
// marker and are not drawn as one line: the canvas draws them as cairo
// dashes them, to the level, also where their caps close their gaps.
TEST(SquareDashes, UnderSixtyFourPixelsAreDrawnAsCairoDashesThem) {
    struct Case {
        const char* dash;
        double dash_values[3];
        double width, x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"[0.5,1.5]", {0.5, 1.5}, 12, 20.3, 30.2, 50.7, 40.9},
        {"[1,3]", {1, 3}, 7, 15.3, 20.2, 55.7, 44.9},
        {"[3,2]", {3, 2}, 20, 25.3, 30.2, 45.7, 35.9},
        {"[0.25,0.25,0.1]", {0.25, 0.25, 0.1}, 6, 10.5, 10.25, 50.5, 30.75},
        {"[0,2]", {0, 2}, 9, 30.6, 12.1, 12.4, 44.8},
    };
    constexpr uint32_t w = 80, h = 60;
    for (const Case& c : cases) {
        test::Canvas canvas;
        canvas.width = w;
        canvas.height = h;
        canvas.target = Pixmap::transparent(w, h);
        canvas.run(R"([["ss","#000"],["lc","square"],["lw",)" + number(c.width) + R"(],["ld",)" + c.dash +
                   R"(],["bp"],["m",)" + number(c.x0) + "," + number(c.y0) + R"(],["l",)" + number(c.x1) + "," +
                   number(c.y1) + R"(],["s"]])");
        CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
        {
            CairoContext context = raster_context(surface.get());
            cairo_t* cr = context.get();
            cairo_set_line_width(cr, c.width);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
            const int count = c.dash_values[2] > 0 ? 3 : 2;
            cairo_set_dash(cr, c.dash_values, count, 0);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
            cairo_move_to(cr, c.x0, c.y0);
            cairo_line_to(cr, c.x1, c.y1);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface.get());
        const uint8_t* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        int most = 0;
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                const int got = canvas.target.pixels[(size_t{y} * w + x) * 4 + pixel_alpha];
                most = std::max(most, std::abs(got - int{data[y * stride + x]}));
            }
        }
        EXPECT_EQ(most, 0) << c.dash << ", width " << c.width;
    }
}

}  // namespace
}  // namespace qz
