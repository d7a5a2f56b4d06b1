#pragma once
// The drawing state of one canvas, kept from batch to batch, and the fill
// and stroke styles it holds.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "canvas/affine_transform.h"
#include "canvas/canvas_path.h"
#include "canvas/composite_operation.h"
#include "canvas/css_color.h"
#include "canvas/pixel_rect.h"

namespace qz {

// One colour stop of a gradient style that passed the stop rules: a numeric
// offset (unclamped, single precision) and a parsed colour.
struct GradientStop {
    float offset = 0;
    Color color;
    bool operator==(const GradientStop&) const = default;
};

// A gradient style as the batch carried it. `json` is the compact JSON text
// of the value (any non-string value is held this way); the other fields are
// what the rasterizer reads from it: "g" equal to "l" makes a linear
// gradient, anything else a two-circle radial one.
struct GradientSpec {
    std::string json;
    bool linear = false;
    float x0 = 0, y0 = 0, r0 = 0;
    float x1 = 0, y1 = 0, r1 = 0;
    std::vector<GradientStop> stops;
    bool operator==(const GradientSpec&) const = default;
};

using DrawStyle = std::variant<Color, GradientSpec>;

enum class LineCap : uint8_t { butt, round, square };
enum class LineJoin : uint8_t { miter, round, bevel, miter_clip };

// The clip: device-space paths, each narrowing the one it was made inside.
// A chain is immutable and shared, so saving a state costs one reference
// whatever the clip, and a clip never holds pixels of any target size.
struct ClipPath;
using ClipChain = std::shared_ptr<const ClipPath>;
struct ClipPath {
    DevicePath path;  // filled with the non-zero rule, anti-aliased
    ClipChain outer;  // the clip this one was made inside; none for the first
    uint64_t hash = 1;  // of the path and the outer clip (command fingerprints)
};

struct DrawState {
    std::string font = "10px sans-serif";
    float font_size = 10;  // the CSS pixel size `font` gives
    std::string text_align = "start";
    std::string text_baseline = "alphabetic";
    std::vector<float> line_dash;
    DrawStyle fill_style = Color{0, 0, 0, 1};
    DrawStyle stroke_style = Color{0, 0, 0, 1};
    AffineTransform transform;
    Color shadow_color{0, 0, 0, 0};
    ClipChain clip_paths;
    std::optional<PixelRect> clip_bounds;  // bounds of every clip so far
    float line_width = 1.0f;
    float global_alpha = 1.0f;
    float shadow_blur = 0;
    float shadow_offset_x = 0;
    float shadow_offset_y = 0;
    bool image_smoothing = true;
    LineCap line_cap = LineCap::butt;
    LineJoin line_join = LineJoin::miter;
    CompositeOperation composite_operation = CompositeOperation::source_over;

    bool operator==(const DrawState&) const = default;
};

DrawState default_draw_state();
DrawState clone_draw_state(const DrawState& state);

// A copy for redrawing a tile: transform = base × state transform, clips
// emptied.
DrawState draw_state_for_replay(const DrawState& state, const AffineTransform& base);

// Fills and text draw a shadow when its colour shows and it is blurred or
// offset.
inline bool shadow_due(const DrawState& state) {
    return state.shadow_color.a > 0 &&
           (state.shadow_blur > 0 || state.shadow_offset_x != 0 || state.shadow_offset_y != 0);
}

}  // namespace qz
