#include "canvas/draw_state.h"

#include <algorithm>
#include <cstdint>

#include "canvas/command_fingerprint.h"

namespace qz {

DrawState default_draw_state() { return DrawState{}; }

// Every field is a value (texts, lists, the JSON text of a gradient) or an
// immutable shared clip chain, so a plain copy is a deep one.
DrawState clone_draw_state(const DrawState& state) { return state; }

DrawState draw_state_for_replay(const DrawState& state, const AffineTransform& base) {
    DrawState copy = state;
    copy.transform = concat(base, state.transform);
    copy.clip_paths.reset();
    copy.clip_bounds.reset();
    return copy;
}

namespace {

ClipChain offset_clip(const ClipChain& clip, double dx, double dy) {
    if (!clip) return nullptr;
    ClipChain outer = offset_clip(clip->outer, dx, dy);
    DevicePath path = offset_path(clip->path, dx, dy);
    const uint64_t hash = clip_path_hash(outer, path);
    return std::make_shared<const ClipPath>(ClipPath{std::move(path), std::move(outer), hash});
}

int32_t offset_side(int32_t value, int32_t by) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} - by, INT32_MIN, INT32_MAX));
}

}  // namespace

DrawState draw_state_for_offset(const DrawState& state, int32_t x, int32_t y) {
    DrawState copy = state;
    const auto dx = static_cast<float>(x), dy = static_cast<float>(y);
    copy.transform = concat(AffineTransform::translation(-dx, -dy), state.transform);
    copy.clip_paths = offset_clip(state.clip_paths, -static_cast<double>(x), -static_cast<double>(y));
    if (state.clip_bounds) {
        const PixelRect& b = *state.clip_bounds;
        copy.clip_bounds = PixelRect{offset_side(b.x0, x), offset_side(b.y0, y), offset_side(b.x1, x), offset_side(b.y1, y)};
    }
    return copy;
}

}  // namespace qz
