#pragma once
// The canvas command stream as typed commands. The parser turns each JSON
// command of a batch into one of these structs with its arguments already
// converted; a command it cannot use never becomes one. The executor reads
// only these.

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "canvas/affine_transform.h"
#include "canvas/composite_operation.h"
#include "canvas/css_color.h"
#include "canvas/draw_state.h"

namespace qz {

// State ops.
struct SaveState {};                                // sv
struct RestoreState {};                             // rs
struct ResetState {};                               // rst: defaults, empty save stack
struct SetTransform { AffineTransform matrix; };    // tf
struct ApplyTransform { AffineTransform matrix; };  // x
struct SetFillStyle { DrawStyle style; };           // fs
struct SetStrokeStyle { DrawStyle style; };         // ss
struct SetLineWidth { float width = 1; };           // lw
struct SetLineCap { LineCap cap = LineCap::butt; };            // lc
struct SetLineJoin { LineJoin join = LineJoin::miter; };       // lj
struct SetGlobalAlpha { float alpha = 1; };                    // ga
struct SetComposite { CompositeOperation mode = CompositeOperation::source_over; };  // gc
struct SetFont { std::string font; float size = 10; };        // ft
struct SetTextAlign { std::string align; };                    // ta
struct SetTextBaseline { std::string baseline; };              // tb
struct SetShadowColor { Color color; };                        // sc
struct SetShadowBlur { float blur = 0; };                      // sb
struct SetShadowOffsetX { float offset = 0; };                 // sx
struct SetShadowOffsetY { float offset = 0; };                 // sy
struct SetImageSmoothing { bool enabled = true; };             // sm
struct SetLineDash { std::vector<float> dash; };               // ld

// Path ops, in user space.
struct BeginPath {};                                                 // bp
struct ClosePath {};                                                 // cp
struct MoveTo { float x = 0, y = 0; };                               // m
struct LineTo { float x = 0, y = 0; };                               // l
struct QuadraticCurveTo { float cpx = 0, cpy = 0, x = 0, y = 0; };   // q
struct BezierCurveTo { float c1x = 0, c1y = 0, c2x = 0, c2y = 0, x = 0, y = 0; };  // b
struct Arc { float x = 0, y = 0, radius = 0, start = 0, end = 0; bool counterclockwise = false; };  // a
struct Ellipse {                                                     // e
    float x = 0, y = 0, radius_x = 0, radius_y = 0, rotation = 0, start = 0, end = 0;
    bool counterclockwise = false;
};
struct RectPath { float x = 0, y = 0, w = 0, h = 0; };                 // r
struct RoundRectPath { float x = 0, y = 0, w = 0, h = 0, radius = 0; };  // rr
struct Clip {};                                                      // clip

// Drawing ops.
struct FillPath { FillRule rule = FillRule::nonzero; };   // f
struct StrokePath {};                                     // s
struct FillRect { float x = 0, y = 0, w = 0, h = 0; };    // fr
struct StrokeRect { float x = 0, y = 0, w = 0, h = 0; };  // sr
struct ClearRect { float x = 0, y = 0, w = 0, h = 0; };   // cr
struct DrawImage {                                        // di
    uint32_t source = 0;
    float sx = 0, sy = 0, sw = 0, sh = 0, dx = 0, dy = 0, dw = 0, dh = 0;
};
struct FillText { std::string text; float x = 0, y = 0; std::optional<float> max_width; };    // ftx
struct StrokeText { std::string text; float x = 0, y = 0; std::optional<float> max_width; };  // stx
struct PutImageData { std::vector<uint8_t> bytes; int32_t x = 0, y = 0, w = 0, h = 0; };     // pid

using CanvasCommand =
    std::variant<SaveState, RestoreState, ResetState, SetTransform, ApplyTransform, SetFillStyle,
                 SetStrokeStyle, SetLineWidth, SetLineCap, SetLineJoin, SetGlobalAlpha,
                 SetComposite, SetFont, SetTextAlign, SetTextBaseline, SetShadowColor,
                 SetShadowBlur, SetShadowOffsetX, SetShadowOffsetY, SetImageSmoothing,
                 SetLineDash, BeginPath, ClosePath, MoveTo, LineTo, QuadraticCurveTo,
                 BezierCurveTo, Arc, Ellipse, RectPath, RoundRectPath, Clip, FillPath, StrokePath,
                 FillRect, StrokeRect, ClearRect, DrawImage, FillText, StrokeText, PutImageData>;

// The op names in the order of the variant's alternatives.
inline constexpr std::string_view command_op_names[] = {
    "sv", "rs", "rst", "tf", "x",  "fs", "ss", "lw", "lc", "lj", "ga",   "gc", "ft", "ta",
    "tb", "sc", "sb",  "sx", "sy", "sm", "ld", "bp", "cp", "m",  "l",    "q",  "b",  "a",
    "e",  "r",  "rr",  "clip", "f", "s", "fr", "sr", "cr", "di", "ftx", "stx", "pid",
};
static_assert(std::size(command_op_names) == std::variant_size_v<CanvasCommand>);

inline std::string_view command_op_name(const CanvasCommand& command) {
    return command_op_names[command.index()];
}

// The path ops, bp to rr in variant order.
inline constexpr size_t first_path_op = 21;  // bp
inline constexpr size_t last_path_op = 30;   // rr
static_assert(command_op_names[first_path_op] == "bp" && command_op_names[last_path_op] == "rr");

// The first drawing op in variant order; every op from it on draws.
inline constexpr size_t first_drawing_op = 32;  // f
static_assert(command_op_names[first_drawing_op] == "f");

inline bool is_drawing_command(const CanvasCommand& command) {
    return command.index() >= first_drawing_op;
}

// A batch after parsing, in batch order.
using CanvasCommandBatch = std::vector<CanvasCommand>;

}  // namespace qz
