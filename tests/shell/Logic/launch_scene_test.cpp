// The sample's launch scene as data (demo/data/Scenes/Launch.json): every reference of the
// loading screen is wired, every button takes a real click (pointer events at its centre) on
// its page, and the rendered screen shows its caption, percentage and bar, and each page, as the
// reference pictures in tests/shell/Logic/reference/ (pixels compared within a tolerance). Each
// test frame is also written to "launch_<name>.actual.png" in the test's folder; with
// UI_UPDATE_REFERENCE=1 it replaces the reference (look at it before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Console.h"
#include "engine/core/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRenderer.h"
#include "shell/Logic/LaunchSceneFixture.h"
#include "support/SourceDir.h"

using launchtest::LoadView;
using namespace engine::ui;
namespace fs = std::filesystem;

namespace {

const fs::path kReferences = fs::path(SHELL_SOURCE_DIR) / "tests" / "shell" / "Logic" / "reference";

class LaunchSceneTest : public launchtest::LaunchSceneFixture {
protected:
    void SetUp() override {
        LaunchSceneFixture::SetUp();
        Open();
    }
    void Open() {
        BuildScreen();
        Frame();
        view = View();
        ASSERT_TRUE(view);
    }

    // Presses and releases the left button at the centre of the element.
    static void Click(const engine::Ref<engine::Component>& element) {
        const engine::Vector2 centre = ScreenRect(element).center();
        auto events = EventSystem::current();
        events->ProcessEvent({PointerInputEvent::Kind::Press, kMouseLeft, centre, {}});
        events->ProcessEvent({PointerInputEvent::Kind::Release, kMouseLeft, centre, {}});
    }

    // Renders the screen, writes launch_<name>.actual.png and compares it with the reference.
    static UiImage RenderAndCompare(const std::string& name) {
        UiRenderer renderer;
        const UiImage& frame = renderer.Render();
        const fs::path reference = kReferences / ("launch_" + name + ".png");
        if (std::getenv("UI_UPDATE_REFERENCE")) {
            EXPECT_TRUE(renderer.SavePng(reference.string()));
        }
        EXPECT_TRUE(renderer.SavePng("launch_" + name + ".actual.png"));
        const auto expected = UiImage::LoadPng(reference.string());
        EXPECT_TRUE(expected.has_value()) << "missing " << reference;
        if (expected) {
            const ImageDifference d = CompareImages(frame, *expected, 48);
            // Text edges may differ a little between font stacks; layout or colour faults far more.
            EXPECT_LT(d.fraction(), 0.002) << name << ": " << d.differingPixels << " pixels differ";
        }
        return frame;
    }

    // Pixel at screen point (x, y), y up.
    static Color At(const UiImage& frame, int x, int y) { return frame.GetPixel(x, frame.height() - 1 - y); }
    static bool Near(Color a, Color b, float eps) {
        return std::abs(a.r - b.r) <= eps && std::abs(a.g - b.g) <= eps && std::abs(a.b - b.b) <= eps;
    }
    static Rect ScreenRect(const engine::Ref<engine::Component>& element) {
        Canvas::ForceUpdateCanvases();
        const auto c = RectTransform::Of(*element)->GetWorldCorners();
        return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    }

    engine::Ref<LoadView> view;
};

bool Under(const engine::Ref<engine::Component>& c, const engine::Ref<engine::SceneObject>& page) {
    for (auto t = c->transform(); t; t = t->parent())
        if (t->sceneObject() == page) return true;
    return false;
}

}  // namespace

TEST_F(LaunchSceneTest, EveryReferenceIsWiredAndEveryButtonSitsOnItsPage) {
    for (const auto& page : {view->mProbhibitPage, view->mDataNetWorkPage, view->mErroPage, view->mUpdateComplatedPage,
                             view->mPrivacyPage, view->mApkLoadPage}) {
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->activeSelf()) << page->GetName();
    }
    for (const auto& label : {view->mProgressText, view->mProgress, view->mApkLoadSpeed, view->mApkLoadProgress,
                              view->mApkLoadTime})
        ASSERT_TRUE(label);
    ASSERT_TRUE(view->mProgressImg && view->mProgressImgB && view->mBirdImg);
    EXPECT_EQ(view->mProgressImg->type(), Image::Type::Filled);
    EXPECT_EQ(view->mProgressImgB->type(), Image::Type::Filled);
    EXPECT_TRUE(Under(view->mProgressImgB, view->mApkLoadPage));
    const struct {
        engine::Ref<Button> LoadView::*button;
        engine::Ref<engine::SceneObject> LoadView::*page;
    } buttons[] = {{&LoadView::mBackBtn, &LoadView::mProbhibitPage},     {&LoadView::mCancelBtn, &LoadView::mDataNetWorkPage},
                   {&LoadView::mConsumeBtn, &LoadView::mDataNetWorkPage}, {&LoadView::outBtn, &LoadView::mErroPage},
                   {&LoadView::mDownLoadedBtn, &LoadView::mUpdateComplatedPage}, {&LoadView::mUserBtn, &LoadView::mPrivacyPage},
                   {&LoadView::mPrivacyBtn, &LoadView::mPrivacyPage},      {&LoadView::mcancelPBtn, &LoadView::mPrivacyPage},
                   {&LoadView::mconfirmPBtn, &LoadView::mPrivacyPage}};
    for (const auto& b : buttons) {
        ASSERT_TRUE(view.get()->*b.button);
        EXPECT_TRUE(Under(view.get()->*b.button, view.get()->*b.page)) << (view.get()->*b.button)->sceneObject()->GetName();
    }
}

TEST_F(LaunchSceneTest, EveryButtonTakesAClickOnItsPage) {
    const struct {
        const char* name;
        engine::Ref<Button> LoadView::*button;
        engine::Ref<engine::SceneObject> LoadView::*page;
        bool quits;
        const char* opens;
    } buttons[] = {
        {"back", &LoadView::mBackBtn, &LoadView::mProbhibitPage, true, nullptr},
        {"cancel", &LoadView::mCancelBtn, &LoadView::mDataNetWorkPage, true, nullptr},
        {"consume", &LoadView::mConsumeBtn, &LoadView::mDataNetWorkPage, false, nullptr},
        {"store", &LoadView::outBtn, &LoadView::mErroPage, true, "https://store.example.test/app"},
        {"restart", &LoadView::mDownLoadedBtn, &LoadView::mUpdateComplatedPage, true, nullptr},
        {"agreement", &LoadView::mUserBtn, &LoadView::mPrivacyPage, false, "https://agreement.example.test/agreement.html"},
        {"privacy", &LoadView::mPrivacyBtn, &LoadView::mPrivacyPage, false, "https://privacy.example.test/privacy.html"},
        {"refuse", &LoadView::mcancelPBtn, &LoadView::mPrivacyPage, true, nullptr},
        {"accept", &LoadView::mconfirmPBtn, &LoadView::mPrivacyPage, false, nullptr},
    };
    for (const auto& b : buttons) {
        Restart();
        AppConfig::Reset();
        Open();
        AppConfig::appDownloadUrl() = "https://store.example.test/app";
        (view.get()->*b.page)->SetActive(true);
        Frame();
        engine::ScopedConsoleCapture quiet;
        Click(view.get()->*b.button);
        EXPECT_EQ(engine::Application::isQuitRequested(), b.quits) << b.name;
        EXPECT_EQ(engine::Application::OpenedURLs(), b.opens ? std::vector<std::string>{b.opens} : std::vector<std::string>{})
            << b.name;
    }
    // The last one was the consent: stored, and its page gone.
    EXPECT_EQ(engine::SettingsStore::GetInt("privacy"), 1);
    EXPECT_FALSE(view->mPrivacyPage->activeSelf());
}

TEST_F(LaunchSceneTest, RenderedLoadingScreenShowsItsCaptionPercentageAndBar) {
    Send(GameEvent::HotUpdateRemoteTotal, {40960.0});
    Send(GameEvent::HotUpdateRemote, {12800.0, 40960.0});
    Dispatch();
    Frames(120, 0.02f);  // the bar eases up to the target (a little past it at most)
    const float fill = view->currentFill();
    ASSERT_NEAR(fill, 0.3125f, 0.006f);
    ASSERT_EQ(view->mProgressText->text(), "正在更新资源:12.5MB/40MB");
    ASSERT_EQ(view->mProgress->text(), "31%");
    const UiImage frame = RenderAndCompare("loading");

    // The bar: its colour up to the fill edge, the empty track after it; the marker at the edge.
    const Rect bar = ScreenRect(view->mProgressImg);
    const Color barColour = view->mProgressImg->color();
    const int y = static_cast<int>(bar.center().y);
    const int edge = static_cast<int>(bar.xMin() + bar.width * fill);
    EXPECT_TRUE(Near(At(frame, static_cast<int>(bar.xMin()) + 4, y), barColour, 0.03f));
    EXPECT_TRUE(Near(At(frame, edge - 30, y), barColour, 0.03f));
    EXPECT_FALSE(Near(At(frame, edge + 30, y), barColour, 0.2f));
    const Rect marker = ScreenRect(view->mBirdImg);
    EXPECT_NEAR(marker.center().x, edge, 1.5);
    // The caption and the percentage are drawn: pixels of the label colour in their rectangles.
    for (const auto& label : {view->mProgressText, view->mProgress}) {
        const Rect r = ScreenRect(label);
        int ink = 0;
        for (int py = static_cast<int>(r.yMin()); py < static_cast<int>(r.yMax()); ++py)
            for (int px = static_cast<int>(r.xMin()); px < static_cast<int>(r.xMax()); ++px)
                ink += Near(At(frame, px, py), label->color(), 0.15f);
        EXPECT_GT(ink, 150) << label->text();
    }
}

TEST_F(LaunchSceneTest, EveryPageRendersAsItsReference) {
    Send(GameEvent::HotUpdateRequestGameCenter);
    Dispatch();
    const struct {
        const char* name;
        engine::Ref<engine::SceneObject> LoadView::*page;
    } pages[] = {{"connection_failure", &LoadView::mProbhibitPage}, {"mobile_data", &LoadView::mDataNetWorkPage},
                 {"new_version", &LoadView::mErroPage},            {"restart", &LoadView::mUpdateComplatedPage},
                 {"privacy", &LoadView::mPrivacyPage}};
    for (const auto& p : pages) {
        (view.get()->*p.page)->SetActive(true);
        Frame();
        RenderAndCompare(p.name);
        (view.get()->*p.page)->SetActive(false);
    }
    // The app-download page with its figures.
    const int64_t mb = 1048576;
    Send(GameEvent::BeginLoadApk);
    Send(GameEvent::ApkProgress, {int64_t{0}, int64_t{48 * mb}});
    Dispatch();
    Send(GameEvent::ApkProgress, {int64_t{18 * mb}, int64_t{48 * mb}});
    Frame(0.3f);
    Frame(0.3f);
    ASSERT_EQ(view->mApkLoadProgress->text(), "18mb/48mb");
    RenderAndCompare("app_download");
}
