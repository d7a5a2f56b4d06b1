// Wide strokes of dashes whose round or square caps close their gaps,
// drawn as the runs those dashes make: cairo's pixels of the dashes and
// of the runs agree but for the levels that the notches left between the
// runs' dashes and cairo's rounding of each dash's sides give.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "canvas/cairo_handles.h"
#include "canvas/canvas_raster.h"
#include "canvas/dash_runs.h"
#include "fine_stroke.h"

namespace qz {
namespace {

constexpr uint32_t width = 320, height = 200;

DevicePath path_of(const std::vector<PathVerb>& verbs, const std::vector<double>& coords) {
    DevicePath path{verbs, coords, {INFINITY, INFINITY, -INFINITY, -INFINITY}};
    for (size_t i = 0; i + 1 < coords.size(); i += 2) {
        path.bounds = {std::min(path.bounds.left, coords[i]), std::min(path.bounds.top, coords[i + 1]),
                       std::max(path.bounds.right, coords[i]), std::max(path.bounds.bottom, coords[i + 1])};
    }
    return path;
}

std::vector<uint8_t> drawn(const DevicePath& path, const StrokeSettings& stroke, const AffineTransform& t) {
    return test::fine_stroke_coverage(path, stroke, t, width, height);
}

using enum PathVerb;

TEST(DashRuns, CoverWhatTheirDashesCover) {
    const struct {
        const char* name;
        DevicePath path;
    } paths[] = {
        {"a line", path_of({move, line}, {30.3, 40.7, 290.6, 150.2})},
        {"a polyline with a sharp and a slight corner",
         path_of({move, line, line, line}, {20.5, 30.2, 250.4, 90.7, 60.3, 170.1, 300.2, 178.6})},
        {"a closed polygon", path_of({move, line, line, line, close}, {60.2, 40.4, 260.7, 60.1, 220.3, 170.6, 80.9, 150.2})},
        {"a curve and a line", path_of({move, cubic, move, line},
                                       {20.1, 180.3, 100.4, 10.2, 220.6, 10.8, 300.3, 170.5, 40.2, 100.6, 280.7, 110.1})},
        {"a closed round", path_of({move, cubic, cubic, close}, {160, 40, 240, 40, 240, 160, 160, 160, 80, 160, 80, 40, 160, 40})},
    };
    const AffineTransform transforms[] = {{1, 0, 0, 1, 0, 0}, {0.8f, 0.6f, -0.6f, 0.8f, 90, -40}, {1, 0.2f, 0.5f, 1, -40, 0}};
    const std::vector<double> dashes[] = {{0.25, 0.25, 0.1, 0.25, 0.25, 0.1}, {0, 2}, {2.65, 0.0022, 7.68, 1.74}, {4, 130}};
    const LineJoin joins[] = {LineJoin::round, LineJoin::miter, LineJoin::bevel};
    int merged = 0;
    for (const auto& [name, path] : paths) {
        for (const AffineTransform& t : transforms) {
            for (const std::vector<double>& dash : dashes) {
                for (LineJoin join : joins) {
                    StrokeSettings stroke;
                    stroke.width = 120;
                    stroke.cap = LineCap::round;
                    stroke.join = join;
                    stroke.dash = dash;
                    const std::optional<DevicePath> runs = dash_runs(path, stroke, t);
                    // A gap wider than the line never closes.
                    if (dash[1] > stroke.width) {
                        EXPECT_FALSE(runs) << name;
                    }
                    if (!runs) continue;
                    ++merged;
                    StrokeSettings solid = stroke;
                    solid.dash.clear();
                    const std::vector<uint8_t> dashed = drawn(path, stroke, t), one = drawn(*runs, solid, t);
                    int most = 0;
                    double ink = 0, change = 0;
                    for (size_t i = 0; i < dashed.size(); ++i) {
                        most = std::max(most, std::abs(dashed[i] - one[i]));
                        ink += dashed[i];
                        change += one[i] - dashed[i];
                    }
                    const std::string what = std::string(name) + ", join " + std::to_string(int(join)) +
                                             ", dash of " + std::to_string(dash.size());
                    // cairo's caps are polygons a quarter pixel at most
                    // inside their discs: the dashes' sides wobble by
                    // up to that about the runs'.
                    EXPECT_LE(most, 40) << what;
                    EXPECT_LE(std::fabs(change), ink * 0.005) << what;
                }
            }
        }
    }
    EXPECT_GT(merged, 60);
}

// Dashes keep their own shape where runs would not have it: flat or
// square ends, corners whose bevels (or miters cut to bevels) the caps
// beside them stick out of, and outlines that cannot be 64 pixels wide.
TEST(DashRuns, AreOnlyForWideRoundCappedStrokesWhoseJoinsHoldTheirCaps) {
    const DevicePath corner = path_of({move, line, line}, {20, 30, 250, 90, 60, 170});
    const DevicePath sharper = path_of({move, line, line}, {20, 30, 250, 90, 30, 100});
    const DevicePath gentle = path_of({move, line, line}, {20, 30, 150, 30, 280, 30.13});
    StrokeSettings stroke;
    stroke.width = 120;
    stroke.cap = LineCap::round;
    stroke.join = LineJoin::round;
    stroke.dash = {0.25, 0.25};
    const AffineTransform identity{};
    EXPECT_TRUE(dash_runs(corner, stroke, identity));
    EXPECT_TRUE(dash_runs(sharper, stroke, identity));
    for (LineCap cap : {LineCap::butt, LineCap::square}) {
        stroke.cap = cap;
        EXPECT_FALSE(dash_runs(corner, stroke, identity));
    }
    stroke.cap = LineCap::round;
    stroke.join = LineJoin::miter;
    EXPECT_TRUE(dash_runs(corner, stroke, identity));
    EXPECT_FALSE(dash_runs(sharper, stroke, identity));
    stroke.join = LineJoin::bevel;
    EXPECT_FALSE(dash_runs(corner, stroke, identity));
    // A bevel of a corner that turns a thousandth of a radian is as good
    // as round.
    EXPECT_TRUE(dash_runs(gentle, stroke, identity));
    stroke.width = 20;
    EXPECT_FALSE(dash_runs(path_of({move, line}, {20, 30, 50, 40}), stroke, identity));
}

}  // namespace
}  // namespace qz
