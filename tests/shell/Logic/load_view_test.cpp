// The loading screen of the sample's launch scene, driven by bus messages as the hot update and
// the game logic send them: captions, the percentage rule, size texts, the bar's easing and
// marker, the app-download figures, the pages and buttons, the channel links, the failure report
// and Release.
#include <gtest/gtest.h>

#include <mutex>

#include "Logic/LoadView.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/SettingsStore.h"
#include "shell/Logic/LaunchSceneFixture.h"
#include "support/FramePump.h"

using launchtest::LoadView;

// Forwards to LoadView's text helpers so that test bodies, which are classes of their own, reach
// them through one name. It stands outside the unnamed namespace, which keeps it a single type at
// global scope.
struct LoadViewTestAccess {
    static std::string getStr(double kb) { return LoadView::getStr(kb); }
    static std::string SetLanguage(const LoadView& view, int index) { return view.SetLanguage(index); }
    static std::string Speed(double bytesPerSecond) { return LoadView::SpeedText(bytesPerSecond); }
    static std::string RemainTime(double seconds) { return LoadView::RemainTimeText(seconds); }
};

namespace {

using Access = LoadViewTestAccess;

// The caption table as the player reads it.
const std::string kCaptions[] = {"正在解析本地配置文件(不消耗流量)", "正在更新资源:", "正在加载配置", "正在校验远程资源",
                                 "校验客户端资源中(不消耗流量)", "正在加载本地资源(不消耗流量)", "正在获取服务器信息"};

// Fixture that starts each test on a built screen which has already run one frame, with shorthands
// for what the player sees: caption, percentage label, marker position and page visibility.
class LoadViewTest : public launchtest::LaunchSceneFixture {
protected:
    // The order matters: the base fixture starts the engine side, BuildScreen creates the scene,
    // and one frame must pass before the screen listens on the bus and its buttons respond. A
    // failed ASSERT here makes gtest skip the test body, so the tests can use view without a null
    // check.
    void SetUp() override {
        LaunchSceneFixture::SetUp();
        BuildScreen();
        Frame();  // the screen's first frame: listeners and buttons
        view = View();
        ASSERT_TRUE(view);
    }

    std::string caption() const { return view->mProgressText->text(); }
    std::string percent() const { return view->mProgress->text(); }
    float markerX() const { return view->mBirdImg->anchoredPosition().x; }
    float barWidth() const { return view->mProgressImg->rectTransform()->rect().width; }
    // A missing page counts as not shown. It reads the page's own active flag, not that of its
    // parents.
    static bool Shown(const engine::Ref<engine::SceneObject>& page) { return page && page->activeSelf(); }

    // Taken again with View() by the test that restarts the engine, since the old screen does not
    // survive that.
    engine::Ref<LoadView> view;
};

// The messages the screen subscribes to, used to check registration and removal. A listener added
// to the screen but not here would go unchecked by the Release test.
constexpr GameEvent kListeners[] = {
    GameEvent::HotUpdateConnectError, GameEvent::HotUpdateLocalOver,  GameEvent::HotUpdateLocalProgress,
    GameEvent::HotUpdateLocalTotal,   GameEvent::HotUpdateRemoteTotal, GameEvent::HotUpdateRemote,
    GameEvent::HotUpdateRemoteDataNetwork, GameEvent::HotUpdateOver, GameEvent::LoadConfig,
    GameEvent::DownLoadApp,           GameEvent::HotUpdateRequestGameCenter, GameEvent::HotUpdateExtractLocal,
    GameEvent::BeginLoadApk,          GameEvent::ApkProgress};

}  // namespace

// Ties go to the even number: 98.5 becomes 98 and 12.5 becomes 12, while 13.5 becomes 14. A
// fraction of 1.0 is labelled 99%, so the label stays short of 100 although the bar's target is
// the full 1.0.
TEST_F(LoadViewTest, PercentageIsRoundedHalfToEvenAndAFinishedPhaseShows99) {
    const struct {
        double fraction;
        const char* label;
    } cases[] = {{0.984, "98%"}, {0.986, "99%"}, {0.985, "98%"}, {0.125, "12%"}, {0.135, "14%"},
                 {1.0, "99%"},   {0.0, "0%"},    {0.5, "50%"}};
    for (const auto& c : cases) {
        // Send leaves the message with the bus and Dispatch lets the bus deliver it, so the screen
        // is checked after both.
        Send(GameEvent::LoadConfig, {c.fraction});
        Dispatch();
        EXPECT_EQ(percent(), c.label) << c.fraction;
        EXPECT_FLOAT_EQ(view->targetFill(), static_cast<float>(c.fraction)) << c.fraction;
    }
    // The caption is left as it was.
    EXPECT_EQ(caption(), kCaptions[0]);
}

TEST_F(LoadViewTest, LocalPhaseCountsPackagedFilesAndKeepsCountingOnASecondRun) {
    Send(GameEvent::HotUpdateExtractLocal, {int32_t{0}});
    Send(GameEvent::HotUpdateLocalTotal, {13.0});
    Dispatch();
    EXPECT_EQ(caption(), kCaptions[5]);
    // The total message itself puts the target back to 0, before a file has been counted.
    EXPECT_EQ(view->targetFill(), 0);
    Send(GameEvent::HotUpdateLocalProgress);
    Dispatch();
    // One file of 13 is 0.0769, which the label rounds to 8%.
    EXPECT_FLOAT_EQ(view->targetFill(), 1.0f / 13);
    EXPECT_EQ(percent(), "8%");
    // The end of the phase sets a fixed target of 0.3 whatever the count says; here just one of 13
    // files was reported.
    Send(GameEvent::HotUpdateLocalOver);
    Dispatch();
    EXPECT_FLOAT_EQ(view->targetFill(), 0.3f);
    // The count is never reset: a second local phase goes on from the first.
    Send(GameEvent::HotUpdateLocalTotal, {13.0});
    // This is the second progress message in the screen's life, so the result is 2/13 = 0.154 and
    // the label 15%, not 1/13 again.
    Send(GameEvent::HotUpdateLocalProgress);
    Dispatch();
    EXPECT_FLOAT_EQ(view->targetFill(), 2.0f / 13);
    EXPECT_EQ(percent(), "15%");
    // With no packaged files a progress message changes nothing.
    Send(GameEvent::HotUpdateLocalTotal, {0.0});
    Send(GameEvent::HotUpdateLocalProgress);
    Dispatch();
    // The 0 comes from the total message. The progress message must not divide by the zero total,
    // and the label keeps the 15% of the earlier run.
    EXPECT_EQ(view->targetFill(), 0);
    EXPECT_EQ(percent(), "15%");
}

TEST_F(LoadViewTest, DownloadCaptionShowsTheSizesAndNeedsATotal) {
    Send(GameEvent::HotUpdateRequestGameCenter);
    Dispatch();
    EXPECT_EQ(caption(), kCaptions[6]);
    // The caption is hidden by hand so that the check below proves the total message switches it
    // on again.
    view->mProgressText->sceneObject()->SetActive(false);
    Send(GameEvent::HotUpdateRemoteTotal, {0.0});
    Dispatch();
    EXPECT_TRUE(view->mProgressText->sceneObject()->activeSelf());
    // The left part is a fixed "0KB" and not the size helper's result, which for zero would be
    // "0B" as on the right.
    EXPECT_EQ(caption(), kCaptions[1] + "0KB/0B");
    // Progress while the total is 0 changes nothing.
    Send(GameEvent::HotUpdateRemote, {512.0, 0.0});
    Dispatch();
    EXPECT_EQ(caption(), kCaptions[1] + "0KB/0B");
    EXPECT_EQ(view->targetFill(), 0);

    // Sizes on the bus are in kilobytes: 3072 / 1024 gives 3MB.
    Send(GameEvent::HotUpdateRemoteTotal, {3072.0});
    Dispatch();
    EXPECT_EQ(caption(), kCaptions[1] + "0KB/3MB");
    // A total also puts the marker at the bar's own anchored position, in both axes, ready for the
    // download to start.
    EXPECT_EQ(view->mBirdImg->anchoredPosition().x, view->mProgressImg->rectTransform()->anchoredPosition().x);
    EXPECT_EQ(view->mBirdImg->anchoredPosition().y, view->mProgressImg->rectTransform()->anchoredPosition().y);
    // The arguments are the amount done and the total, in that order: 1536 of 3072 KB reads as
    // 1.5MB of 3MB and gives a target of 0.5.
    Send(GameEvent::HotUpdateRemote, {1536.0, 3072.0});
    Dispatch();
    EXPECT_EQ(caption(), kCaptions[1] + "1.5MB/3MB");
    EXPECT_FLOAT_EQ(view->targetFill(), 0.5f);
    EXPECT_EQ(percent(), "50%");

    // The end of the download takes the bar back to the start at once, without easing: shown fill,
    // drawn fill, label and marker are zero right after delivery.
    Send(GameEvent::HotUpdateOver);
    Dispatch();
    EXPECT_EQ(caption(), kCaptions[2]);
    EXPECT_EQ(percent(), "0%");
    EXPECT_EQ(view->currentFill(), 0);
    EXPECT_EQ(view->mProgressImg->fillAmount(), 0);
    EXPECT_EQ(markerX(), 0);
}

// A unit is left when its value exceeds 1024, not when it reaches it: 1 KB is written as 1024B and
// 1024 KB stays in KB, while 1025 KB becomes 1025 / 1024 = 1.001, shown as 1MB. At most two
// decimals are kept and trailing zeros are dropped, so 1260.032 KB is 1.23MB and 2 KB has no
// decimals.
TEST(LoadViewTexts, SizesInKilobytesAsText) {
    const struct {
        double kb;
        const char* text;
    } cases[] = {{1536, "1.5MB"},       {1, "1024B"},     {1025, "1MB"},   {0.5, "512B"},      {0, "0B"},
                 {1.23046875, "1.23KB"}, {1260.032, "1.23MB"}, {1048577, "1GB"}, {2, "2KB"},      {1024, "1024KB"},
                 {3.5 * 1048576, "3.5GB"}};
    for (const auto& c : cases) EXPECT_EQ(Access::getStr(c.kb), c.text) << c.kb;
}

// Speeds start from bytes, use the same "more than 1024" step and are rounded to whole numbers:
// 1536 / 1024 = 1.5 shows as 2kb/s. A negative speed stays in bytes. Times are cut down to whole
// seconds, not rounded, so 119.99 is 1 minute 59. Minutes are left out below 60 seconds and there
// is no hour unit, so 3600 seconds is 60 minutes 0.
TEST(LoadViewTexts, SpeedsAndRemainingTimes) {
    const struct {
        double speed;
        const char* text;
    } speeds[] = {{1024, "1024b/s"}, {1025, "1kb/s"}, {1536, "2kb/s"}, {0, "0b/s"},
                  {1048576, "1024kb/s"}, {1048577, "1mb/s"}, {-5, "-5b/s"}};
    for (const auto& c : speeds) EXPECT_EQ(Access::Speed(c.speed), c.text) << c.speed;
    const struct {
        double seconds;
        const char* text;
    } times[] = {{90, "1分30秒"}, {59.9, "59秒"}, {0, "0秒"}, {3600, "60分0秒"}, {119.99, "1分59秒"}};
    for (const auto& c : times) EXPECT_EQ(Access::RemainTime(c.seconds), c.text) << c.seconds;
}

// Indexes 0 to 6 are valid. One past the end and a negative index give an empty text instead of
// reading outside the table.
TEST_F(LoadViewTest, CaptionTableHasSevenTexts) {
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Access::SetLanguage(*view, i), kCaptions[i]);
    EXPECT_EQ(Access::SetLanguage(*view, 7), "");
    EXPECT_EQ(Access::SetLanguage(*view, -1), "");
    EXPECT_EQ(LoadView::GetLanguageType(), 2);
}

// Easing adds a quarter of the step time per fixed step, so a 0.02 s step moves the bar by 0.005.
// The target here is the 0.3 set by the end of the local phase.
TEST_F(LoadViewTest, BarEasesAQuarterPerSecondAndShowsANearlyFullTargetAtOnce) {
    Send(GameEvent::HotUpdateLocalOver);
    Dispatch();  // the screen's fixed step runs before the bus's: the bar moves from the next one
    EXPECT_EQ(view->currentFill(), 0);
    Frame(0.02f);
    EXPECT_NEAR(view->currentFill(), 0.02f * 0.25f, 1e-6);
    // With the step above this makes 50 steps, or 50 * 0.005 = 0.25. The tolerance of 0.006 allows
    // for about one step more or less.
    Frames(49, 0.02f);
    EXPECT_NEAR(view->currentFill(), 0.25f, 0.006f);
    EXPECT_FLOAT_EQ(view->mProgressImg->fillAmount(), view->currentFill());
    // The marker rides on the edge of the fill: its x is the bar's width times the shown fraction.
    EXPECT_FLOAT_EQ(markerX(), barWidth() * view->currentFill());
    // Twenty more steps would carry an unchecked bar to 0.35, well past the 0.3 target, so the two
    // bounds below show that it stops.
    Frames(20, 0.02f);
    // It stops once the target is reached, a little past it at most.
    EXPECT_GE(view->currentFill(), 0.3f);
    // The overshoot is at most one step of 0.005; the extra 0.0001 absorbs float error.
    EXPECT_LT(view->currentFill(), 0.3f + 0.0051f);
    const float y = view->mBirdImg->anchoredPosition().y;

    // The first frame delivers the message after the screen's step and the second moves the bar.
    // Easing from 0.3 to 0.95 would take 2.6 s, so reaching it in one step shows the jump. The
    // marker moves sideways and keeps its y.
    Send(GameEvent::LoadConfig, {0.95});
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_FLOAT_EQ(view->currentFill(), 0.95f);
    EXPECT_FLOAT_EQ(markerX(), barWidth() * 0.95f);
    EXPECT_EQ(view->mBirdImg->anchoredPosition().y, y);
    // A target below what is shown leaves the bar alone.
    Send(GameEvent::LoadConfig, {0.5});
    Frames(5, 0.02f);
    EXPECT_FLOAT_EQ(view->mProgressImg->fillAmount(), 0.95f);
}

TEST_F(LoadViewTest, AppDownloadFiguresRefreshEveryHalfSecondUntilDone) {
    const int64_t mb = 1048576;
    Send(GameEvent::ApkProgress, {int64_t{3 * mb}});  // one argument: ignored
    Dispatch();
    // Besides showing that the short message had no effect, these frames let the game time pass
    // that the first refresh of the figures below depends on.
    Frames(40);
    EXPECT_EQ(view->mProgressImgB->fillAmount(), 0);
    EXPECT_FALSE(Shown(view->mApkLoadPage));

    Send(GameEvent::BeginLoadApk);
    Dispatch();
    EXPECT_TRUE(Shown(view->mApkLoadPage));
    // Received and total bytes, in that order; 3 of 10 MiB fills the bar to 0.3 without easing.
    Send(GameEvent::ApkProgress, {int64_t{3 * mb}, int64_t{10 * mb}});
    Dispatch();
    Frame(0.02f);
    EXPECT_FLOAT_EQ(view->mProgressImgB->fillAmount(), 0.3f);
    // Game time is past 0.5 s since the start: the first refresh has run.
    EXPECT_EQ(view->mApkLoadProgress->text(), "3mb/10mb");
    // The exact speed depends on the time elapsed since the start, so this only checks that the
    // placeholders are gone.
    EXPECT_NE(view->mApkLoadSpeed->text(), "--");
    EXPECT_NE(view->mApkLoadTime->text(), "--");
    // 2 MiB more: the figures wait for more than half a second, then show 2 MiB in 0.6 s and
    // 5 MiB left at that speed.
    Send(GameEvent::ApkProgress, {int64_t{5 * mb}, int64_t{10 * mb}});
    // The bar follows the new amount in the next frame, while the text still shows the old one
    // because 0.3 s is less than the refresh interval.
    Frame(0.3f);
    EXPECT_FLOAT_EQ(view->mProgressImgB->fillAmount(), 0.5f);
    EXPECT_EQ(view->mApkLoadProgress->text(), "3mb/10mb");
    Frame(0.3f);
    EXPECT_EQ(view->mApkLoadProgress->text(), "5mb/10mb");
    // 2 MiB in 0.6 s is 3.33 MiB/s, rounded to 3. The 5 MiB left take 1.5 s at the unrounded
    // speed, cut down to 1 second.
    EXPECT_EQ(view->mApkLoadSpeed->text(), "3mb/s");
    EXPECT_EQ(view->mApkLoadTime->text(), "1秒");

    engine::ScopedConsoleCapture console;
    // Received equals total, which ends the download: it is logged with the raw byte counts, 10 *
    // 1048576 = 10485760.
    Send(GameEvent::ApkProgress, {int64_t{10 * mb}, int64_t{10 * mb}});
    Frame(0.02f);
    EXPECT_TRUE(console.Contains(engine::LogType::Log, "下载完成: 10485760/10485760"));
    EXPECT_FLOAT_EQ(view->mProgressImgB->fillAmount(), 1);
    EXPECT_TRUE(Shown(view->mApkLoadPage));  // the page stays
    // Clearing the capture lets the next check see new lines only, so a completion logged again in
    // later frames would be caught.
    console.Clear();
    Frames(40);
    EXPECT_FALSE(console.Contains("下载完成"));
}

// The channel name is matched with its case: one that differs from a known channel only in a
// capital letter gets the same default pair as an unknown one.
TEST_F(LoadViewTest, LinksFollowTheChannel) {
    const struct {
        const char* channel;
        const char* user;
        const char* privacy;
    } cases[] = {
        {"pwox", "https://portal.example.test/h5game/qorl", "https://portal.example.test/h5game/thirdparty1"},
        {"google", "https://privacy.example.test/privacy.html", "https://privacy.example.test/privacy.html"},
        {"iOS", "https://privacy.example.test/privacy.html", "https://privacy.example.test/privacy.html"},
        {"morvek2", "https://agreement.example.test/agreement.html", "https://privacy.example.test/privacy.html"},
        {"Google", "https://agreement.example.test/agreement.html", "https://privacy.example.test/privacy.html"},
    };
    engine::ScopedConsoleCapture quiet;
    for (const auto& c : cases) {
        // The channel changes after the screen was built, so the links have to be chosen at the
        // moment of the click.
        AppConfig::Channel() = c.channel;
        // The list of opened addresses grows over the loop, so each case looks only at what was
        // added after this count. The ASSERT on the new size guards the two index reads.
        const size_t before = engine::Application::OpenedURLs().size();
        view->mUserBtn->onClick().Invoke();
        view->mPrivacyBtn->onClick().Invoke();
        const auto opened = engine::Application::OpenedURLs();
        ASSERT_EQ(opened.size(), before + 2) << c.channel;
        EXPECT_EQ(opened[before], c.user) << c.channel;
        EXPECT_EQ(opened[before + 1], c.privacy) << c.channel;
    }
    EXPECT_FALSE(engine::Application::isQuitRequested());
}

TEST_F(LoadViewTest, PagesShowOnTheirMessagesAndTheQuitButtonsQuit) {
    const struct {
        GameEvent id;
        engine::Ref<engine::SceneObject> LoadView::*page;
    } pages[] = {{GameEvent::HotUpdateRemoteDataNetwork, &LoadView::mDataNetWorkPage},
                 {GameEvent::DownLoadApp, &LoadView::mErroPage},
                 {GameEvent::BeginLoadApk, &LoadView::mApkLoadPage}};
    for (const auto& p : pages) {
        // Checked before sending, so that a page already visible, or opened by an earlier message
        // in the table, would fail the test.
        EXPECT_FALSE(Shown(view.get()->*p.page));
        Send(p.id);
        Dispatch();
        EXPECT_TRUE(Shown(view.get()->*p.page));
    }
    // These three pages are opened by direct calls here, without a message.
    view->OpenAppQuitPage();
    view->OpenPrivacyPage();
    view->OpenConnectionFailurePage();
    for (auto page : {view->mUpdateComplatedPage, view->mPrivacyPage, view->mProbhibitPage}) EXPECT_TRUE(Shown(page));

    const struct {
        engine::Ref<engine::ui::Button> LoadView::*button;
        const char* storeUrl;
    } quits[] = {{&LoadView::mBackBtn, ""},     {&LoadView::mDownLoadedBtn, ""}, {&LoadView::mcancelPBtn, ""},
                 {&LoadView::mCancelBtn, ""},   {&LoadView::outBtn, ""},         {&LoadView::outBtn, "https://store.example.test/app"}};
    // A quit request would carry over to the next case, so each button gets a restarted engine,
    // default settings and a new screen. The frame after BuildScreen hooks up the buttons and must
    // come before the click.
    for (const auto& q : quits) {
        Restart();
        AppConfig::Reset();
        BuildScreen();
        Frame();
        view = View();
        // Set after the screen exists, so the exit button has to read it when clicked. The table
        // tries that button without and with a store address.
        AppConfig::appDownloadUrl() = q.storeUrl;
        // Opened for each button, because the cancel button is the one expected to close it while
        // quitting.
        view->mDataNetWorkPage->SetActive(true);
        engine::ScopedConsoleCapture quiet;
        (view.get()->*q.button)->onClick().Invoke();
        EXPECT_TRUE(engine::Application::isQuitRequested());
        EXPECT_EQ(engine::Application::exitCode(), 0);
        EXPECT_EQ(engine::Application::OpenedURLs(),
                  *q.storeUrl ? std::vector<std::string>{q.storeUrl} : std::vector<std::string>{});
        EXPECT_EQ(Shown(view->mDataNetWorkPage), q.button != &LoadView::mCancelBtn);
    }
}

TEST_F(LoadViewTest, ConsentResumesOrRestartsTheUpdate) {
    // Without a packaged header the update's first step fails each time it runs, with one line.
    engine::ScopedConsoleCapture console;
    // Counts log lines naming the update's first step, one for each time it ran and failed; the
    // checks below use it as a run counter.
    auto attempts = [&] {
        size_t n = 0;
        for (const auto& line : console.Lines()) n += line.message.find("UpdateManager:RequestLocalData") != std::string::npos;
        return n;
    };
    auto update = HotUpdateMgr::GetInstance();
    update->BeginHotUpdate();
    // Pausing before a frame is pumped holds back the first step. The 0.2 s of frames then shows
    // that a paused update does not run on its own.
    update->Pause();
    testsupport::PumpFramesFor(0.2);
    EXPECT_EQ(attempts(), 0u);

    // Mobile data accepted: the page goes and the paused update runs its current step again.
    view->mDataNetWorkPage->SetActive(true);
    view->mConsumeBtn->onClick().Invoke();
    EXPECT_FALSE(Shown(view->mDataNetWorkPage));
    EXPECT_TRUE(testsupport::PumpFramesUntil([&] { return attempts() == 1; }));
    // The step failed, so the update still stands on the same task instead of moving on.
    EXPECT_EQ(update->currentTask(), HotUpdateMgr::UpdateTask::CheckLocalHeadRes);

    // Privacy accepted: stored and saved, the page goes and the update starts over.
    view->OpenPrivacyPage();
    view->mconfirmPBtn->onClick().Invoke();
    EXPECT_FALSE(Shown(view->mPrivacyPage));
    EXPECT_EQ(engine::SettingsStore::GetInt("privacy"), 1);
    // Looks into the settings file on disk as well, because the stored value alone would not show
    // that the answer was saved.
    EXPECT_NE(testsupport::ReadFile(dir() / "writable" / "prefs.json").find("\"privacy\""), std::string::npos);
    EXPECT_TRUE(testsupport::PumpFramesUntil([&] { return attempts() == 2; }));
    EXPECT_FALSE(engine::Application::isQuitRequested());
}

#ifdef TESTS_HAVE_HTTPLIB
TEST_F(LoadViewTest, EachConnectionErrorShowsTheFailurePageAndSendsOneReport) {
    testsupport::LoopbackHttpServer service;
    std::mutex lock;
    std::vector<std::string> bodies, types;
    // The handler runs on a server thread while the test polls from its own, so both vectors are
    // touched under the lock.
    service.server().Post("/api/data/report", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard hold(lock);
        bodies.push_back(req.body);
        types.push_back(req.get_header_value("Content-Type"));
        res.set_content("{}", "application/json");
    });
    service.Start();
    // The new host is in place before AppConfig is reset, so settings read afterwards see the
    // loopback server.
    DeploymentSettings::Set("report_service_host", service.url(""));
    AppConfig::Reset();

    engine::ScopedConsoleCapture console;
    Send(GameEvent::HotUpdateConnectError);
    Dispatch();
    EXPECT_TRUE(Shown(view->mProbhibitPage));
    Send(GameEvent::HotUpdateConnectError);
    // Waits for both bodies and for an empty request queue. The second condition matters to the
    // console check at the end, as a failure would be logged when a request completes.
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] {
        std::lock_guard hold(lock);
        return bodies.size() == 2 && ObjectMgr::GetInstance()->PendingRequestCount() == 0;
    }));
    for (size_t i = 0; i < 2; ++i) {
        // Parsed as ordered_json, which keeps the keys as sent; a plain json object would sort
        // them and the first and last key checks would mean nothing.
        const auto body = nlohmann::ordered_json::parse(bodies[i]);
        EXPECT_EQ(body.size(), 17u);
        EXPECT_EQ(body["func"], "abort_load");
        EXPECT_EQ(body.items().begin().key(), "func");
        EXPECT_EQ((--body.end()).key(), "action");
        EXPECT_EQ(body["action"], "crash");
        EXPECT_EQ(body["ext"], "");
        EXPECT_EQ(types[i], "application/json;charset=UTF-8");
    }
    EXPECT_FALSE(console.Contains("WebRequest"));
}
#endif

TEST_F(LoadViewTest, AReportThatCannotBeDeliveredIsLoggedOnce) {
    engine::ScopedConsoleCapture console;
    Send(GameEvent::HotUpdateConnectError);
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return console.Contains(engine::LogType::Log, "WebRequest  error="); }));
    // Keeps running after the first line so that a retry or a second log of the same failure would
    // show up in the count.
    testsupport::PumpFramesFor(0.2);
    size_t lines = 0;
    // rfind with position 0 is a prefix test: it matches lines that begin with the text and does
    // not search further.
    for (const auto& m : console.Messages(engine::LogType::Log)) lines += m.rfind("WebRequest  error=", 0) == 0;
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(Shown(view->mProbhibitPage));
}

TEST_F(LoadViewTest, RegistersEachListenerOnceAndReleaseRemovesThem) {
    auto bus = NotifyMgr::GetInstance();
    // Two registrations would make the screen handle the same message twice.
    for (GameEvent id : kListeners) EXPECT_EQ(bus->ListenerCount(id), 1u) << static_cast<int>(id);
    // Taken before Release, because the screen is gone afterwards. The listeners are removed
    // during the call, while the object is checked after the next frame.
    auto screen = view->sceneObject();
    view->Release();
    for (GameEvent id : kListeners) EXPECT_EQ(bus->ListenerCount(id), 0u) << static_cast<int>(id);
    Frame();
    EXPECT_FALSE(screen);
    // A message after Release reaches nothing.
    Send(GameEvent::HotUpdateOver);
    Dispatch();
}

// Release must not bring a new bus to life just to unregister from it, which the last line checks.
// The screen has to be destroyed all the same.
TEST_F(LoadViewTest, ReleaseWithoutABusRemovesNothingAndDestroysTheScreen) {
    engine::DestroyImmediate(NotifyMgr::GetInstance());
    ASSERT_FALSE(NotifyMgr::TryGetInstance());
    auto screen = view->sceneObject();
    view->Release();
    Frame();
    EXPECT_FALSE(screen);
    EXPECT_FALSE(NotifyMgr::TryGetInstance());
}

TEST_F(LoadViewTest, ADestroyedScreenLeftOnTheBusIsASafeNoOp) {
    auto bus = NotifyMgr::GetInstance();
    // Destroying the object without Release skips the unregistering, so its listener stays on the
    // bus, as the count of 1 shows. Delivery then has to notice that the screen is gone and log no
    // error.
    engine::Destroy(view->sceneObject());
    Frame();
    EXPECT_EQ(bus->ListenerCount(GameEvent::HotUpdateOver), 1u);
    engine::ScopedConsoleCapture console;
    for (GameEvent id : {GameEvent::HotUpdateOver, GameEvent::HotUpdateLocalTotal}) Send(id, {1.0});
    Dispatch();
    EXPECT_EQ(console.Count(engine::LogType::Error), 0u);
}
