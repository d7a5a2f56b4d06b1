/*
 * Turns a JSON batch text into CanvasCommand values. parse_command_batch walks the outer array,
 * op_from_name maps each command's leading name to an Op, Arguments gathers the elements after it,
 * and parse_command builds the typed command, dropping it when the op cannot use its arguments.
 * Every numeric argument goes through command_number, command_id or command_pixel, so each is
 * narrowed through single precision the same way. Colour texts pass through a per-thread cache in
 * front of parse_css_color, and the simdjson parser is also kept per thread, so calls on one
 * thread reuse both.
 */
#include "canvas/command_parser.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <simdjson.h>

#include "base/json_read.h"
#include "base/base64.h"
#include "bridge/bridge_value.h"
#include "canvas/css_font.h"

namespace qz {

float command_number(double value) { return saturate_f32(value); }

// Narrows through single precision first. NaN, zero and negatives give 0. 4294967296.0f is 2^32,
// so anything from there up gives UINT32_MAX, while the largest float below it (4294967040) still
// fits. Fractions truncate: 7.9 gives 7.
uint32_t command_id(double value) {
    const float single = saturate_f32(value);
    if (!(single > 0)) return 0;
    if (single >= 4294967296.0f) return UINT32_MAX;
    return static_cast<uint32_t>(single);
}

// NaN gives 0. The literal 2147483647.0f rounds to 2^31 as a float, so the upper test catches 2^31
// and above, while 2147483520, the largest float below, still converts. -2^31 is exact in float.
// The cast truncates toward zero: -2.9 gives -2.
int32_t command_pixel(double value) {
    const float single = saturate_f32(value);
    if (std::isnan(single)) return 0;
    if (single >= 2147483647.0f) return INT32_MAX;
    if (single <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(single);
}

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The enumerators must keep the order of CanvasCommand's alternatives. The static_asserts at the
// end tie Op::f to first_drawing_op and Op::pid to the last alternative.
enum class Op : uint8_t {
    sv, rs, rst, tf, x, fs, ss, lw, lc, lj, ga, gc, ft, ta, tb, sc, sb, sx, sy, sm, ld,
    bp, cp, m, l, q, b, a, e, r, rr, clip, f, s, fr, sr, cr, di, ftx, stx, pid,
};

// Op names dispatched by length, then by their bytes.
std::optional<Op> op_from_name(std::string_view name) {
    // Compares only name.size() bytes, so it must be called only with texts of that same length;
    // the switch on the length guarantees this.
    auto is = [&](const char* text) { return std::memcmp(name.data(), text, name.size()) == 0; };
    switch (name.size()) {
        case 1:
            switch (name[0]) {
                case 'x': return Op::x;
                case 'm': return Op::m;
                case 'l': return Op::l;
                case 'q': return Op::q;
                case 'b': return Op::b;
                case 'a': return Op::a;
                case 'e': return Op::e;
                case 'r': return Op::r;
                case 'f': return Op::f;
                case 's': return Op::s;
                default: return std::nullopt;
            }
        // A linear scan over 25 two-letter names; di is tested after the table.
        case 2: {
            static constexpr std::array<std::pair<const char*, Op>, 25> two{{
                {"sv", Op::sv}, {"rs", Op::rs}, {"tf", Op::tf}, {"fs", Op::fs}, {"ss", Op::ss},
                {"lw", Op::lw}, {"lc", Op::lc}, {"lj", Op::lj}, {"ga", Op::ga}, {"gc", Op::gc},
                {"ft", Op::ft}, {"ta", Op::ta}, {"tb", Op::tb}, {"sc", Op::sc}, {"sb", Op::sb},
                {"sx", Op::sx}, {"sy", Op::sy}, {"sm", Op::sm}, {"ld", Op::ld}, {"bp", Op::bp},
                {"cp", Op::cp}, {"rr", Op::rr}, {"fr", Op::fr}, {"sr", Op::sr}, {"cr", Op::cr},
            }};
            for (const auto& [text, op] : two) {
                if (is(text)) return op;
            }
            if (is("di")) return Op::di;
            return std::nullopt;
        }
        case 3:
            if (is("ftx")) return Op::ftx;
            if (is("stx")) return Op::stx;
            if (is("pid")) return Op::pid;
            if (is("rst")) return Op::rst;
            return std::nullopt;
        case 4:
            if (is("clip")) return Op::clip;
            return std::nullopt;
        default: return std::nullopt;
    }
}

// The arguments of one command (elements after the op name); a position
// past the end reads as missing.
class Arguments {
public:
    // Element 0 is the op name and is skipped. At most ten arguments are kept and later ones are
    // dropped, so count() never exceeds ten.
    explicit Arguments(simdjson::dom::array array) {
        size_t index = 0;
        for (element item : array) {
            if (index > 0 && count_ < values_.size()) values_[count_++] = item;
            ++index;
        }
    }

    size_t count() const { return count_; }
    const element* at(size_t i) const { return i < count_ ? &values_[i] : nullptr; }

    // Missing or non-number arguments give nullopt here. The helpers below turn that into 0 before
    // narrowing, so an absent coordinate reads as 0.
    std::optional<double> maybe_number(size_t i) const {
        const element* item = at(i);
        if (!item) return std::nullopt;
        double value = 0;
        if (item->get_double().get(value) != simdjson::SUCCESS) return std::nullopt;
        return value;
    }
    double raw_number(size_t i) const { return maybe_number(i).value_or(0.0); }
    float number(size_t i) const { return command_number(raw_number(i)); }
    uint32_t id(size_t i) const { return command_id(raw_number(i)); }
    int32_t pixel(size_t i) const { return command_pixel(raw_number(i)); }

    std::optional<std::string_view> maybe_text(size_t i) const {
        const element* item = at(i);
        std::string_view value;
        if (!item || item->get_string().get(value) != simdjson::SUCCESS) return std::nullopt;
        return value;
    }
    // A missing or non-string argument gives the empty text.
    std::string text(size_t i) const { return std::string(maybe_text(i).value_or("")); }

    // Only a JSON true or false counts; anything else, including a missing argument, gives the
    // fallback.
    bool flag(size_t i, bool fallback) const {
        const element* item = at(i);
        bool value = fallback;
        if (!item || item->get_bool().get(value) != simdjson::SUCCESS) return fallback;
        return value;
    }

    // Passes arguments 0 to 5 in order; any missing one reads as 0.
    AffineTransform canvas_matrix() const {
        return AffineTransform::from_canvas(number(0), number(1), number(2), number(3), number(4),
                                            number(5));
    }

private:
    // No op reads more than nine arguments.
    std::array<element, 10> values_{};
    size_t count_ = 0;
};

// A missing key or a non-number value reads as 0.
float object_number(simdjson::dom::object object, const char* key) {
    double value = 0;
    if (object[key].get_double().get(value) != simdjson::SUCCESS) return 0;
    return command_number(value);
}

// Colour texts seen lately, parsed: a game sets the same few styles over
// and over. Emptied whole past its size.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Keyed by the text as sent, before parse_css_color trims and lowercases it, so "Red" and "red"
// are separate entries. Failed parses are cached as nullopt too, so a bad colour is not reparsed
// each time. Reaching 1024 entries empties the whole map before the new entry goes in. The
// transparent hash and equal_to<> let find take the string_view without building a string.
std::optional<Color> cached_css_color(std::string_view text) {
    constexpr size_t max_colours = 1024;
    thread_local std::unordered_map<std::string, std::optional<Color>, TextHash, std::equal_to<>> colours;
    if (auto found = colours.find(text); found != colours.end()) return found->second;
    if (colours.size() >= max_colours) colours.clear();
    const std::optional<Color> color = parse_css_color(text);
    colours.emplace(std::string(text), color);
    return color;
}

GradientSpec parse_gradient(element value) {
    GradientSpec gradient;
    // The minified JSON of the whole value is kept even when the value is not an object; in that
    // case every other field keeps its default.
    gradient.json = simdjson::minify(value);
    simdjson::dom::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS) return gradient;
    std::string_view kind;
    // Only "g" equal to "l" gives a linear gradient; any other or missing value leaves linear
    // false.
    gradient.linear = object["g"].get_string().get(kind) == simdjson::SUCCESS && kind == "l";
    gradient.x0 = object_number(object, "x0");
    gradient.y0 = object_number(object, "y0");
    gradient.r0 = object_number(object, "r0");
    gradient.x1 = object_number(object, "x1");
    gradient.y1 = object_number(object, "y1");
    gradient.r1 = object_number(object, "r1");
    simdjson::dom::array stops;
    if (object["stops"].get_array().get(stops) != simdjson::SUCCESS) return gradient;
    // A stop must be an array whose first two elements are a number and a colour text. Elements
    // past the second are ignored. Stops that fail either test, or whose colour does not parse,
    // are skipped. Offsets are neither clamped nor sorted here.
    for (element stop : stops) {
        simdjson::dom::array pair;
        if (stop.get_array().get(pair) != simdjson::SUCCESS || pair.size() < 2) continue;
        double offset = 0;
        std::string_view color_text;
        if (pair.at(0).get_double().get(offset) != simdjson::SUCCESS) continue;
        if (pair.at(1).get_string().get(color_text) != simdjson::SUCCESS) continue;
        std::optional<Color> color = cached_css_color(color_text);
        if (!color) continue;
        gradient.stops.push_back(GradientStop{command_number(offset), *color});
    }
    return gradient;
}

// A text is a colour (or nothing); any other value is a gradient.
std::optional<DrawStyle> parse_style(const Arguments& args) {
    // An unparsable colour text yields nullopt, so the whole fs or ss command is dropped and the
    // style in force stays.
    if (std::optional<std::string_view> text = args.maybe_text(0)) {
        if (std::optional<Color> color = cached_css_color(*text)) return DrawStyle{*color};
        return std::nullopt;
    }
    const element* value = args.at(0);
    if (!value) return std::nullopt;
    // Any present non-string value is taken as a gradient, so a number or null becomes a
    // GradientSpec with default fields.
    return DrawStyle{parse_gradient(*value)};
}

// A missing or non-array argument gives an empty dash. Non-number items are skipped, so [4, "x",
// 2] gives 4, 2.
std::vector<float> parse_dash(const Arguments& args) {
    std::vector<float> dash;
    const element* value = args.at(0);
    simdjson::dom::array list;
    if (!value || value->get_array().get(list) != simdjson::SUCCESS) return dash;
    for (element item : list) {
        double number = 0;
        if (item.get_double().get(number) == simdjson::SUCCESS) dash.push_back(command_number(number));
    }
    return dash;
}

// Keeps an absent argument apart from a given 0, for the optional fourth argument of the text ops.
std::optional<float> optional_number(const Arguments& args, size_t i) {
    if (std::optional<double> value = args.maybe_number(i)) return command_number(*value);
    return std::nullopt;
}

std::optional<CanvasCommand> parse_command(Op op, const Arguments& args) {
    switch (op) {
        case Op::sv: return SaveState{};
        case Op::rs: return RestoreState{};
        case Op::rst: return ResetState{};
        case Op::tf: return SetTransform{args.canvas_matrix()};
        case Op::x: return ApplyTransform{args.canvas_matrix()};
        case Op::fs:
            if (auto style = parse_style(args)) return SetFillStyle{std::move(*style)};
            return std::nullopt;
        case Op::ss:
            if (auto style = parse_style(args)) return SetStrokeStyle{std::move(*style)};
            return std::nullopt;
        case Op::lw: {
            const float width = args.number(0);
            // Zero, negative and NaN widths drop the command, leaving the current width in force.
            if (!(width > 0)) return std::nullopt;
            return SetLineWidth{width};
        }
        case Op::lc: {
            // Any unrecognised or missing name gives butt.
            const std::string_view name = args.maybe_text(0).value_or("");
            return SetLineCap{name == "round" ? LineCap::round
                              : name == "square" ? LineCap::square
                                                 : LineCap::butt};
        }
        case Op::lj: {
            // Any unrecognised or missing name gives miter.
            const std::string_view name = args.maybe_text(0).value_or("");
            return SetLineJoin{name == "round" ? LineJoin::round
                               : name == "bevel" ? LineJoin::bevel
                                                 : LineJoin::miter};
        }
        case Op::ga: {
            const float alpha = args.number(0);
            // NaN gives 0 and other values are clamped to 0..1: 1.5 gives 1, and -0.2 gives 0.
            return SetGlobalAlpha{std::isnan(alpha) ? 0.0f : std::fmin(std::fmax(alpha, 0.0f), 1.0f)};
        }
        // An unknown or missing name gives source-over.
        case Op::gc: return SetComposite{composite_operation_from_name(args.maybe_text(0).value_or(""))};
        case Op::ft: {
            // A font without a readable size keeps the previous one.
            std::string font = args.text(0);
            const CssFont parsed = parse_css_font(font);
            if (!parsed.size_given) return std::nullopt;
            return SetFont{std::move(font), parsed.size};
        }
        case Op::ta: return SetTextAlign{args.text(0)};
        case Op::tb: return SetTextBaseline{args.text(0)};
        case Op::sc: {
            const std::optional<std::string_view> text = args.maybe_text(0);
            // A missing or unparsable colour gives a default-constructed Color instead of dropping
            // the command.
            return SetShadowColor{(text ? cached_css_color(*text) : std::nullopt).value_or(Color{})};
        }
        case Op::sb: return SetShadowBlur{args.number(0)};
        case Op::sx: return SetShadowOffsetX{args.number(0)};
        case Op::sy: return SetShadowOffsetY{args.number(0)};
        // Smoothing stays on unless the argument is a JSON false.
        case Op::sm: return SetImageSmoothing{args.flag(0, true)};
        case Op::ld: return SetLineDash{parse_dash(args)};
        case Op::bp: return BeginPath{};
        case Op::cp: return ClosePath{};
        case Op::m: return MoveTo{args.number(0), args.number(1)};
        case Op::l: return LineTo{args.number(0), args.number(1)};
        case Op::q: return QuadraticCurveTo{args.number(0), args.number(1), args.number(2), args.number(3)};
        case Op::b:
            return BezierCurveTo{args.number(0), args.number(1), args.number(2),
                                 args.number(3), args.number(4), args.number(5)};
        case Op::a:
            // A negative radius becomes 0; fmax also turns a NaN radius into 0.
            return Arc{args.number(0), args.number(1), std::fmax(args.number(2), 0.0f),
                       args.number(3), args.number(4), args.flag(5, false)};
        case Op::e:
            // Both radii are floored at 0 in the same way.
            return Ellipse{args.number(0), args.number(1), std::fmax(args.number(2), 0.0f),
                           std::fmax(args.number(3), 0.0f), args.number(4), args.number(5),
                           args.number(6), args.flag(7, false)};
        case Op::r: return RectPath{args.number(0), args.number(1), args.number(2), args.number(3)};
        case Op::rr:
            return RoundRectPath{args.number(0), args.number(1), args.number(2), args.number(3),
                                 args.number(4)};
        case Op::clip: return Clip{};
        case Op::f:
            // Only the exact text evenodd selects that rule; anything else, a missing argument
            // included, gives nonzero.
            return FillPath{args.maybe_text(0) == std::optional<std::string_view>("evenodd")
                                ? FillRule::evenodd
                                : FillRule::nonzero};
        case Op::s: return StrokePath{};
        case Op::fr: return FillRect{args.number(0), args.number(1), args.number(2), args.number(3)};
        case Op::sr: return StrokeRect{args.number(0), args.number(1), args.number(2), args.number(3)};
        case Op::cr: return ClearRect{args.number(0), args.number(1), args.number(2), args.number(3)};
        case Op::di:
            // The image id is narrowed through command_id; the other eight arguments are numbers,
            // and missing ones read as 0.
            return DrawImage{args.id(0),     args.number(1), args.number(2),
                             args.number(3), args.number(4), args.number(5),
                             args.number(6), args.number(7), args.number(8)};
        case Op::ftx: return FillText{args.text(0), args.number(1), args.number(2), optional_number(args, 3)};
        case Op::stx: return StrokeText{args.text(0), args.number(1), args.number(2), optional_number(args, 3)};
        case Op::pid: {
            // Bytes that fail to decode drop the command; the four placement values are narrowed
            // through command_pixel.
            std::optional<std::vector<uint8_t>> bytes = decode_base64(args.maybe_text(0).value_or(""));
            if (!bytes) return std::nullopt;
            return PutImageData{std::move(*bytes), args.pixel(1), args.pixel(2), args.pixel(3),
                                args.pixel(4)};
        }
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
}

// The ops in the parser's order must match the command variant's order, so
// that the op name table names every parsed command.
static_assert(static_cast<size_t>(Op::f) == first_drawing_op);
static_assert(static_cast<size_t>(Op::pid) + 1 == std::variant_size_v<CanvasCommand>);

}  // namespace

CanvasCommandBatch parse_command_batch(std::string_view text) {
    // One parser per thread keeps its buffers from batch to batch.
    thread_local simdjson::dom::parser parser;
    CanvasCommandBatch batch;
    element document;
    // An unparsable text, or a top level that is not an array, returns the empty batch.
    if (parse_script_json(parser, text, document) != simdjson::SUCCESS) return batch;
    simdjson::dom::array commands;
    if (document.get_array().get(commands) != simdjson::SUCCESS) return batch;
    // Reserving the full command count means dropped commands only leave unused room.
    batch.reserve(commands.size());
    for (element command : commands) {
        simdjson::dom::array parts;
        if (command.get_array().get(parts) != simdjson::SUCCESS) continue;
        std::string_view name;
        // parts.at(0) fails on an empty array, so empty commands are skipped here too.
        if (parts.at(0).get_string().get(name) != simdjson::SUCCESS) continue;
        const std::optional<Op> op = op_from_name(name);
        if (!op) continue;
        // Each command is parsed on its own, so a dropped one does not affect the ones after it.
        if (std::optional<CanvasCommand> parsed = parse_command(*op, Arguments(parts))) {
            batch.push_back(std::move(*parsed));
        }
    }
    return batch;
}

}  // namespace qz
