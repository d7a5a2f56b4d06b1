#pragma once
// Text widths for measureText and the page layout, cached per font and text.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qz {

struct NativeState;

// Widths by font, U+0001, text. Emptied whole when an insertion finds it
// over its entry count or its key bytes over their budget (page texts can
// be long).
struct MeasureCache {
    static constexpr size_t max_entries = 20000;
    static constexpr size_t max_key_bytes = size_t{8} << 20;

    std::unordered_map<std::string, float> widths;
    size_t key_bytes = 0;

    void clear() {
        widths.clear();
        key_bytes = 0;
    }
};

// The width in CSS pixels of the widest line of `text` in the CSS font
// `font`. Without fonts: size × 0.55 per character, not cached.
float measure_text(NativeState& native, std::string_view font, std::string_view text);

}  // namespace qz
