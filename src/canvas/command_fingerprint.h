#pragma once
// Per drawing command: a hash of what it would draw and the box of device
// pixels it can touch. Equal commands drawn in equal states give equal
// fingerprints; a batch's fingerprints compared with the last batch's tell
// which parts of a canvas changed.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "canvas/canvas_command.h"
#include "canvas/draw_state.h"

namespace qz {

struct NativeState;

struct CommandFingerprint {
    uint64_t hash = 0;
    uint32_t box_tag = 0;  // 1 when `box` is known
    PixelRect box;         // device pixels of the canvas, not clamped to it
    bool operator==(const CommandFingerprint&) const = default;
};

// Bytes fed to a 64-bit hash (xxHash): numbers as their little-endian
// bytes, floats as their bit patterns, texts followed by 0xFF. One buffer
// serves many hashes: `clear` keeps its room.
class HashInput {
public:
    HashInput& u64(uint64_t value);
    HashInput& i32(int32_t value);
    HashInput& f32(float value);
    HashInput& byte(uint8_t value);
    HashInput& text(std::string_view value);
    HashInput& bytes(std::span<const uint8_t> value);
    uint64_t digest() const;
    void clear() { bytes_.clear(); }

private:
    std::string bytes_;
};

// The hash of a clip made inside `outer` (none: the first clip) from a
// device path; clips of equal paths in equal outer clips hash alike.
// `input` is the buffer to hash in.
uint64_t clip_path_hash(HashInput& input, const ClipChain& outer, const DevicePath& path);
// The hash of the clip in force: 1 without one.
inline uint64_t clip_hash_of(const ClipChain& clip) { return clip ? clip->hash : 1; }

// The path hash after a path op (0 after bp, or for a new batch), hashed
// in `input`.
uint64_t next_path_hash(HashInput& input, uint64_t path_hash, const CanvasCommand& command);

// What one run reuses from op to op: the hash buffer.
struct FingerprintScratch {
    HashInput input;
};

// What a drawing op is fingerprinted against.
struct FingerprintContext {
    NativeState& native;
    uint32_t canvas_id;      // a drawImage of the canvas itself has its own version
    uint32_t canvas_width;
    uint32_t canvas_height;
    const DrawState& state;
    const PathBuilder& path;  // the current path in user space
    uint64_t path_hash;
    FingerprintScratch& scratch;
};

struct DrawingOpPrint {
    CommandFingerprint fingerprint;
    // The op samples an image or a text sprite with filtering (scaled,
    // rotated or off whole pixels): such pixels can differ by a level or
    // two with what else the same composite holds, so they are drawn with
    // the whole canvas.
    bool filtered = false;
};

DrawingOpPrint fingerprint_drawing_op(const FingerprintContext& context, const CanvasCommand& command);

// A drawImage that copies texels to pixels one to one at whole-pixel
// offsets, without any filtering.
bool copies_texels(const DrawImage& draw, const AffineTransform& transform);

// The device box of a user-space rectangle under `transform`, grown by
// `margin`; a rectangle with a negative side or a non-finite value gives
// the empty box.
PixelRect mapped_box(const AffineTransform& transform, float x, float y, float w, float h, double margin);

}  // namespace qz
