/*
 * Measures the widest line of a text in a CSS font, caching each width under the font and text
 * joined by U+0001.
 */
#include "canvas/text_measure.h"

#include <cmath>

#include "canvas/css_font.h"
#include "canvas/font_system.h"
#include "canvas/native_state.h"

namespace qz {

float measure_text(NativeState& native, std::string_view font_text, std::string_view text) {
    std::string key;
    key.reserve(font_text.size() + 1 + text.size());
    key.append(font_text).append(1, '\x01').append(text);
    MeasureCache& cache = native.measure_cache;
    if (const auto found = cache.widths.find(key); found != cache.widths.end()) return found->second;

    const CssFont font = parse_css_font(font_text);
    if (!native.font_system.has_fonts()) {
        // Returns before the cache is touched, so this estimate is never stored: 10 characters at
        // 16 px give 88.
        return static_cast<float>(font.size * 0.55 * static_cast<double>(utf8_character_count(text)));
    }
    const TextLayout layout = native.font_system.lay_out(
        text, font_attrs_from_css(font.families, font.weight, font.italic), font.size, 1.25 * font.size);
    const double widest = layout.widest_line_width();
    // A NaN width from the layout is stored and returned as 0.
    const float width = std::isnan(widest) ? 0.0f : static_cast<float>(widest);

    // Emptied whole, before the insertion, once past max_entries or when this key would pass the
    // key-byte budget.
    if (cache.widths.size() > MeasureCache::max_entries ||
        cache.key_bytes + key.size() > MeasureCache::max_key_bytes) {
        cache.clear();
    }
    cache.key_bytes += key.size();
    cache.widths.emplace(std::move(key), width);
    return width;
}

}  // namespace qz
