#pragma once
// The canvas natives of the bridge, each taking the converted arguments of
// one call.

#include "bridge/bridge_value.h"

namespace qz {

// c2d (canvas id, width, height, batch text): runs the batch. With QZ_CVTIME
// set, a call over 2 ms prints its time on standard error.
NativeResult canvas_c2d_native(const NativeArgs& args);

// measure (font, text): the width of the text in CSS pixels, as a 32-bit
// float.
NativeResult canvas_measure_native(const NativeArgs& args);

// dropCanvas (canvas id): forgets the canvas's native state. The caller
// queues the release of its texture afterwards.
NativeResult canvas_drop_native(const NativeArgs& args);

// image (data URL): [id, width, height] of the decoded image, or null.
NativeResult canvas_image_native(const NativeArgs& args);

// dropImage (image id): forgets the image's pixels. The caller queues the
// release of its texture afterwards.
NativeResult canvas_drop_image_native(const NativeArgs& args);

// c2dGet (canvas id, x, y, width, height): straight-alpha RGBA bytes.
NativeResult canvas_get_native(const NativeArgs& args);

// c2dPng (canvas id): a PNG data URL, or "" when there is none.
NativeResult canvas_png_native(const NativeArgs& args);

}  // namespace qz
