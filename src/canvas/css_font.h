#pragma once
// The CSS font shorthand of the canvas `font` property, read the way the
// text ops need it: a pixel size, a weight, italic or not, and the family
// list; and the one family asked of the font system.

#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

struct CssFont {
    float size = 10;                      // CSS pixels, 1..512
    uint16_t weight = 400;                // 100..1000
    bool italic = false;                  // italic or oblique
    std::string families = "sans-serif";  // as written after the size
    bool size_given = false;              // the text held a readable size
};

// Reads tokens up to the first readable "px" or "pt" size; the tokens after
// it are the families. Without a size: 10px sans-serif.
CssFont parse_css_font(std::string_view text);

// What the font system is asked for: one family (a generic name such as
// "sans-serif", or a family by name), the weight and the style. Fallback for
// characters the family lacks is the font system's.
struct TextAttributes {
    std::string family;
    uint16_t weight = 400;
    bool italic = false;
    bool operator==(const TextAttributes&) const = default;
};

// The first family of the list, unquoted, with the common web names of the
// system sans-serif face (Arial, Helvetica, system-ui, ...) mapped to it.
TextAttributes font_attrs_from_css(std::string_view families, uint16_t weight, bool italic);

}  // namespace qz
