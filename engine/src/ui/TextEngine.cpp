/*
 * Builds Pango layouts from a style and a text, caches them for drawing and measures text with
 * layouts of its own. Layout looks up a key made of the inputs that shape the result and calls
 * Build on a miss; EndFrame then releases the entries that went unused and advances the
 * generation. The cache holds the reference to each layout it hands out, so callers must not
 * release them. Colour and vertical overflow are not in the key: whoever draws the layout has to
 * apply them.
 */
#include "ui/TextEngine.h"

#include <cmath>
#include <cstring>

namespace engine::ui::internal {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_UI_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ENGINE_UI_ASAN)
// fontconfig, pango, glib and the X/SDL libraries keep caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libpango\nleak:libglib\nleak:libgobject\nleak:libharfbuzz\n"
           "leak:libcairo\nleak:libSDL2\nleak:libX11\nleak:libdbus\nleak:libxcb\n";
}
#endif
// Does nothing when run. A call to it refers to this object file, so a linker that picks objects
// out of a static library brings in the suppression hook above with it.
void KeepLeakSuppressionsLinked() {}

TextEngine& TextEngine::Get() {
    static TextEngine engine;
    return engine;
}

TextEngine::TextEngine() {
    mFontMap = pango_cairo_font_map_new();
    mContext = pango_font_map_create_context(mFontMap);
    // The size attributes written by RichTextToPangoMarkup are in points and count on a point
    // being one pixel.
    pango_cairo_context_set_resolution(mContext, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // With metrics hinting off, advances are not rounded to whole pixels, so text keeps its
    // proportions when the scale changes.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(mContext, options);
    cairo_font_options_destroy(options);
}

TextEngine::~TextEngine() {
    for (auto& [key, e] : mCache) g_object_unref(e.layout);
    g_object_unref(mContext);
    g_object_unref(mFontMap);
}

namespace {

PangoFontDescription* Describe(const TextStyle& style, float scale) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, style.font.empty() ? kDefaultFontFamily : style.font.c_str());
    // Clamped to one pixel: size 14 at scale 0.05 would be 0.7 and becomes 1. The size is
    // absolute, so the context's resolution does not change it.
    const double px = std::max(1.0, static_cast<double>(style.fontSize) * scale);
    pango_font_description_set_absolute_size(desc, px * PANGO_SCALE);
    if (style.fontStyle == FontStyle::Bold || style.fontStyle == FontStyle::BoldAndItalic)
        pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
    if (style.fontStyle == FontStyle::Italic || style.fontStyle == FontStyle::BoldAndItalic)
        pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
    return desc;
}

PangoAlignment HorizontalAlignment(TextAnchor a) {
    // Reads the anchor as rows of three, so value 5 is column 2, right. DrawTextGui takes the row
    // from the same value by division, so the enum's order matters to both.
    switch (static_cast<int>(a) % 3) {
        case 1: return PANGO_ALIGN_CENTER;
        case 2: return PANGO_ALIGN_RIGHT;
        default: return PANGO_ALIGN_LEFT;
    }
}

}  // namespace

// Returns a new layout with one reference, which the caller must release or hand to the cache.
PangoLayout* TextEngine::Build(const TextStyle& style, std::string_view text, float scale, float width) const {
    PangoLayout* layout = pango_layout_new(mContext);
    PangoFontDescription* desc = Describe(style, scale);
    pango_layout_set_font_description(layout, desc);
    // The layout has taken its own copy of the description.
    pango_font_description_free(desc);
    const std::string markup = RichTextToPangoMarkup(text, style.richText, scale);
    pango_layout_set_markup(layout, markup.c_str(), static_cast<int>(markup.size()));
    // Without a width, lines end only at line breaks in the text, and the alignment acts among
    // those lines.
    if (width > 0 && style.horizontalOverflow == HorizontalWrapMode::Wrap) {
        pango_layout_set_width(layout, static_cast<int>(std::lround(width * PANGO_SCALE)));
        // Breaks between words, and inside a word only when it does not fit on a line by itself.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, HorizontalAlignment(style.alignment));
    if (style.lineSpacing > 0 && style.lineSpacing != 1) pango_layout_set_line_spacing(layout, style.lineSpacing);
    return layout;
}

PangoLayout* TextEngine::Layout(const TextStyle& style, std::string_view text, float scale, float width) {
    std::string key;
    key.reserve(text.size() + style.font.size() + 48);
    // The NUL ends the font name so that it cannot run into the numbers. The text goes last and
    // needs no end mark.
    key.append(style.font).push_back('\0');
    char numbers[96];
    // The width enters as 0 when the style does not wrap, so resizing such a text's rectangle
    // still finds the same layout.
    const int n = std::snprintf(numbers, sizeof numbers, "%g|%d|%d|%g|%d|%d|%g|%g|", style.fontSize,
                                static_cast<int>(style.fontStyle), static_cast<int>(style.alignment), style.lineSpacing,
                                style.richText ? 1 : 0, static_cast<int>(style.horizontalOverflow), scale,
                                style.horizontalOverflow == HorizontalWrapMode::Wrap ? width : 0.0f);
    key.append(numbers, static_cast<size_t>(n));
    key.append(text);
    auto it = mCache.find(key);
    if (it != mCache.end()) {
        it->second.used = mGeneration;
        return it->second.layout;
    }
    PangoLayout* layout = Build(style, text, scale, width);
    mCache.emplace(std::move(key), Entry{layout, mGeneration});
    return layout;
}

void TextEngine::EndFrame() {
    for (auto it = mCache.begin(); it != mCache.end();) {
        // An entry used in generation 5 survives the EndFrame that closes generation 5. If it is
        // not used in generation 6, the next call finds 5 < 6 and releases it.
        if (it->second.used < mGeneration) {
            g_object_unref(it->second.layout);
            it = mCache.erase(it);
        } else {
            ++it;
        }
    }
    ++mGeneration;
}

TextMetrics TextEngine::Measure(const TextStyle& style, std::string_view text, float maxWidth) {
    // Bypasses the cache, so measuring neither adds entries nor keeps any alive; the layout is
    // released before returning.
    PangoLayout* layout = Build(style, text, 1, maxWidth);
    PangoRectangle logical;
    // Logical extents cover full line heights and spaces, where ink extents would cover just the
    // painted marks.
    pango_layout_get_extents(layout, nullptr, &logical);
    TextMetrics m;
    m.width = static_cast<float>(logical.width) / PANGO_SCALE;
    m.height = static_cast<float>(logical.height) / PANGO_SCALE;
    m.lineCount = pango_layout_get_line_count(layout);
    m.unknownGlyphs = pango_layout_get_unknown_glyphs_count(layout);
    PangoFontDescription* desc = Describe(style, 1);
    // Asks which family the font map really picks for the style, which may differ from the
    // requested one. This concerns the base font, not fallbacks for single characters.
    if (PangoFont* font = pango_font_map_load_font(mFontMap, mContext, desc)) {
        PangoFontDescription* chosen = pango_font_describe(font);
        if (const char* family = pango_font_description_get_family(chosen)) m.resolvedFamily = family;
        pango_font_description_free(chosen);
        g_object_unref(font);
    }
    pango_font_description_free(desc);
    g_object_unref(layout);
    return m;
}

}  // namespace engine::ui::internal
