/*
 * Turns the ops of a deferrable batch into heads-up display ops. record_hud_op takes each
 * drawing's fingerprint box. A drawImage that copies texels becomes a textured quad, with a cached
 * clip-mask picture when a clip is in force. Any other op is drawn alone on a shared scratch
 * canvas and cached as a trimmed picture keyed by its fingerprint and box. Recording stops with
 * over_budget once the cache would pass twice its budget. Between batches, prune_picture_cache
 * ages pictures out, keep_pictures_within_budget drops every picture no canvas shows, and
 * drop_unneeded_picture_scratch frees the scratch.
 */
#include "canvas/hud_recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "canvas/canvas_paint.h"
#include "canvas/canvas_raster.h"
#include "canvas/clip_mask.h"
#include "canvas/command_executor.h"
#include "canvas/image_ops.h"
#include "canvas/native_state.h"

namespace qz {
namespace {

// The fingerprint box cut to the canvas; none when nothing of it is on
// the canvas.
std::optional<PixelRect> box_on_canvas(const PixelRect& box, uint32_t width, uint32_t height) {
    const PixelRect cut = intersect(box, PixelRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
    // Only an intersection equal to the default rectangle counts as off the canvas.
    if (cut == PixelRect{}) return std::nullopt;
    return cut;
}

void mark_used(Picture& picture, uint64_t batch) {
    // A use in any batch other than the last recorded one marks the picture reused; a second use
    // in the same batch does not.
    if (picture.last_used != batch) picture.reused = true;
    picture.last_used = batch;
}

uint64_t picture_key(uint8_t kind, uint64_t hash, const PixelRect& box) {
    thread_local HashInput input;
    input.clear();
    // The kind byte keeps op pictures (0) and clip masks (7) apart even when hash and box are the
    // same.
    input.byte(kind).u64(hash).i32(box.x0).i32(box.y0).i32(box.x1).i32(box.y1);
    const uint64_t key = input.digest();
    return key == 0 ? 1 : key;  // 0 marks a drawImage op
}

// Would `bytes` more pass what one recording may bring the cache to?
bool over_recording_limit(const NativeState& native, uint64_t bytes) {
    // For example, with a 64 MB budget and 100 MB cached, a 40 MB picture brings 140 MB, past the
    // 128 MB limit, so it is refused.
    return native.picture_cache.bytes() + bytes > 2 * native.picture_budget;
}

// The smallest rectangle inside `area` holding every pixel that is not
// fully transparent (all four bytes 0); none when there is none.
std::optional<PixelRect> opaque_bounds(const Pixmap& pixmap, const PixelRect& area) {
    const size_t row_bytes = static_cast<size_t>(area.x1 - area.x0) * 4;
    thread_local std::vector<uint8_t> zeros;
    if (zeros.size() < row_bytes) zeros.assign(row_bytes, 0);
    // The bounds start inverted (x0 at the right edge, x1 at the left), so a scan that finds no
    // pixel leaves x0 >= x1 and answers none.
    int32_t x0 = area.x1, x1 = area.x0, y0 = area.y1, y1 = area.y0;
    for (int32_t y = area.y0; y < area.y1; ++y) {
        const uint8_t* row = pixmap.pixels.data() + (static_cast<size_t>(y) * pixmap.width + static_cast<size_t>(area.x0)) * 4;
        // One compare skips an all-zero row; a row that passes has a non-zero pixel, so both scans
        // below stop inside it.
        if (std::memcmp(row, zeros.data(), row_bytes) == 0) continue;
        size_t left = 0;
        while (std::memcmp(row + left * 4, zeros.data(), 4) == 0) ++left;
        size_t right = row_bytes / 4 - 1;
        while (std::memcmp(row + right * 4, zeros.data(), 4) == 0) --right;
        x0 = std::min(x0, area.x0 + static_cast<int32_t>(left));
        x1 = std::max(x1, area.x0 + static_cast<int32_t>(right) + 1);
        y0 = std::min(y0, y);
        // Rows go top to bottom, so the last non-empty row sets the bottom: non-empty rows 3 and 7
        // give y0 = 3, y1 = 8.
        y1 = y + 1;
    }
    if (x0 >= x1) return std::nullopt;
    return PixelRect{x0, y0, x1, y1};
}

// The op drawn alone, in the canvas's own coordinates (so that it
// rasterizes exactly as on the canvas) on a transparent scratch canvas;
// answers the part of its box that it drew, cut out, and leaves the
// scratch transparent again. None when it drew nothing.
struct DrawnAlone {
    Pixmap pixels;
    PixelRect area;  // canvas pixels
};

std::optional<DrawnAlone> draw_alone(const RecordedOp& op, const PixelRect& box) {
    Pixmap& scratch = op.native.picture_scratch;
    // The scratch is canvas-sized and made again only when the size changes, so each op draws at
    // its own canvas coordinates.
    if (scratch.width != op.canvas_width || scratch.height != op.canvas_height) {
        scratch = Pixmap::transparent(op.canvas_width, op.canvas_height);
    }
    // Records which canvas the scratch serves, for drop_unneeded_picture_scratch.
    op.native.picture_scratch_canvas = op.canvas_id;
    // The op draws into the padded box, but only pixels inside the unpadded box are kept.
    const PixelRect area = padded(box, scratch.width, scratch.height);
    draw_one_command(op.native, op.canvas_id, op.canvas_width, op.canvas_height, scratch, area, op.state, op.path,
                     op.command);
    std::optional<DrawnAlone> drawn;
    if (const std::optional<PixelRect> shown = opaque_bounds(scratch, box)) {
        drawn = DrawnAlone{copy_area(scratch, *shown), *shown};
    }
    // Clearing the padded area it drew into leaves the scratch transparent there for the next op.
    clear_area(scratch, area);
    return drawn;
}

void record_picture(HudRecording& recording, const RecordedOp& op, const CommandFingerprint& fingerprint,
                    const PixelRect& box) {
    NativeState& native = op.native;
    const uint64_t key = picture_key(0, fingerprint.hash, box);
    // A cached picture is replayed at its stored offset inside the box; an empty one adds no op.
    if (Picture* cached = native.picture_cache.find(key)) {
        mark_used(*cached, native.c2d_batches);
        if (!cached->empty()) recording.ops.push_back(HudOp{key, std::nullopt, box.x0 + cached->offset_x, box.y0 + cached->offset_y});
        return;
    }
    const auto w = static_cast<uint32_t>(box.x1 - box.x0), h = static_cast<uint32_t>(box.y1 - box.y0);
    // The check uses the untrimmed box, w × h × 4 bytes, before anything is drawn.
    if (over_recording_limit(native, uint64_t{w} * h * 4)) {
        recording.over_budget = true;
        return;
    }
    std::optional<DrawnAlone> drawn = draw_alone(op, box);
    // Logs only on every 60th batch, and only when picture lines are switched on.
    if (native.picture_lines && native.c2d_batches % 60 == 0) {
        std::fprintf(stderr, "новая картинка: %s %u×%u в %d,%d\n", std::string(command_op_name(op.command)).c_str(), w,
                     h, box.x0, box.y0);
    }
    ++native.picture_count;
    ++recording.pictures_made;
    // An op that drew nothing is still cached, as a 1 × 1 picture at −1, −1, so later batches find
    // it and skip both drawing and adding an op.
    if (!drawn) {
        native.picture_cache.insert(key, Picture{Pixmap::transparent(1, 1), native.c2d_batches, -1, -1, false});
        return;
    }
    // The trimmed pixels' place in the box: a box at (10, 20) with drawn pixels from (14, 25)
    // gives 4, 5.
    const int32_t left = drawn->area.x0 - box.x0, top = drawn->area.y0 - box.y0;
    native.picture_cache.insert(key, Picture{std::move(drawn->pixels), native.c2d_batches, left, top, false});
    recording.ops.push_back(HudOp{key, std::nullopt, drawn->area.x0, drawn->area.y0});
}

// The mask of the clip in force over the box, as a picture whose every
// channel is the coverage; none when it cannot be made.
std::optional<uint64_t> clip_mask_picture(HudRecording& recording, NativeState& native, const DrawState& state,
                                          const PixelRect& box) {
    // Keyed by the clip chain's hash and the box, so one clip over one box shares a single mask
    // between ops and canvases.
    const uint64_t key = picture_key(7, clip_hash_of(state.clip_paths), box);
    if (Picture* cached = native.picture_cache.find(key)) {
        mark_used(*cached, native.c2d_batches);
        return key;
    }
    const auto w = static_cast<uint32_t>(box.x1 - box.x0), h = static_cast<uint32_t>(box.y1 - box.y0);
    if (over_recording_limit(native, uint64_t{w} * h * 4)) {
        recording.over_budget = true;
        return std::nullopt;
    }
    const std::optional<std::vector<uint8_t>> mask = build_clip_mask(state.clip_paths, box);
    if (!mask) return std::nullopt;
    Pixmap pixels = Pixmap::transparent(w, h);
    // Each coverage byte fills all four channels: coverage 128 gives the pixel 128, 128, 128, 128.
    for (size_t i = 0; i < mask->size(); ++i) std::fill_n(pixels.pixels.begin() + static_cast<ptrdiff_t>(i * 4), 4, (*mask)[i]);
    native.picture_cache.insert(key, Picture{std::move(pixels), native.c2d_batches, 0, 0, false});
    return key;
}

void record_image(HudRecording& recording, const RecordedOp& op, const DrawImage& draw, const PixelRect& box) {
    NativeState& native = op.native;
    const Pixmap* source = drawable_source(native, draw.source);
    if (source == nullptr) return;
    // What the CPU draws nothing for draws nothing here either.
    const DrawState& state = op.state;
    // This check comes before the mask is made, so an invisible draw adds no mask to the cache.
    if (!image_draw_visible(draw, state.transform)) return;

    HudImageDraw image;
    // Any clip needs a mask; when none can be made the image is not recorded at all.
    if (state.clip_paths) {
        const std::optional<uint64_t> mask = clip_mask_picture(recording, native, state, box);
        if (!mask) return;
        image.has_mask = true;
        image.mask_key = *mask;
        image.mask_x = box.x0;
        image.mask_y = box.y0;
    }
    const AffineTransform& t = state.transform;
    const float corners[4][2] = {{draw.dx, draw.dy},
                                 {draw.dx + draw.dw, draw.dy},
                                 {draw.dx, draw.dy + draw.dh},
                                 {draw.dx + draw.dw, draw.dy + draw.dh}};
    // Each corner goes through the affine transform: x' = sx·x + kx·y + tx, y' = ky·x + sy·y + ty.
    for (size_t i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        image.quad[2 * i] = t.sx * x + t.kx * y + t.tx;
        image.quad[2 * i + 1] = t.ky * x + t.sy * y + t.ty;
    }
    const auto w = static_cast<float>(source->width), h = static_cast<float>(source->height);
    // Normalized by the source size: sx 16 and sw 32 on a 64-pixel-wide source give 0.25 to 0.75.
    image.source_rect = {draw.sx / w, draw.sy / h, (draw.sx + draw.sw) / w, (draw.sy + draw.sh) / h};
    image.source_id = draw.source;
    image.opacity = paint_alpha(state.global_alpha, 1.0f);
    image.smoothing = state.image_smoothing;
    // Key 0 marks a drawImage op; its place is in the quad, so x and y stay 0.
    recording.ops.push_back(HudOp{0, image, 0, 0});
}

// The picture keys that deferred canvases show.
std::unordered_set<uint64_t> shown_pictures(const NativeState& native) {
    std::unordered_set<uint64_t> keys;
    for (const auto& [id, entry] : native.canvas_table) {
        if (!entry.hud_ops) continue;
        for (const HudOp& op : *entry.hud_ops) {
            // Image ops keep only their mask picture; their sources are textures, not pictures.
            if (op.image) {
                if (op.image->has_mask) keys.insert(op.image->mask_key);
            } else {
                keys.insert(op.picture_key);
            }
        }
    }
    return keys;
}

}  // namespace

void record_hud_op(HudRecording& recording, const RecordedOp& op) {
    // Once the limit has been hit, the rest of the recording adds nothing.
    if (recording.over_budget) return;
    if (std::holds_alternative<ClearRect>(op.command)) {
        // A clear drops the ops recorded so far, since nothing drawn before it stays visible.
        recording.ops.clear();
        return;
    }
    // Ops without a fingerprint, or whose fingerprint has box tag 0, have no known box and are not
    // recorded.
    if (op.drawing_index >= recording.fingerprints.size()) return;
    const CommandFingerprint& fingerprint = recording.fingerprints[op.drawing_index];
    if (fingerprint.box_tag == 0) return;
    const std::optional<PixelRect> box = box_on_canvas(fingerprint.box, op.canvas_width, op.canvas_height);
    if (!box) return;
    // drawImage calls that copies_texels accepts under the transform go to the GPU as quads; every
    // other drawing becomes a picture.
    if (const auto* draw = std::get_if<DrawImage>(&op.command); draw && copies_texels(*draw, op.state.transform)) {
        record_image(recording, op, *draw, *box);
    } else {
        record_picture(recording, op, fingerprint, *box);
    }
}

bool batch_is_deferrable(const CanvasCommandBatch& commands) {
    // A ClearRect passes only before any drawing, and only once: [ClearRect, FillRect] is
    // deferrable, [FillRect, ClearRect] and [ClearRect, ClearRect] are not.
    bool nothing_drawn = true;
    for (const CanvasCommand& command : commands) {
        if (std::holds_alternative<PutImageData>(command)) return false;
        if (const auto* composite = std::get_if<SetComposite>(&command)) {
            // Only source-over is allowed; any other composite mode rejects the batch.
            if (composite->mode != CompositeOperation::source_over) return false;
            continue;
        }
        if (std::holds_alternative<ClearRect>(command)) {
            if (!nothing_drawn) return false;
            nothing_drawn = false;
            continue;
        }
        if (is_drawing_command(command)) nothing_drawn = false;
    }
    return true;
}

void prune_picture_cache(NativeState& native) {
    const std::unordered_set<uint64_t> shown = shown_pictures(native);
    const uint64_t now = native.c2d_batches;
    native.picture_cache.remove_unless([&](uint64_t key, const Picture& picture) {
        // A picture last used in batch 100 is dropped from batch 100 + picture_max_age on, unless
        // a canvas still shows it.
        return picture.last_used + picture_max_age > now || shown.contains(key);
    });
}

void drop_unneeded_picture_scratch(NativeState& native, uint32_t canvas_id) {
    Pixmap& scratch = native.picture_scratch;
    // Kept only while the canvas that last used it still has HUD ops and the scratch matches its
    // pixels' size; otherwise freed.
    if (scratch.pixels.empty() || native.picture_scratch_canvas != canvas_id) return;
    const auto found = native.canvas_table.find(canvas_id);
    if (found != native.canvas_table.end() && found->second.hud_ops &&
        found->second.pixels.width == scratch.width && found->second.pixels.height == scratch.height) {
        return;
    }
    scratch = Pixmap{};
}

void keep_pictures_within_budget(NativeState& native) {
    // Over budget, every picture no canvas shows is dropped whatever its age; shown ones stay even
    // if the cache remains over budget.
    if (native.picture_cache.bytes() <= native.picture_budget) return;
    const std::unordered_set<uint64_t> shown = shown_pictures(native);
    native.picture_cache.remove_unless([&](uint64_t key, const Picture&) { return shown.contains(key); });
}

}  // namespace qz
