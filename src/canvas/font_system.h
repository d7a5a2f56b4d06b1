#pragma once
// The text layout engine over the system fonts: Pango on fontconfig, with
// HarfBuzz shaping, font fallback and bidirectional text, rasterized by
// cairo, whose scaled fonts keep the rasterized glyphs between texts. Text
// is laid out without a width limit (lines break only at line breaks), with
// hint metrics off and glyph positions unrounded, so widths match a
// browser's.

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "canvas/css_font.h"

namespace qz {

template <class T>
struct GObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

// One laid-out text, valid until the font system lays out the next one.
class TextLayout {
public:
    explicit TextLayout(PangoLayout* layout) : layout_(layout) {}
    // The widest line, in pixels; 0 for an empty text.
    double widest_line_width() const;
    // The first line's width and its baseline's distance from the top.
    double first_line_width() const;
    double first_baseline() const;
    // Draws every line, the first line's top at the current point of `cr`,
    // in the source of `cr` (colour glyphs in their own colours).
    void draw(cairo_t* cr) const;

private:
    PangoLayout* layout_;
};

class FontSystem {
public:
    // The installed system fonts, as fontconfig finds them.
    FontSystem();
    // The fonts of `config` (a reference is taken), for example an empty
    // set-up with no fonts at all.
    explicit FontSystem(FcConfig* config);

    // At least one font face is installed.
    bool has_fonts() const { return has_fonts_; }

    // Lays text out at `pixel_size` with lines `line_height` pixels apart.
    // Invalid UTF-8 and NUL characters become U+FFFD, tabs spaces. Needs
    // fonts.
    TextLayout lay_out(std::string_view text, const TextAttributes& attrs, double pixel_size,
                       double line_height);
    // How many texts have been laid out.
    uint64_t layout_count() const { return layout_count_; }

private:
    void load(FcConfig* config);

    GObjectPtr<PangoFontMap> font_map_;
    GObjectPtr<PangoContext> context_;
    GObjectPtr<PangoLayout> layout_;
    bool has_fonts_ = false;
    uint64_t layout_count_ = 0;
};

// Unicode scalar values in UTF-8 text (every byte that does not continue a
// sequence counts once).
size_t utf8_character_count(std::string_view text);

}  // namespace qz
