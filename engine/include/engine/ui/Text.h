// Text labels: the plain label (Text) and the rich-text label (RichTextLabel). Both lay out
// their text in their rectangle with the style below; the renderer draws them with pango.
// Main thread only.
//
// Rich text (always on for RichTextLabel, supportRichText() for Text) understands the tags
//   <b>..</b>  <i>..</i>  <color=#RRGGBB>, <color=#RRGGBBAA> or <color=name>..</color>
//   <size=N>..</size> (N in the label's units)
// Names: aqua, black, blue, brown, cyan, darkblue, fuchsia, green, grey, lightblue, lime,
// magenta, maroon, navy, olive, orange, purple, red, silver, teal, white, yellow. Anything else
// that looks like a tag is shown as it stands.
//
// The default font is "WenQuanYi Micro Hei" (a CJK font with Latin glyphs; docs/UI.md says why);
// a family fontconfig does not know falls back to its nearest match.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class TextAnchor {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

inline constexpr const char* kDefaultFontFamily = "WenQuanYi Micro Hei";

struct TextStyle {
    std::string font = kDefaultFontFamily;
    float fontSize = 14;  // pixels per line height unit at scale 1
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    bool richText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    Color color = Color::white();
};

struct TextMetrics {
    float width = 0, height = 0;  // logical extent, in the style's units
    int lineCount = 0;
    // Characters the font (and its fallbacks) could not show.
    int unknownGlyphs = 0;
    std::string resolvedFamily;  // the family fontconfig chose for the style's font
};

// Lays the text out at scale 1; maxWidth <= 0 means no wrapping.
TextMetrics MeasureText(const TextStyle& style, std::string_view text, float maxWidth = 0);

// Converts the rich-text tags above into pango markup (everything else escaped); without
// rich text the whole text is escaped. Sizes of <size> tags are multiplied by scale.
std::string RichTextToPangoMarkup(std::string_view text, bool richText, float scale = 1);

class TextGraphic : public Graphic {
public:
    const std::string& text() const noexcept { return mText; }
    void SetText(std::string text) { mText = std::move(text); }

    const TextStyle& style() const noexcept { return mStyle; }
    const std::string& font() const noexcept { return mStyle.font; }
    void SetFont(std::string family) { mStyle.font = std::move(family); }
    float fontSize() const noexcept { return mStyle.fontSize; }
    void SetFontSize(float size) { mStyle.fontSize = size; }
    FontStyle fontStyle() const noexcept { return mStyle.fontStyle; }
    void SetFontStyle(FontStyle s) { mStyle.fontStyle = s; }
    TextAnchor alignment() const noexcept { return mStyle.alignment; }
    void SetAlignment(TextAnchor a) { mStyle.alignment = a; }
    float lineSpacing() const noexcept { return mStyle.lineSpacing; }
    void SetLineSpacing(float v) { mStyle.lineSpacing = v; }
    HorizontalWrapMode horizontalOverflow() const noexcept { return mStyle.horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { mStyle.horizontalOverflow = m; }
    VerticalWrapMode verticalOverflow() const noexcept { return mStyle.verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode m) { mStyle.verticalOverflow = m; }

    // Size of the text on one line, and its height when wrapped at the rectangle's width.
    float preferredWidth() const;
    float preferredHeight() const;

    void OnDraw(Painter& painter, const Rect& screenRect, float scale) const override;

protected:
    explicit TextGraphic(bool richText) { mStyle.richText = richText; }
    TextStyle mStyle;

private:
    std::string mText;
};

// The engine's plain label; rich text is on by default and can be switched off.
class Text final : public TextGraphic {
public:
    Text() : TextGraphic(true) {}
    bool supportRichText() const noexcept { return mStyle.richText; }
    void SetSupportRichText(bool value) { mStyle.richText = value; }
};

// The rich-text label: rich text always on.
class RichTextLabel final : public TextGraphic {
public:
    RichTextLabel() : TextGraphic(true) {}
};

}  // namespace engine::ui
