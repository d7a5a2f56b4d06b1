#pragma once
// JSON batch text to typed canvas commands.

#include <cstdint>
#include <string_view>

#include "canvas/canvas_command.h"

namespace qz {

// Text that is not a JSON array gives an empty batch. Inside an array, a
// command that is not a non-empty array led by an op name, an unknown op, or
// a command whose arguments the op cannot use (an unparsable colour, bad
// Base64) is left out; the rest keep their order.
CanvasCommandBatch parse_command_batch(std::string_view text);

// Argument conversions of the stream, exposed for their tests.
float command_number(double value);       // to single precision, saturating
uint32_t command_id(double value);        // single precision, then u32 saturating
int32_t command_pixel(double value);      // single precision, then i32 saturating

}  // namespace qz
