#include "canvas/font_system.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace qz {
namespace {

struct FontDescriptionFree {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
struct AttrListUnref {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
struct FontOptionsDestroy {
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

// The generic families as Chromium on Linux resolves them: its default
// sans-serif and serif fonts are Arial and Times New Roman, which fontconfig
// gives as their metric-compatible faces (Liberation Sans and Serif) when
// those are installed and as its own generic face otherwise.
const char* fontconfig_families(const std::string& family) {
    if (family == "sans-serif") return "Arial,sans-serif";
    if (family == "serif") return "Times New Roman,serif";
    return family.c_str();
}

int pango_units(double pixels) {
    return static_cast<int>(std::clamp(pixels * PANGO_SCALE, 0.0, 1e9));
}

double pixels(int units) { return static_cast<double>(units) / PANGO_SCALE; }

// Valid UTF-8 without NUL characters, as Pango needs it: each broken
// sequence and each NUL becomes U+FFFD.
std::string pango_text(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (at < end) {
        const gunichar code = g_utf8_get_char_validated(at, end - at);
        if (code == 0 || code == static_cast<gunichar>(-1) || code == static_cast<gunichar>(-2)) {
            clean += "\xEF\xBF\xBD";
            ++at;
            while (at < end && (static_cast<unsigned char>(*at) & 0xC0) == 0x80) ++at;
            continue;
        }
        const char* next = g_utf8_next_char(at);
        clean.append(at, next);
        at = next;
    }
    return clean;
}

// Valid UTF-8 with no NUL character.
bool is_clean_utf8(std::string_view text) {
    const char* end = nullptr;
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &end) &&
           end == text.data() + text.size();
}

using AttributeList = std::unique_ptr<PangoAttrList, AttrListUnref>;

// The line height, and no kerning on spaces: a browser shapes words one by
// one, so a space never kerns with the letters beside it ("A" after a space
// in Arial-like faces would otherwise move left).
AttributeList text_attributes(std::string_view text, double line_height) {
    AttributeList attributes(pango_attr_list_new());
    pango_attr_list_insert(attributes.get(), pango_attr_line_height_new_absolute(pango_units(line_height)));
    for (size_t i = 0; i < text.size(); ++i) {
        const bool space = text[i] == ' ';
        const bool no_break_space = text.compare(i, 2, "\xC2\xA0") == 0;
        if (!space && !no_break_space) continue;
        PangoAttribute* no_kerning = pango_attr_font_features_new("kern 0");
        no_kerning->start_index = static_cast<guint>(i);
        no_kerning->end_index = static_cast<guint>(i + (space ? 1 : 2));
        pango_attr_list_insert(attributes.get(), no_kerning);
    }
    return attributes;
}

}  // namespace

double TextLayout::widest_line_width() const {
    int widest = 0;
    for (GSList* item = pango_layout_get_lines_readonly(layout_); item; item = item->next) {
        PangoRectangle logical{};
        pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(item->data), nullptr, &logical);
        widest = std::max(widest, logical.width);
    }
    return pixels(widest);
}

double TextLayout::first_line_width() const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0);
    if (!line) return 0;
    PangoRectangle logical{};
    pango_layout_line_get_extents(line, nullptr, &logical);
    return pixels(logical.width);
}

double TextLayout::first_baseline() const { return pixels(pango_layout_get_baseline(layout_)); }

void TextLayout::draw(cairo_t* cr) const { pango_cairo_show_layout(cr, layout_); }

FontSystem::FontSystem() { load(nullptr); }

FontSystem::FontSystem(FcConfig* config) { load(config); }

void FontSystem::load(FcConfig* config) {
    font_map_.reset(pango_cairo_font_map_new());
    if (config) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(font_map_.get()), config);

    // Listing the families reads the font set, so the loading cost is paid
    // here and not by the first text. Pango lists its generic families even
    // with no fonts, so the faces are counted in fontconfig's sets.
    PangoFontFamily** families = nullptr;
    int family_count = 0;
    pango_font_map_list_families(font_map_.get(), &families, &family_count);
    g_free(families);
    FcConfig* used = pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(font_map_.get()));
    if (!used) used = FcConfigGetCurrent();
    for (const FcSetName set_name : {FcSetSystem, FcSetApplication}) {
        const FcFontSet* set = FcConfigGetFonts(used, set_name);
        if (set && set->nfont > 0) has_fonts_ = true;
    }

    context_.reset(pango_font_map_create_context(font_map_.get()));
    const std::unique_ptr<cairo_font_options_t, FontOptionsDestroy> options(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context_.get(), options.get());
    pango_context_set_round_glyph_positions(context_.get(), FALSE);
    layout_.reset(pango_layout_new(context_.get()));
}

TextLayout FontSystem::lay_out(std::string_view text, const TextAttributes& attrs, double pixel_size,
                               double line_height) {
    ++layout_count_;
    const std::unique_ptr<PangoFontDescription, FontDescriptionFree> description(pango_font_description_new());
    pango_font_description_set_family(description.get(), fontconfig_families(attrs.family));
    pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(attrs.weight));
    pango_font_description_set_style(description.get(), attrs.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_stretch(description.get(), PANGO_STRETCH_NORMAL);
    pango_font_description_set_absolute_size(description.get(), pango_units(pixel_size));
    pango_layout_set_font_description(layout_.get(), description.get());

    text = text.substr(0, std::min<size_t>(text.size(), INT32_MAX));
    std::string clean;
    if (!is_clean_utf8(text)) {
        clean = pango_text(text);
        text = clean;
    }
    // A tab is a space in canvas text, as in browsers (not a tab stop).
    if (text.find('\t') != std::string_view::npos) {
        if (clean.empty()) clean = text;
        std::replace(clean.begin(), clean.end(), '\t', ' ');
        text = clean;
    }
    pango_layout_set_attributes(layout_.get(), text_attributes(text, line_height).get());
    pango_layout_set_text(layout_.get(), text.data(), static_cast<int>(text.size()));
    return TextLayout(layout_.get());
}

size_t utf8_character_count(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace qz
