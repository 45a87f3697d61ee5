/*
 * Converts rich text with b, i, color and size tags into Pango markup, and links the text graphic
 * to measuring and painting. The conversion is one left-to-right pass with a stack of open tags,
 * so the tags it emits are balanced even when the input's are not. Measuring goes to the shared
 * TextEngine, which calls the conversion while it builds a layout; drawing goes to the Painter
 * that OnDraw receives. Preferred sizes are taken at scale 1, while drawing uses the scale it is
 * given.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/ui/Painter.h"
#include "engine/ui/RectTransform.h"
#include "ui/TextEngine.h"

namespace engine::ui {

namespace {

void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out.push_back(c);
        }
    }
}

// Needs two characters, or a lone quote would count as both ends. The result is a view into the
// caller's text, so it lives no longer than that text.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

std::string RichTextToPangoMarkup(std::string_view text, bool richText, float scale) {
    std::string out;
    out.reserve(text.size() + 16);
    if (!richText) {
        AppendEscaped(out, text);
        return out;
    }
    // Open tags, innermost last: 'b', 'i', 'c' (colour), 's' (size).
    std::string open;
    auto closeMarkup = [](char kind) -> const char* {
        return kind == 'b' ? "</b>" : kind == 'i' ? "</i>" : "</span>";
    };
    size_t i = 0;
    while (i < text.size()) {
        // No tag starts at an ordinary character or at a '<' without a later '>'; such a byte is
        // written out as text. Copying byte by byte leaves multi-byte UTF-8 intact.
        const size_t end = text[i] == '<' ? text.find('>', i + 1) : std::string_view::npos;
        if (end == std::string_view::npos) {
            AppendEscaped(out, text.substr(i, 1));
            ++i;
            continue;
        }
        const std::string_view tag = text.substr(i + 1, end - i - 1);
        bool taken = true;
        if (tag == "b" || tag == "i") {
            open.push_back(tag[0]);
            out += tag == "b" ? "<b>" : "<i>";
        } else if (tag == "/b" || tag == "/i" || tag == "/color" || tag == "/size") {
            const char kind = tag == "/b" ? 'b' : tag == "/i" ? 'i' : tag == "/color" ? 'c' : 's';
            // Markup must nest, so a closing tag counts only for the innermost open one. In
            // "<b><i>x</b>" the "</b>" is shown as text, and the loop at the end appends
            // "</i></b>".
            if (!open.empty() && open.back() == kind) {
                open.pop_back();
                out += closeMarkup(kind);
            } else {
                taken = false;
            }
        } else if (tag.rfind("color=", 0) == 0) {
            const auto color = Color::Parse(Unquote(tag.substr(6)));
            if (color) {
                char buf[64];
                const auto c8 = [](float v) { return static_cast<int>(std::lround(Clamp01(v) * 255)); };
                if (c8(color->a) == 255)
                    std::snprintf(buf, sizeof buf, "<span foreground=\"#%02x%02x%02x\">", c8(color->r), c8(color->g),
                                  c8(color->b));
                else
                    std::snprintf(buf, sizeof buf, "<span foreground=\"#%02x%02x%02x%02x\">", c8(color->r),
                                  c8(color->g), c8(color->b), c8(color->a));
                out += buf;
                open.push_back('c');
            } else {
                taken = false;
            }
        } else if (tag.rfind("size=", 0) == 0) {
            // strtod needs a terminated string, which a view into the tag is not.
            const std::string value(Unquote(tag.substr(5)));
            char* stop = nullptr;
            const double size = std::strtod(value.c_str(), &stop);
            // "20" and "20px" pass; an empty value, "20em", 0 and NaN do not, and the tag is then
            // shown as text.
            if (!value.empty() && stop && (*stop == '\0' || std::string_view(stop) == "px") && size > 0 && size < 10000) {
                // Markup sizes are in 1/PANGO_SCALE points: size 20 at scale 1.5 gives 20 * 1.5 *
                // 1024 = 30720.
                out += "<span size=\"" + std::to_string(std::lround(size * scale * PANGO_SCALE)) + "\">";
                open.push_back('s');
            } else {
                taken = false;
            }
        } else {
            taken = false;
        }
        if (taken) {
            i = end + 1;
        } else {
            // Only the '<' is written and the scan goes on right behind it, so "<x<b>" still finds
            // its "<b>".
            AppendEscaped(out, text.substr(i, 1));
            ++i;
        }
    }
    while (!open.empty()) {
        out += closeMarkup(open.back());
        open.pop_back();
    }
    return out;
}

TextMetrics MeasureText(const TextStyle& style, std::string_view text, float maxWidth) {
    return internal::TextEngine::Get().Measure(style, text, maxWidth);
}

// A width of 0 turns wrapping off, which gives the natural width of the text.
float TextGraphic::preferredWidth() const { return MeasureText(mStyle, mText, 0).width; }

float TextGraphic::preferredHeight() const {
    auto rt = rectTransform();
    const float width = rt ? rt->rect().width : 0;
    return MeasureText(mStyle, mText, width).height;
}

void TextGraphic::OnDraw(Painter& painter, const Rect& screenRect, float scale) const {
    if (mText.empty()) return;
    // The graphic's own colour replaces the one in the style, hence the copy.
    TextStyle style = mStyle;
    style.color = color();
    painter.DrawText(style, mText, screenRect, scale);
}

}  // namespace engine::ui
