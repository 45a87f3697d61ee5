/*
 * Paints a frame of UI into an image with cairo. Render brings the UI system's list up to date,
 * clears the image, has the graphics draw themselves through Impl as their Painter, and then plays
 * the recorded overlay commands on top. Graphics pass rectangles with the origin at the bottom
 * left and overlay commands at the top left; text and sprites of both end in the same GUI-space
 * routines. The cairo context exists only during Render, so Painter calls work only then. Text
 * layouts and tinted sprites are kept between frames while they are in use.
 */
#include "engine/ui/UiRenderer.h"

#include <cairo.h>

#include <cmath>
#include <map>

#include "engine/core/Console.h"
#include "engine/core/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Painter.h"
#include "engine/ui/Sprite.h"
#include "ui/TextEngine.h"
#include "ui/UiSystem.h"

namespace engine::ui {

// ---- matrices ----

Matrix2D Matrix2D::RotateAround(float degrees, Vector2 pivot) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    const Matrix2D rot{c, s, -s, c, 0, 0};
    // Read from right to left: the pivot moves to the origin, the rotation applies, the pivot
    // moves back. With y pointing down a positive angle turns clockwise: 90 degrees around (10,
    // 10) takes (11, 10) to (10, 11).
    return Translate(pivot.x, pivot.y) * rot * Translate(-pivot.x, -pivot.y);
}

// The product applies o first and then this matrix. Values are listed as xx, yx, xy, yy, x0, y0.
Matrix2D Matrix2D::operator*(const Matrix2D& o) const {
    return {xx * o.xx + xy * o.yx, yx * o.xx + yy * o.yx, xx * o.xy + xy * o.yy,
            yx * o.xy + yy * o.yy, xx * o.x0 + xy * o.y0 + x0, yx * o.x0 + yy * o.y0 + y0};
}

void ScreenDrawList::Box(const Rect& rect, Color fill, Color border, float borderWidth) {
    // The matrix in force at this call goes into the command and is applied when DrawCommand plays
    // it.
    Command c{Kind::Box, rect, mMatrix, fill, border, borderWidth, {}, {}, {}};
    mCommands.push_back(std::move(c));
}

void ScreenDrawList::Label(const Rect& rect, std::string text, const TextStyle& style) {
    Command c{Kind::Label, rect, mMatrix, style.color, Color::clear(), 0, std::move(text), style, {}};
    mCommands.push_back(std::move(c));
}

void ScreenDrawList::Texture(const Rect& rect, const Ref<Sprite>& sprite, Color tint) {
    Command c{Kind::Texture, rect, mMatrix, tint, Color::clear(), 0, {}, {}, sprite};
    mCommands.push_back(std::move(c));
}

// ---- drawing ----

namespace {

// The surface borrows the image's pixels, so the image must outlive it and must not be resized
// meanwhile. Render also draws into mFrame through such a surface, despite the const parameter.
cairo_surface_t* WrapImage(const UiImage& image) {
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.data())),
                                               CAIRO_FORMAT_ARGB32, image.width(), image.height(), image.stride());
}

// Serves as a cache key with red in the top byte, unlike the pixel words of UiImage. Opaque red
// gives 0xff0000ff.
uint32_t PackColor(Color c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255)); };
    return (b(c.r) << 24) | (b(c.g) << 16) | (b(c.b) << 8) | b(c.a);
}

}  // namespace

struct UiRenderer::Impl final : Painter {
    cairo_t* cr = nullptr;
    float screenHeight = 0;
    // Tinted copies of sprites, by sprite and colour; dropped when the sprite is gone or a frame
    // went by without drawing them (a changing tint would otherwise keep a copy per colour).
    struct Tinted {
        // Weak, so that the cache does not keep a sprite alive.
        std::weak_ptr<Object> sprite;
        UiImage pixels;
        uint64_t used;  // the frame that last drew it
    };
    std::map<std::pair<int64_t, uint32_t>, Tinted> tinted;
    uint64_t frame = 0;

    static void SetColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

    // GUI rectangle (origin top-left) of a screen rectangle (origin bottom-left).
    Rect ToGui(const Rect& r) const { return {r.x, screenHeight - r.yMax(), r.width, r.height}; }

    void FillRect(const Rect& rect, Color color) override {
        // Flips the vertical axis: on a screen 600 high, a rectangle at y 100 with height 50 lands
        // at GUI y 450.
        const Rect g = ToGui(rect);
        SetColor(cr, color);
        cairo_rectangle(cr, g.x, g.y, g.width, g.height);
        cairo_fill(cr);
    }

    const UiImage& TintedPixels(const Sprite& sprite, Color tint) {
        // Alpha is left out of the copy and its key, since DrawSpriteGui applies it while
        // painting. A fade thus needs no copy per step, and a white tint uses the sprite's own
        // pixels.
        const Color rgb{tint.r, tint.g, tint.b, 1};
        if (rgb == Color::white()) return sprite.texture();
        const auto key = std::make_pair(sprite.GetInstanceID(), PackColor(rgb));
        auto it = tinted.find(key);
        if (it != tinted.end()) {
            it->second.used = frame;
        } else {
            UiImage copy = sprite.texture();
            for (int y = 0; y < copy.height(); ++y)
                for (int x = 0; x < copy.width(); ++x) {
                    // GetPixel and SetPixel work on colours without premultiplication, so the tint
                    // is a plain product: 0.8 times 0.5 gives 0.4.
                    const Color p = copy.GetPixel(x, y);
                    copy.SetPixel(x, y, {p.r * tint.r, p.g * tint.g, p.b * tint.b, p.a});
                }
            it = tinted.emplace(key, Tinted{const_cast<Sprite&>(sprite).weak_from_this(), std::move(copy), frame}).first;
        }
        // Map nodes do not move on insertion, so the reference holds until PurgeTinted erases the
        // entry.
        return it->second.pixels;
    }

    void DrawSpriteGui(const Sprite& sprite, const Rect& g, Color tint, const Rect& clipGui) {
        const UiImage& pixels = TintedPixels(sprite, tint);
        // A zero scale would put the cairo context into an error state, and everything drawn after
        // it would be lost.
        if (pixels.width() == 0 || pixels.height() == 0 || g.width == 0 || g.height == 0) return;
        cairo_save(cr);
        // The clip is set before the translation and scaling below, because it is in GUI
        // coordinates.
        cairo_rectangle(cr, clipGui.x, clipGui.y, clipGui.width, clipGui.height);
        cairo_clip(cr);
        cairo_translate(cr, g.x, g.y);
        cairo_scale(cr, g.width / pixels.width(), g.height / pixels.height());
        cairo_surface_t* surface = WrapImage(pixels);
        cairo_set_source_surface(cr, surface, 0, 0);
        // Filter and extend belong to the source pattern, which the previous call has just
        // created, so they must be set after it.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        // Repeats the edge pixels outwards, so that bilinear filtering does not fade the borders
        // into transparency. The paint below then fills the whole clip, and only the clip ends the
        // picture.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint_with_alpha(cr, Clamp01(tint.a));
        cairo_restore(cr);
        cairo_surface_destroy(surface);
    }

    void DrawSprite(const Sprite& sprite, const Rect& rect, Color tint, const Rect& clip) override {
        DrawSpriteGui(sprite, ToGui(rect), tint, ToGui(clip));
    }

    void DrawTextGui(const TextStyle& style, std::string_view text, const Rect& g, float scale) {
        if (text.empty()) return;
        // The layout belongs to the engine's cache and is not released here.
        PangoLayout* layout = internal::TextEngine::Get().Layout(style, text, scale, g.width);
        PangoRectangle ink, logical;
        pango_layout_get_extents(layout, &ink, &logical);
        const double lx = static_cast<double>(logical.x) / PANGO_SCALE, ly = static_cast<double>(logical.y) / PANGO_SCALE;
        const double lw = static_cast<double>(logical.width) / PANGO_SCALE;
        double lh = static_cast<double>(logical.height) / PANGO_SCALE;
        const int anchor = static_cast<int>(style.alignment);
        // Fractions of the free space to leave before the text: anchor 5 is column 2 and row 1,
        // giving 1 horizontally and 0.5 vertically.
        const double hf = (anchor % 3) * 0.5, vf = (anchor / 3) * 0.5;
        // Must agree with the condition in TextEngine::Build, which decides whether the layout has
        // a width and aligns its own lines inside it.
        const bool wraps = style.horizontalOverflow == HorizontalWrapMode::Wrap && g.width > 0;
        bool clip = false;
        // The half pixel tolerates rounding in heights that should just fit.
        if (style.verticalOverflow == VerticalWrapMode::Truncate && lh > g.height + 0.5) {
            // Whole lines only: keep those that fit.
            double fitted = 0;
            PangoLayoutIter* it = pango_layout_get_iter(layout);
            do {
                PangoRectangle line;
                pango_layout_iter_get_line_extents(it, nullptr, &line);
                const double bottom = static_cast<double>(line.y + line.height) / PANGO_SCALE - ly;
                // Three lines of 20 in a box of 45 end at 20, 40 and 60, so 40 is kept.
                if (bottom <= g.height + 0.5) fitted = bottom;
            } while (pango_layout_iter_next_line(it));
            pango_layout_iter_free(it);
            // Not even the first line fits, so nothing is drawn.
            if (fitted <= 0) return;
            lh = fitted;
            clip = true;
        }
        // A wrapped layout starts at the left edge, having aligned its lines itself. Otherwise the
        // block is placed as a whole: 60 wide in a box of 100 with hf 0.5 starts 20 in, and a
        // block wider than the box sticks out on both sides. The logical origin is subtracted
        // since it need not be 0.
        const double x = wraps ? g.x : g.x + (g.width - lw) * hf - lx;
        const double y = g.y + (g.height - lh) * vf - ly;
        cairo_save(cr);
        if (clip) {
            // Cuts only below the fitted lines; the wide margin leaves text that overflows
            // sideways visible.
            cairo_rectangle(cr, g.x - 1e4, y + ly, g.width + 2e4, lh);
            cairo_clip(cr);
        }
        // Colours the text that has no colour tag of its own.
        SetColor(cr, style.color);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
    }

    void DrawText(const TextStyle& style, std::string_view text, const Rect& rect, float scale) override {
        DrawTextGui(style, text, ToGui(rect), scale);
    }

    void DrawCommand(const ScreenDrawList::Command& c) {
        cairo_save(cr);
        const cairo_matrix_t m{c.matrix.xx, c.matrix.yx, c.matrix.xy, c.matrix.yy, c.matrix.x0, c.matrix.y0};
        // Multiplies onto the current transform, so a command's matrix acts first and the frame's
        // scaling after it.
        cairo_transform(cr, &m);
        switch (c.kind) {
            case ScreenDrawList::Kind::Box:
                SetColor(cr, c.color);
                cairo_rectangle(cr, c.rect.x, c.rect.y, c.rect.width, c.rect.height);
                cairo_fill(cr);
                if (c.borderWidth > 0 && c.borderColor.a > 0) {
                    // Cairo centres a stroke on its path, so the path is moved in by half the
                    // width: a border of 4 runs at 2 and covers 0 to 4, inside the rectangle.
                    const double h = c.borderWidth / 2.0;
                    SetColor(cr, c.borderColor);
                    cairo_set_line_width(cr, c.borderWidth);
                    cairo_rectangle(cr, c.rect.x + h, c.rect.y + h, c.rect.width - c.borderWidth,
                                    c.rect.height - c.borderWidth);
                    cairo_stroke(cr);
                }
                break;
            case ScreenDrawList::Kind::Label: DrawTextGui(c.style, c.text, c.rect, 1); break;
            case ScreenDrawList::Kind::Texture:
                // Without a sprite the rectangle is filled with the tint colour.
                if (c.sprite) {
                    DrawSpriteGui(*c.sprite, c.rect, c.color, c.rect);
                } else {
                    SetColor(cr, c.color);
                    cairo_rectangle(cr, c.rect.x, c.rect.y, c.rect.width, c.rect.height);
                    cairo_fill(cr);
                }
                break;
        }
        cairo_restore(cr);
    }

    // At the start of a frame: keeps what the previous frame drew.
    void PurgeTinted() {
        // Counting up first makes the test below keep last frame's copies: in frame 10, one used
        // in frame 9 stays and one used in frame 8 goes.
        ++frame;
        for (auto it = tinted.begin(); it != tinted.end();)
            it = it->second.sprite.expired() || it->second.used + 1 < frame ? tinted.erase(it) : std::next(it);
    }
};

namespace {
// One callback shared by all renderers, created on first use.
std::function<void(ScreenDrawList&)>& OverlayPass() {
    static std::function<void(ScreenDrawList&)> pass;
    return pass;
}
}  // namespace

void UiRenderer::SetOverlayPass(std::function<void(ScreenDrawList&)> pass) { OverlayPass() = std::move(pass); }

UiRenderer::UiRenderer() : mImpl(std::make_unique<Impl>()) { internal::KeepLeakSuppressionsLinked(); }

UiRenderer::UiRenderer(int width, int height) : UiRenderer() {
    mFixedWidth = width;
    mFixedHeight = height;
}

UiRenderer::~UiRenderer() = default;

const UiImage& UiRenderer::Render() {
    auto& system = internal::UiSystem::Get();
    // CanvasUpdate rebuilds the list itself when it runs; it returns false if it already ran for
    // this frame or is still running.
    if (!system.CanvasUpdate(false)) system.Rebuild();  // see changes made since this frame's update

    const int sw = Screen::width(), sh = Screen::height();
    const int fw = mFixedWidth > 0 ? mFixedWidth : sw, fh = mFixedHeight > 0 ? mFixedHeight : sh;
    // The image is reused while the size stays the same, so the returned reference shows new
    // content after the next Render.
    if (mFrame.width() != fw || mFrame.height() != fh) mFrame = UiImage(fw, fh);
    if (fw <= 0 || fh <= 0) return mFrame;

    cairo_surface_t* surface = WrapImage(mFrame);
    cairo_t* cr = cairo_create(surface);
    mImpl->cr = cr;
    // The screen's height, not the image's: drawing happens in screen pixels, and the scaling
    // below maps them to a fixed size. A 1920x1080 screen on a 960x540 image scales by 0.5.
    mImpl->screenHeight = static_cast<float>(sh);
    mImpl->PurgeTinted();
    // SOURCE makes a translucent clear colour replace the previous frame instead of blending with
    // it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    Impl::SetColor(cr, mClear);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (sw > 0 && sh > 0 && (fw != sw || fh != sh)) cairo_scale(cr, static_cast<double>(fw) / sw, static_cast<double>(fh) / sh);

    const Rect screen{0, 0, static_cast<float>(sw), static_cast<float>(sh)};
    for (const auto& item : system.Items()) {
        if (item.graphic->IsDestroyed()) continue;
        const Rect& r = item.screen;
        if (r.xMax() < screen.xMin() || r.xMin() > screen.xMax() || r.yMax() < screen.yMin() || r.yMin() > screen.yMax())
            continue;
        try {
            // An exception is logged per graphic, so the remaining ones still draw.
            item.graphic->OnDraw(*mImpl, r, item.scale);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
    // The pass appends behind commands already recorded. The list is emptied after playing, so an
    // overlay must be recorded again for each frame.
    if (const auto& pass = OverlayPass()) pass(mOverlay);
    for (const auto& command : mOverlay.commands()) mImpl->DrawCommand(command);
    mOverlay.Clear();

    cairo_destroy(cr);
    // Completes pending drawing in mFrame's pixels before the surface that borrows them goes away.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    mImpl->cr = nullptr;
    // Has to follow the last text drawing, since it releases layouts that this frame did not use.
    internal::TextEngine::Get().EndFrame();
    return mFrame;
}

}  // namespace engine::ui
