#include "canvas/text_ops.h"

namespace qz {

// Text is drawn once the text system is in place; until then a text op
// draws nothing.
void fill_text(DrawContext& context, const FillText& op) {
    (void)context;
    (void)op;
}

void stroke_text(DrawContext& context, const StrokeText& op) {
    (void)context;
    (void)op;
}

}  // namespace qz
