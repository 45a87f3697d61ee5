/*
 * Renders canvases to an image in memory and checks pixels, either against a stored reference
 * picture or at chosen points; text is also checked through its metrics and markup. Render returns
 * a reference to the renderer's own frame, so a reference taken once shows the newest picture
 * after a later call. Two vertical directions are in use: the pixel getter and the overlay count
 * rows from the top, while the fixture's helpers count from the bottom as the UI does.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "UiTestSupport.h"
#include "engine/core/Console.h"
#include "engine/runtime/GC.h"
#include "engine/ui/Image.h"
#include "engine/ui/SceneDescription.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;
using namespace engine::ui;
using uitest::Layout;
namespace fs = std::filesystem;

namespace {

const fs::path kHere = uitest::SourceFolder(__FILE__);

class RenderTest : public uitest::UiTest {
protected:
    // Anchors and pivot sit at the bottom left, so on an unscaled canvas the rectangle is given
    // directly in screen pixels.
    Ref<Image> Box(const Ref<Canvas>& canvas, Rect r, Color c) {
        auto rt = MakeElement(canvas->sceneObject(), "Box", {{0, 0}, {0, 0}, {0, 0}, r.size(), r.position()});
        auto image = rt->sceneObject()->AddComponent<Image>();
        image->SetColor(c);
        return image;
    }
    // Pixel at screen point (x, y) with y up, as the UI counts.
    static Color At(const UiImage& frame, int x, int y) { return frame.GetPixel(x, frame.height() - 1 - y); }
    static bool Near(Color a, Color b, float eps = 0.02f) {
        return std::abs(a.r - b.r) <= eps && std::abs(a.g - b.g) <= eps && std::abs(a.b - b.b) <= eps &&
               std::abs(a.a - b.a) <= eps;
    }
    // Pixels in the screen rectangle that differ from the background colour.
    static int Ink(const UiImage& frame, Rect r, Color background) {
        // The upper bounds are excluded, so touching rectangles share no pixel. The wider
        // tolerance leaves out very faint text edges.
        int n = 0;
        for (int y = static_cast<int>(r.yMin()); y < static_cast<int>(r.yMax()); ++y)
            for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMax()); ++x)
                if (!Near(At(frame, x, y), background, 0.1f)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(RenderTest, LoadingScreenMatchesTheReferenceImage) {
    // Set up before loading so that a failed load can report its first message.
    ScopedConsoleCapture capture;
    const auto roots = SceneDescription::LoadFile((kHere / "data" / "loading_screen.json").string());
    ASSERT_EQ(roots.size(), 2u) << (capture.Lines().empty() ? std::string() : capture.Lines()[0].message);
    Frame();
    UiRenderer renderer;
    const UiImage& frame = renderer.Render();
    ASSERT_EQ(frame.width(), 1280);
    ASSERT_EQ(frame.height(), 720);
    const fs::path reference = kHere / "reference" / "loading_screen.png";
    // With the variable set, the reference is rewritten from this very frame, so the comparison
    // below sets the frame against its own copy.
    if (std::getenv("UI_UPDATE_REFERENCE")) {
        ASSERT_TRUE(renderer.SavePng(reference.string()));
    }
    ASSERT_TRUE(renderer.SavePng("loading_screen.actual.png"));

    const auto expected = UiImage::LoadPng(reference.string());
    ASSERT_TRUE(expected.has_value()) << "missing " << reference;
    const ImageDifference d = CompareImages(frame, *expected, 48);
    // Text edges may differ a little between font stacks; layout or colour faults change far more.
    EXPECT_LT(d.fraction(), 0.002) << d.differingPixels << " pixels differ (see loading_screen.actual.png)";

    // The inactive privacy page (pure red) is not drawn anywhere.
    int red = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (Near(frame.GetPixel(x, y), {1, 0, 0, 1}, 0.05f)) ++red;
    EXPECT_EQ(red, 0);
}

TEST_F(RenderTest, FillAmountShowsOnlyTheFilledPartFromItsOrigin) {
    auto canvas = MakeCanvas();
    const Color red{1, 0, 0, 1};
    // Horizontal filling from the left is what an image does when no method or origin is set: 100
    // + 0.25 x 400 = 200.
    auto left = Box(canvas, {100, 100, 400, 20}, red);
    left->SetType(Image::Type::Filled);
    left->SetFillAmount(0.25f);
    auto right = Box(canvas, {100, 200, 400, 20}, red);
    right->SetType(Image::Type::Filled);
    right->SetFillOrigin(static_cast<int>(Image::OriginHorizontal::Right));
    right->SetFillAmount(0.5f);
    auto up = Box(canvas, {600, 100, 20, 200}, red);
    up->SetType(Image::Type::Filled);
    up->SetFillMethod(Image::FillMethod::Vertical);
    up->SetFillAmount(0.1f);
    auto clamped = Box(canvas, {700, 100, 100, 20}, red);
    clamped->SetType(Image::Type::Filled);
    clamped->SetFillAmount(7);
    EXPECT_EQ(clamped->fillAmount(), 1);

    UiRenderer renderer;
    const UiImage& f = renderer.Render();
    // Samples lie two pixels on either side of an edge, which leaves room for smoothing there.
    EXPECT_TRUE(Near(At(f, 110, 110), red));
    EXPECT_TRUE(Near(At(f, 198, 110), red));
    EXPECT_TRUE(Near(At(f, 202, 110), Color::black()));  // 25% of 400 ends at x = 200
    EXPECT_TRUE(Near(At(f, 298, 210), Color::black()));
    EXPECT_TRUE(Near(At(f, 302, 210), red));              // right origin: the right half
    EXPECT_TRUE(Near(At(f, 610, 118), red));
    EXPECT_TRUE(Near(At(f, 610, 122), Color::black()));  // 10% of 200 from the bottom
    EXPECT_TRUE(Near(At(f, 798, 110), red));

    left->SetFillAmount(0);
    // The result is not taken again, since f is the frame being redrawn. A fill of 0 draws
    // nothing, even beside the origin.
    renderer.Render();
    EXPECT_TRUE(Near(At(f, 101, 110), Color::black()));
}

TEST_F(RenderTest, CjkAndAsciiTextIsMeasuredAndDrawnInItsRectangle) {
    TextStyle style;
    style.fontSize = 32;
    const TextMetrics cjk = MeasureText(style, "正在更新资源");
    EXPECT_EQ(cjk.resolvedFamily, kDefaultFontFamily);
    EXPECT_EQ(cjk.unknownGlyphs, 0);
    EXPECT_EQ(cjk.lineCount, 1);
    // CJK glyphs are about one em wide; ASCII letters narrower.
    EXPECT_NEAR(cjk.width, 6 * 32, 6 * 32 * 0.1);
    const TextMetrics mixed = MeasureText(style, "正在更新资源:12.5MB/40MB");
    EXPECT_EQ(mixed.unknownGlyphs, 0);
    EXPECT_GT(mixed.width, cjk.width + 8 * 10);
    EXPECT_LT(mixed.width, cjk.width + 15 * 32);
    // The six CJK glyphs alone take about 192 of the 200 pixels, so the rest has to wrap.
    const TextMetrics wrapped = MeasureText(style, "正在更新资源:12.5MB/40MB", 200);
    EXPECT_GE(wrapped.lineCount, 2);
    EXPECT_GT(wrapped.height, mixed.height * 1.5f);
    EXPECT_LE(wrapped.width, 200);
    // Tags are markup only with rich text.
    style.richText = true;
    const float withTags = MeasureText(style, "<b>资源</b>").width;
    style.richText = false;
    EXPECT_GT(MeasureText(style, "<b>资源</b>").width, withTags + 40);

    auto canvas = MakeCanvas();
    const Color white{1, 1, 1, 1};
    auto rt = MakeElement(canvas->sceneObject(), "Caption", {{0, 0}, {0, 0}, {0, 0}, {600, 80}, {100, 300}});
    auto text = rt->sceneObject()->AddComponent<Text>();
    text->SetText("资源 <color=#FF0000>红色</color> OK");
    text->SetFontSize(40);
    text->SetAlignment(TextAnchor::MiddleRight);
    text->SetColor(white);
    UiRenderer renderer;
    const UiImage& f = renderer.Render();
    const Color black = Color::black();
    EXPECT_GT(Ink(f, {100, 300, 600, 80}, black), 500);
    EXPECT_EQ(Ink(f, {0, 0, 1280, 290}, black), 0);          // nothing below the rectangle
    EXPECT_EQ(Ink(f, {100, 300, 250, 80}, black), 0);        // right-aligned: the left part is empty
    // White text has full green and blue, so only the tagged span can pass this test for red.
    int red = 0;
    for (int y = 300; y < 380; ++y)
        for (int x = 100; x < 700; ++x)
            if (Near(At(f, x, y), {1, 0, 0, 1}, 0.15f)) ++red;
    EXPECT_GT(red, 50);  // the coloured span
}

TEST_F(RenderTest, RichTextTagsBecomeWellFormedMarkup) {
    // Pango refuses malformed markup, so the output must be balanced whatever comes in. Tags with
    // an unknown name or a bad value, and closing tags that do not match the innermost open one,
    // are escaped and shown as text. Tags still open at the end are closed in reverse order. In
    // the last case the closing b meets an open colour, so it becomes text, and then the span and
    // the b are closed.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a<b & c", "a&lt;b &amp; c"},
        {"<b>x</b><i>y</i>", "<b>x</b><i>y</i>"},
        {"<color=orange>o</color>", "<span foreground=\"#ffa500\">o</span>"},
        {"<color=#FF000080>h</color>", "<span foreground=\"#ff000080\">h</span>"},
        {"<color=\"red\">r</color>", "<span foreground=\"#ff0000\">r</span>"},
        {"<b>open", "<b>open</b>"},
        {"<b>x</color>", "<b>x&lt;/color&gt;</b>"},
        {"<u>x</u>", "&lt;u&gt;x&lt;/u&gt;"},
        {"<color=nope>x", "&lt;color=nope&gt;x"},
        {"<size=abc>x", "&lt;size=abc&gt;x"},
        {"<b><color=white>版本</b>", "<b><span foreground=\"#ffffff\">版本&lt;/b&gt;</span></b>"},
    };
    for (const auto& c : cases) EXPECT_EQ(RichTextToPangoMarkup(c.in, true), c.out) << c.in;
    // Pango sizes are in 1024ths of a point: 20 x 1.5 x 1024 = 30720.
    EXPECT_EQ(RichTextToPangoMarkup("<size=20>s</size>", true, 1.5f), "<span size=\"30720\">s</span>");
    EXPECT_EQ(RichTextToPangoMarkup("<b>x</b>", false), "&lt;b&gt;x&lt;/b&gt;");
}

TEST_F(RenderTest, OverlayDrawsOverTheCanvasesInGuiCoordinatesAndIsCleared) {
    auto canvas = MakeCanvas();
    Box(canvas, {0, 0, 1280, 720}, {0, 0, 1, 1});
    UiRenderer renderer;
    // GUI rectangle (10, 10) from the top-left: screen rows 700..709 from the bottom.
    renderer.overlay().Box({10, 10, 100, 50}, {0, 1, 0, 1});
    // The matrix applies to commands recorded after it, so the green box stays where it was. The
    // strip turns about its own corner and covers x 590 to 600, y 300 to 400; the point (650, 305)
    // would be inside it without the rotation.
    renderer.overlay().SetMatrix(Matrix2D::RotateAround(90, {600, 300}));
    renderer.overlay().Texture({600, 300, 100, 10}, {}, {1, 1, 0, 1});  // rotated to point down
    TextStyle style;
    style.fontSize = 30;
    renderer.overlay().SetMatrix({});
    renderer.overlay().Label({900, 10, 300, 40}, "内存 <color=red>MB</color>", style);
    const UiImage& f = renderer.Render();
    EXPECT_TRUE(Near(f.GetPixel(20, 20), {0, 1, 0, 1}));
    EXPECT_TRUE(Near(f.GetPixel(595, 350), {1, 1, 0, 1}));
    EXPECT_TRUE(Near(f.GetPixel(650, 305), {0, 0, 1, 1}));
    // The label's rectangle converted to y up: 720 - 10 - 40 = 670.
    EXPECT_GT(Ink(f, {900, 670, 300, 40}, {0, 0, 1, 1}), 100);
    EXPECT_TRUE(renderer.overlay().commands().empty());
    // Commands last for one render, so they must be recorded again for each frame; here the green
    // box is gone.
    renderer.Render();
    EXPECT_TRUE(Near(f.GetPixel(20, 20), {0, 0, 1, 1}));
}

TEST_F(RenderTest, SpritesAreStretchedTintedAndClippedByFill) {
    UiImage pixels(2, 1);
    pixels.SetPixel(0, 0, {1, 1, 1, 1});
    pixels.SetPixel(1, 0, {0, 0, 0, 0});
    auto sprite = Sprite::Create("half", pixels);
    auto canvas = MakeCanvas();
    // Each of the two texels is stretched over about 100 pixels. The samples lie 10 pixels from
    // the outer ends, away from any blend around x = 200.
    auto image = Box(canvas, {100, 100, 200, 100}, {1, 0.5f, 0, 1});
    image->SetSprite(sprite);
    UiRenderer renderer;
    // Blue tells a transparent texel from one drawn as black, the colour it holds.
    renderer.SetClearColor({0, 0, 1, 1});
    const UiImage& f = renderer.Render();
    EXPECT_TRUE(Near(At(f, 110, 150), {1, 0.5f, 0, 1}, 0.03f));  // white texel tinted orange
    EXPECT_TRUE(Near(At(f, 290, 150), {0, 0, 1, 1}, 0.03f));     // transparent texel shows the clear colour
    EXPECT_FALSE(Sprite::LoadFromFile((kHere / "data" / "missing.png").string()));
}

TEST_F(RenderTest, ATintThatChangesEveryFrameKeepsNoCopiesOfFramesGoneBy) {
    // Each tint of a sprite is drawn from a tinted copy of its pixels; a tint that changes every
    // frame (a colour animation) must not leave a copy behind per frame.
    auto image = Box(MakeCanvas(), {0, 0, 256, 256}, {1, 0, 0, 1});
    image->SetSprite(Sprite::Create("white", UiImage(256, 256, 0xFFFFFFFFu)));  // 256 KB of pixels
    UiRenderer renderer(320, 180);  // a small frame: the copies are the sprite's size
    renderer.Render();
    // Measured after one render, so buffers made once are not counted.
    const int64_t before = GC::GetTotalMemory(false);
    for (int i = 1; i <= 100; ++i) {
        // Green takes 100 different values, so no tint repeats and none can be served from an
        // earlier copy.
        image->SetColor({1, static_cast<float>(i) / 100, 0, 1});
        renderer.Render();
    }
    // Keeping each copy would take 100 x 256 KB = 25 MB; the limit of 8 MB has room for about 32.
    EXPECT_LT(GC::GetTotalMemory(false) - before, 8 << 20) << "bytes kept for 100 tints of a 256 KB sprite";
    EXPECT_TRUE(Near(At(renderer.frame(), 10, 10), {1, 1, 0, 1}, 0.03f)) << "the last tint is drawn";
}
