// Strokes and cairo's coarse rasterizer. That rasterizer keeps room for as
// many coverage spans per pixel row as the stroke's box is pixels wide,
// and a row of dashes or of many thin lines can need one more. Strokes of
// every dash, cap, width and scale draw without writing past that room
// (tests/CMakeLists.txt runs them, and wide rings drawn coarsely, once
// more under glibc's checking allocator, which aborts on such a write):
// only strokes whose outline stays narrower than the room cairo keeps
// inside the rasterizer, and rings around convex loops, whose rows hold
// few runs of coverage, are drawn coarsely. The outline's reach that the
// first rests on holds cairo's own outline of generated strokes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "batch_runs.h"
#include "canvas/cairo_handles.h"
#include "canvas/canvas_raster.h"
#include "canvas/stroke_outline.h"

namespace qz {
namespace {

using test::number;

// ---------------------------------------------------------------------------
// Dense strokes drawn through the executor.

struct DenseStroke {
    const char* dash;  // the "ld" list
    const char* what;
};

constexpr DenseStroke dense_strokes[] = {
    {"[0.5,1.5]", "the reported dash"},
    {"[0,2]", "dots of zero length"},
    {"[0.1,0.3]", "dashes shorter than a pixel"},
    {"[2,1,0.5,1]", "four entries"},
    {"[1,0.5,0.25]", "an odd list, doubled"},
    {"[]", "solid: many parallel lines in one path"},
};

constexpr const char* caps[] = {"butt", "round", "square"};
constexpr double widths[] = {0.3, 0.5, 0.75, 1, 1.5, 2, 3, 4};
constexpr double scales[] = {1, 1.5, 2};

// A line of about 59 units at the offsets of the report's frames, and
// three more at steeper angles; for the solid case, a row of parallel
// lines across the canvas instead.
std::string dense_paths(bool solid, int variant) {
    std::string text = R"(["bp"])";
    if (solid) {
        const double step = 1 + 0.37 * variant, slant = 0.05 * variant;
        for (int i = 0; i < 40; ++i) {
            const double x = 2.5 + i * step;
            text += R"(,["m",)" + number(x) + ",4],[\"l\"," + number(x + slant * 20) + ",24]";
        }
        return text;
    }
    const double f = variant;
    const double ox = 64 + 0.5 * f + 3.588 * std::sin(0.6178 * f), oy = 12 + 3.17 * std::sin(0.39 * f);
    const double angle = variant < 8 ? 0 : 0.3 * (variant - 7);
    const double dx = -59 * std::cos(angle), dy = 1 + 59 * std::sin(angle);
    return text + R"(,["m",)" + number(ox) + "," + number(oy) + "],[\"l\"," + number(ox + dx) + "," +
           number(oy + dy) + "]";
}

TEST(DenseStrokes, OfEveryDashCapWidthAndScaleDrawWithoutOverrunningCairosRowOfSpans) {
    for (const DenseStroke& stroke : dense_strokes) {
        const bool solid = std::string(stroke.dash) == "[]";
        for (const char* cap : caps) {
            for (double width : widths) {
                for (double scale : scales) {
                    test::Canvas canvas;
                    canvas.width = 240;
                    canvas.height = 96;
                    canvas.target = Pixmap::transparent(canvas.width, canvas.height);
                    std::string batch = R"([["tf",)" + number(scale) + ",0,0," + number(scale) +
                                        R"(,0,0],["ss","#fff"],["lw",)" + number(width) + R"(],["lc",")" + cap +
                                        R"("],["ld",)" + stroke.dash + "]";
                    for (int variant = 0; variant < 11; ++variant) {
                        batch += ',';
                        batch += dense_paths(solid, variant);
                        batch += R"(,["s"])";
                    }
                    canvas.run(batch + "]");
                    size_t inked = 0;
                    for (size_t i = pixel_alpha; i < canvas.target.pixels.size(); i += 4) inked += canvas.target.pixels[i] > 0;
                    // Dashes of zero length show only their caps.
                    const bool invisible = std::string(stroke.dash) == "[0,2]" && std::string(cap) == "butt";
                    EXPECT_EQ(inked > 0, !invisible)
                        << stroke.what << ", " << cap << " caps, width " << width << ", scale " << scale;
                }
            }
        }
    }
}

// Rings around convex loops of every size are drawn coarsely however wide:
// circles, flat ellipses, rounded rectangles and polygons of many sides,
// turned, mirrored, thin and as thick as allowed, whole or cut by the
// target's edge.
TEST(ConvexRings, AreDrawnCoarselyAtAnyWidthWithinCairosRowOfSpans) {
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 480, 360));
    const PathBounds anywhere{-1e5, -1e5, 1e5, 1e5};
    std::mt19937 random(38);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 1500; ++i) {
        const float r = 10 + 250 * unit(random) * unit(random), start = 6.2831855f * unit(random);
        PathBuilder path;
        switch (i % 4) {
            case 0: append_arc(path, 0, 0, r, r, 0, start, start + 6.2831855f, random() % 2); break;
            case 1:
                append_arc(path, 0, 0, r, r * (0.01f + unit(random)), 3 * unit(random), 0, 6.2831855f, false);
                path.close();
                break;
            case 2:
                append_round_rect(path, -r, -r / 3, 2 * r * unit(random) + 4, r * unit(random) + 4, 2 + r * unit(random));
                break;
            default: {
                const int sides = 3 + static_cast<int>(random() % 200);
                for (int k = 0; k < sides; ++k) {
                    const float angle = 6.2831855f * k / sides;
                    if (k == 0) path.move_to(r * std::cos(angle), r * std::sin(angle));
                    else path.line_to(r * std::cos(angle), r * std::sin(angle));
                }
                path.close();
                break;
            }
        }
        const float scale = 0.5f + 1.5f * unit(random), angle = 6.2831855f * unit(random);
        const float mirror = unit(random) < 0.2f ? -1 : 1;
        const AffineTransform t =
            AffineTransform::from_canvas(scale * std::cos(angle), scale * std::sin(angle), -mirror * scale * std::sin(angle),
                                         mirror * scale * std::cos(angle), 480 * unit(random), 360 * unit(random));
        const std::optional<DevicePath> device = map_path(path, t);
        ASSERT_TRUE(device);
        const PathBounds& b = device->bounds;
        const double thickest = 0.99 * std::min(b.right - b.left, b.bottom - b.top) / 2 / scale;
        StrokeSettings stroke;
        stroke.width = unit(random) < 0.6f ? 0.3 + 4 * unit(random) : thickest * unit(random);
        stroke.width = std::min(stroke.width, thickest);
        stroke.cap = random() % 2 ? LineCap::butt : LineCap::round;
        // The ellipse closes by a speck of a segment, and rounded
        // rectangles may have specks for sides: they are rings only with
        // joins that stay within a half width.
        stroke.join = random() % 2 || i % 4 == 1 || i % 4 == 2 ? LineJoin::round : LineJoin::miter;
        EXPECT_TRUE(strokes_one_convex_ring(*device, stroke, t)) << "ring " << i;
        CairoContext context = raster_context(surface.get());
        cairo_t* cr = context.get();
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        append_fitted_path(cr, *device, anywhere, false);
        set_stroke_style(cr, stroke, t, stroke_antialias(*device, stroke, t, false));
        cairo_stroke(cr);
        EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << "ring " << i;
    }
}

// ---------------------------------------------------------------------------
// The choice of rasterizer.

struct AntialiasCase {
    const char* name;
    std::function<void(PathBuilder&)> build;
    double width;
    LineJoin join;
    AffineTransform transform;
    cairo_antialias_t expected;
    LineCap cap = LineCap::butt;
    std::vector<double> dash = {};
    bool clip_in_pieces = false;
};

void circle(PathBuilder& path, float radius) { append_arc(path, 60, 60, radius, radius, 0, 0, 6.2831855f, false); }

// Turns of 140° between sideways strokes, whose miters reach almost three
// half widths to either side.
void zigzag(PathBuilder& path) {
    path.move_to(10, 10);
    for (int i = 1; i < 4; ++i) path.line_to(i % 2 ? 28.8f : 10, 10 + 6.84f * i);
}

void star(PathBuilder& path) {
    for (int i = 0; i < 10; ++i) {
        const float angle = 0.62831855f * i, radius = i % 2 ? 20.0f : 50.0f;
        if (i == 0) path.move_to(60 + radius * std::cos(angle), 60 + radius * std::sin(angle));
        else path.line_to(60 + radius * std::cos(angle), 60 + radius * std::sin(angle));
    }
    path.close();
}

const AffineTransform one{};
const AffineTransform twice = AffineTransform::from_canvas(2, 0, 0, 2, 0, 0);
const AffineTransform turned = AffineTransform::from_canvas(1.2f, 0.5f, -0.5f, 1.2f, 0, 0);

const AntialiasCase antialias_cases[] = {
    {"a HUD's circle of radius 20 and width 3", [](PathBuilder& p) { circle(p, 20); }, 3, LineJoin::miter, one,
     CAIRO_ANTIALIAS_FAST},
    {"a line of 40 pixels",
     [](PathBuilder& p) {
         p.move_to(10, 10);
         p.line_to(50, 12);
     },
     2, LineJoin::miter, one, CAIRO_ANTIALIAS_FAST},
    {"a square's outline of 40 pixels, mitered at right angles", [](PathBuilder& p) { append_rect(p, 10, 10, 40, 40); },
     4, LineJoin::miter, one, CAIRO_ANTIALIAS_FAST},
    {"a zigzag of width 16, mitered", zigzag, 16, LineJoin::miter, one, CAIRO_ANTIALIAS_DEFAULT},
    {"the same zigzag, bevelled", zigzag, 16, LineJoin::bevel, one, CAIRO_ANTIALIAS_FAST},
    {"the report's dashed line of 118 pixels",
     [](PathBuilder& p) {
         p.move_to(34, 9);
         p.line_to(-25, 10);
     },
     0.75, LineJoin::miter, twice, CAIRO_ANTIALIAS_DEFAULT, LineCap::square, {0.5, 1.5}},
    // Rings around convex loops, however wide.
    {"a circle of radius 34", [](PathBuilder& p) { circle(p, 34); }, 3, LineJoin::miter, one, CAIRO_ANTIALIAS_FAST},
    {"a circle of radius 300, turned", [](PathBuilder& p) { circle(p, 300); }, 6, LineJoin::round, turned,
     CAIRO_ANTIALIAS_FAST, LineCap::round},
    {"a flat ellipse, closed", [](PathBuilder& p) { append_arc(p, 60, 60, 200, 10, 0.3f, 0, 6.2831855f, true); p.close(); },
     2, LineJoin::round, one, CAIRO_ANTIALIAS_FAST},
    {"a rounded rectangle of 300 pixels", [](PathBuilder& p) { append_round_rect(p, 10, 10, 300, 40, 8); }, 2,
     LineJoin::miter, one, CAIRO_ANTIALIAS_FAST},
    {"a rectangle of 300 pixels, turned", [](PathBuilder& p) { append_rect(p, 10, 10, 300, 40); }, 2, LineJoin::bevel,
     turned, CAIRO_ANTIALIAS_FAST},
    // Wide strokes that are not such rings.
    {"a circle of radius 34 under a clip of several rectangles", [](PathBuilder& p) { circle(p, 34); }, 3,
     LineJoin::miter, one, CAIRO_ANTIALIAS_DEFAULT, LineCap::butt, {}, true},
    {"a dashed circle of radius 34", [](PathBuilder& p) { circle(p, 34); }, 3, LineJoin::miter, one,
     CAIRO_ANTIALIAS_DEFAULT, LineCap::butt, {4, 2}},
    {"a circle of radius 34 with square caps where it meets itself", [](PathBuilder& p) { circle(p, 34); }, 3,
     LineJoin::miter, one, CAIRO_ANTIALIAS_DEFAULT, LineCap::square},
    {"three quarters of a circle of radius 34",
     [](PathBuilder& p) { append_arc(p, 60, 60, 34, 34, 0, 0, 4.712389f, false); }, 3, LineJoin::miter, one,
     CAIRO_ANTIALIAS_DEFAULT},
    {"two circles in one path",
     [](PathBuilder& p) {
         circle(p, 34);
         append_arc(p, 200, 60, 34, 34, 0, 0, 6.2831855f, false);
     },
     3, LineJoin::miter, one, CAIRO_ANTIALIAS_DEFAULT},
    {"a star of radius 50", star, 2, LineJoin::miter, one, CAIRO_ANTIALIAS_DEFAULT},
    {"a pentagon gone round twice",
     [](PathBuilder& p) {
         for (int i = 0; i <= 10; ++i) {
             const float angle = 1.2566371f * i;
             if (i == 0) p.move_to(60 + 50 * std::cos(angle), 60 + 50 * std::sin(angle));
             else p.line_to(60 + 50 * std::cos(angle), 60 + 50 * std::sin(angle));
         }
     },
     2, LineJoin::round, one, CAIRO_ANTIALIAS_DEFAULT, LineCap::round},
    {"a circle of radius 34 stroked wider than a quarter of it", [](PathBuilder& p) { circle(p, 34); }, 40,
     LineJoin::miter, one, CAIRO_ANTIALIAS_DEFAULT},
};

TEST(StrokeAntialias, IsCoarseOnlyForOutlinesNarrowerThanCairosRoomAndForConvexRings) {
    for (const AntialiasCase& c : antialias_cases) {
        // A partial redraw moves a drawing by whole pixels, a HUD picture
        // by any amount: the choice stays.
        for (const float shift : {0.0f, 0.37f, 11.5f}) {
            AffineTransform transform = c.transform;
            transform.tx += shift;
            PathBuilder path;
            c.build(path);
            const std::optional<DevicePath> device = map_path(path, transform);
            ASSERT_TRUE(device) << c.name;
            StrokeSettings stroke;
            stroke.width = c.width;
            stroke.join = c.join;
            stroke.cap = c.cap;
            stroke.dash = c.dash;
            EXPECT_EQ(stroke_antialias(*device, stroke, transform, c.clip_in_pieces), c.expected)
                << c.name << ", moved by " << shift;
        }
    }
}

// ---------------------------------------------------------------------------
// The outline's reach against cairo's outline.

// A generated path in user space, within about 80 units of the origin.
PathBuilder generated_path(std::mt19937& random) {
    std::uniform_real_distribution<float> place(0, 80), unit(0, 1);
    PathBuilder path;
    switch (random() % 6) {
        case 0: {  // a polyline, sharp turns included, open or closed
            path.move_to(place(random), place(random));
            const int points = 1 + static_cast<int>(random() % 9);
            for (int i = 0; i < points; ++i) path.line_to(place(random), place(random));
            if (random() % 2) path.close();
            break;
        }
        case 1: {  // steps of a pixel's fraction, some of them empty
            float x = place(random), y = place(random);
            path.move_to(x, y);
            for (int i = 0; i < 12; ++i) {
                const float step = unit(random) < 0.2f ? 0 : std::pow(10.0f, -3 * unit(random));
                const float turn = 6.2831855f * unit(random);
                x += step * std::cos(turn) + (i % 4 == 3 ? 3 : 0);
                y += step * std::sin(turn);
                path.line_to(x, y);
            }
            break;
        }
        case 2: {  // arcs and ellipses, joined by lines
            const int arcs = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < arcs; ++i) {
                const float radius = 0.2f + 30 * unit(random) * unit(random);
                append_arc(path, place(random), place(random), radius, radius * (0.3f + unit(random)),
                           6.2831855f * unit(random), 12 * unit(random) - 6, 12 * unit(random) - 6, random() % 2);
            }
            if (random() % 2) path.close();
            break;
        }
        case 3: {  // cubics, with cusps and coinciding control points
            path.move_to(place(random), place(random));
            for (int i = 0; i < 3; ++i) {
                const float x = place(random), y = place(random);
                const bool tied = random() % 3 == 0;
                path.cubic_to(tied ? x : place(random), tied ? y : place(random), place(random), place(random), x, y);
            }
            break;
        }
        case 4:  // rectangles
            for (int i = 0; i < 2; ++i) append_rect(path, place(random), place(random), place(random) / 2, place(random) / 2);
            break;
        default: {  // many lines in one path
            const float step = 0.5f + 3 * unit(random), slant = unit(random) - 0.5f;
            for (int i = 0; i < 20; ++i) {
                path.move_to(i * step, 0);
                path.line_to(i * step + slant * 20, 20 + 10 * unit(random));
            }
            break;
        }
    }
    return path;
}

StrokeSettings generated_stroke(std::mt19937& random) {
    static const std::vector<double> dashes[] = {{}, {}, {0.5, 1.5}, {0, 2}, {0.1, 0.3}, {2, 1, 0.5, 1}, {5, 5}};
    std::uniform_real_distribution<double> unit(0, 1);
    StrokeSettings stroke;
    stroke.width = 0.3 + 8 * unit(random) * unit(random);
    stroke.cap = static_cast<LineCap>(random() % 3);
    stroke.join = static_cast<LineJoin>(random() % 3);
    stroke.dash = dashes[random() % std::size(dashes)];
    return stroke;
}

// Transforms under which cairo's box of a stroke in user space is its box
// in device space mapped back exactly: scales along the axes and quarter
// turns, mirrored or not.
const AffineTransform box_keeping_transforms[] = {
    AffineTransform::from_canvas(1, 0, 0, 1, 0.25f, 0.5f),  AffineTransform::from_canvas(1.5f, 0, 0, 1.5f, 3, 1),
    AffineTransform::from_canvas(2, 0, 0, 2, 0.5f, 0),      AffineTransform::from_canvas(2, 0, 0, 1, 0, 0),
    AffineTransform::from_canvas(1, 0, 0, 3, 0, 0.75f),     AffineTransform::from_canvas(-1.5f, 0, 0, 1.5f, 200, 0),
    AffineTransform::from_canvas(0.5f, 0, 0, 0.5f, 0, 0),   AffineTransform::from_canvas(0, 1.5f, -1.5f, 0, 200, 0),
    AffineTransform::from_canvas(0, -2, 2, 0, 0, 200),      AffineTransform::from_canvas(0, 1, 2, 0, 0, 0),
};

// The box of a box's corners under the transform.
PathBounds mapped_box(const AffineTransform& t, double x0, double y0, double x1, double y1) {
    PathBounds box{1e300, 1e300, -1e300, -1e300};
    for (const double x : {x0, x1}) {
        for (const double y : {y0, y1}) {
            const double dx = t.sx * x + t.kx * y + t.tx, dy = t.ky * x + t.sy * y + t.ty;
            box = {std::min(box.left, dx), std::min(box.top, dy), std::max(box.right, dx), std::max(box.bottom, dy)};
        }
    }
    return box;
}

TEST(StrokeOutlineReach, HoldsCairosOutlineOfGeneratedStrokes) {
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    const PathBounds anywhere{-1e5, -1e5, 1e5, 1e5};
    for (uint32_t seed = 1; seed <= 10000; ++seed) {
        std::mt19937 random(seed);
        const PathBuilder path = generated_path(random);
        const StrokeSettings stroke = generated_stroke(random);
        const AffineTransform& t = box_keeping_transforms[random() % std::size(box_keeping_transforms)];
        const std::optional<DevicePath> device = map_path(path, t);
        if (!device) continue;
        CairoContext context = raster_context(surface.get());
        cairo_t* cr = context.get();
        append_fitted_path(cr, *device, anywhere, false);
        set_stroke_style(cr, stroke, t, CAIRO_ANTIALIAS_FAST);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
        if (x0 == x1 && y0 == y1) continue;  // nothing stroked
        const auto [left, top, right, bottom] = mapped_box(t, x0, y0, x1, y1);
        const double reach = stroke_outline_reach(*device, stroke, t);
        const ReachRange range = stroke_outline_reach_range(stroke, t);
        EXPECT_TRUE(range.least <= reach && reach <= range.most) << "seed " << seed;
        const PathBounds& b = device->bounds;
        EXPECT_TRUE(left >= b.left - reach && right <= b.right + reach && top >= b.top - reach &&
                    bottom <= b.bottom + reach)
            << "seed " << seed << ": cairo's outline (" << left << ", " << top << ") - (" << right << ", " << bottom
            << ") beyond the path's box (" << b.left << ", " << b.top << ") - (" << b.right << ", " << b.bottom
            << ") grown by " << reach;
    }
}

}  // namespace
}  // namespace qz
