// Shared fixture of the step machine's tests: a fresh engine with the main loop, the shell's
// deployment settings of a CdnPublisher, a packaged set (resources 100) and a published set
// (resources 101) written by the build's tools, the update-info service of the test, and a CDN:
// nginx, or the fault server where a test needs faults or a record of the requests. The bus
// messages of the update and the heads of the step queue are recorded frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Core/Component/ObjectMgr.h"
#include "Core/Config/AppConfig.h"
#include "Core/Config/AssetBundleConfig.h"
#include "Core/Config/DeploymentSettings.h"
#include "Core/Config/ResConfig.h"
#include "Core/HotUpdate/AppHeader.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "Core/HotUpdate/BackLoad/BackLoadMgr.h"
#include "Core/HotUpdate/HotUpdateMgr.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Singleton/Global.h"
#include "Core/Util/RSAUtils.h"
#include "Core/Util/Utils.h"
#include "Logic/LaunchApp.h"
#include "engine/core/Console.h"
#include "engine/core/SettingsStore.h"
#include "support/CdnPublisher.h"
#include "support/EngineTest.h"
#include "support/FaultServer.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"
#include "support/UpdateInfoService.h"

// Readable names in assertion messages.
inline void PrintTo(GameEvent id, std::ostream* os) { *os << static_cast<int>(id); }
inline void PrintTo(HotUpdateMgr::UpdateTask task, std::ostream* os) { *os << HotUpdateMgr::ToString(task); }

namespace hotupdatetest {

namespace fs = std::filesystem;
using UpdateTask = HotUpdateMgr::UpdateTask;
using testsupport::PublishedBundle;
using testsupport::PublishedSet;

struct Event {
    GameEvent id;
    engine::Args args;
};

inline std::string Md5(const std::string& bytes) {
    return Util::RSAUtils::GetMd5(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// One publisher (deployment, session key) for every test of the process: its RSA pair and the
// wrapped key are made once.
inline testsupport::CdnPublisher& Publisher() {
    static testsupport::TempDir* work = new testsupport::TempDir();
    static testsupport::CdnPublisher* publisher = new testsupport::CdnPublisher(work->path());
    return *publisher;
}

// The packaged resources 100: four main-list files (the manifest bundle among them).
inline PublishedSet PackagedSet() {
    PublishedSet set;
    set.resVersion = 100;
    set.bundles = {{"ui/main.ab", "main screen, resources 100"},
                   {"common/shared.ab", "shared by both versions"},
                   {"texts/story.ab", "a story dropped in 101"}};
    return set;
}

// The published resources 101: ui/main.ab and the manifest changed, texts/story.ab dropped,
// texts/news.ab new, and one file in each of the stages 1 and 2.
inline PublishedSet PublishedSet101() {
    PublishedSet set;
    set.resVersion = 101;
    set.bundles = {{"ui/main.ab", "main screen, resources 101"},
                   {"common/shared.ab", "shared by both versions"},
                   {"texts/news.ab", "news of 101"},
                   {"cdnextra/music.ab", "stage-one music", 1},
                   {"cdnextraone/voice.ab", "stage-two voices", 2}};
    return set;
}

class HotUpdateTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        DeploymentSettings::LoadFromText(Publisher().deploymentText());
        Prepare();
        cdnRoot = dir() / "www";
        published = cdnRoot / "android" / "101";
        Publisher().Publish(WithServiceUrl(PackagedSet()), Packaged());
        Publisher().Publish(WithServiceUrl(PublishedSet101()), published);
    }

    // After Restart (a new process on the same folders): fresh configuration, main loop, bus and
    // records.
    void SetUpAfterRestart() {
        events.clear();
        heads.clear();
        began = false;
        Prepare();
    }

    void Prepare() {
        AppConfig::Reset();
        ResConfig::Reset();
        AssetBundleConfig::Reset();
        Global::sGlobalObj.reset();
        NotifyMgr::sInstance.reset();
        HotUpdateMgr::sInstance.reset();
        BackLoadModule::BackLoadMgr::sInstance.reset();
        LaunchApp::sCodeUpdated = false;
        engine::SceneObject::Create("ObjectMgr")->AddComponent<ObjectMgr>();
        AppConfig::localAppVer() = Utils::CalacAppVersion("1.0.0");
        auto bus = NotifyMgr::GetInstance();
        for (int id = static_cast<int>(GameEvent::HotUpdateExtractLocal); id <= static_cast<int>(GameEvent::DownLoadApp); ++id)
            bus->OnMsg(
                static_cast<GameEvent>(id),
                [this, id](const engine::Args& args) { events.push_back({static_cast<GameEvent>(id), args}); },
                Receiver::Identity(&events));
    }

    void TearDown() override {
        nginx.reset();
        faults.reset();
        EngineTest::TearDown();
        DeploymentSettings::Reset();
    }

    PublishedSet WithServiceUrl(PublishedSet set) const {
        set.resUrl = service.url();
        return set;
    }
    void PublishPackaged(const PublishedSet& set) { Publisher().Publish(WithServiceUrl(set), Packaged()); }
    void PublishCdn(const PublishedSet& set) { Publisher().Publish(WithServiceUrl(set), published); }

    fs::path Packaged() const { return dir() / "packaged" / "AssetBundle"; }
    fs::path Root() const { return ResConfig::externalResDir(); }

    // Serves the CDN folder with nginx (skipping the test without it) and points the update-info
    // reply at it.
    void UseNginx(const std::string& appVer = "1.0.0", int hotUpdate = 1) {
        if (!testsupport::NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
        nginx = std::make_unique<testsupport::NginxServer>(cdnRoot.string());
        nginx->Start();
        service.Reply(Publisher().UpdateInfoReply(nginx->url("/android/101"), appVer, hotUpdate));
    }
    // Serves the CDN folder with the fault server and points the update-info reply at it.
    void UseFaultServer(const std::string& appVer = "1.0.0", int hotUpdate = 1) {
        faults = std::make_unique<testsupport::FaultServer>(cdnRoot.string());
        service.Reply(Publisher().UpdateInfoReply(faults->url("/android/101"), appVer, hotUpdate));
    }
    static std::string CdnPath(const std::string& name) { return "/android/101/" + name; }

    HotUpdateMgr& Mgr() { return *HotUpdateMgr::GetInstance(); }
    void Begin() {
        Mgr().BeginHotUpdate();
        began = true;
    }

    // One frame, then the head of the step queue is recorded when it changed (so a step that is
    // queued and done within one frame is not seen).
    void Step(float dt = 1.0f / 60) {
        Frame(dt);
        if (!began) return;
        const UpdateTask head = Mgr().currentTask();
        if (heads.empty() || heads.back() != head) heads.push_back(head);
    }
    // Real-time frames until the condition holds (generous deadline: the machine may be busy).
    bool RunUntil(const std::function<bool()>& condition, double seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool RunUntilEvent(GameEvent id, size_t count = 1, double seconds = 30) {
        return RunUntil([this, id, count] { return Count(id) >= count; }, seconds);
    }
    bool RunUntilHead(UpdateTask task, double seconds = 30) {
        return RunUntil([this, task] { return Mgr().currentTask() == task; }, seconds);
    }
    // A few more frames, so that messages sent last are dispatched.
    void Settle(int frames = 10) {
        for (int i = 0; i < frames; ++i) Step();
    }

    size_t Count(GameEvent id) const {
        size_t n = 0;
        for (const Event& e : events) n += e.id == id;
        return n;
    }
    // The update's messages in dispatch order (the background loader's 26 and 27 left out).
    std::vector<GameEvent> Ids() const {
        std::vector<GameEvent> ids;
        for (const Event& e : events)
            if (e.id != GameEvent::BackDownLoadOver && e.id != GameEvent::BackDownLoadProgress) ids.push_back(e.id);
        return ids;
    }

    // name -> MD5 of a list file (empty when the file is missing).
    static std::map<std::string, std::string> ListEntries(const fs::path& file) {
        AssetMd5Mgr list;
        list.LoadFromFile(file.string());
        std::map<std::string, std::string> out;
        for (const auto& [name, cfg] : list.mAssetDict) out[name] = cfg->mMd5;
        return out;
    }
    // Every file under the writable bundle root, relative, lists and header included.
    std::vector<std::string> InstalledFiles() const {
        std::vector<std::string> out;
        std::error_code ec;
        if (!fs::exists(Root(), ec)) return out;
        for (const auto& entry : fs::recursive_directory_iterator(Root()))
            if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), Root()).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Whether every file the stored lists name either is missing or holds its listed MD5.
    ::testing::AssertionResult ListsTrueToDisk() const {
        for (const char* list : {"Md5Config.txt", "CdnMd5Config.txt"})
            for (const auto& [name, md5] : ListEntries(Root() / list)) {
                std::error_code ec;
                if (!fs::exists(Root() / name, ec)) continue;
                if (Md5(testsupport::ReadFile(Root() / name)) != md5)
                    return ::testing::AssertionFailure() << list << " names " << name << " with another MD5";
            }
        return ::testing::AssertionSuccess();
    }
    std::unique_ptr<AppHeader> StoredHeader() const {
        auto header = std::make_unique<AppHeader>();
        header->LoadFromFile((Root() / "Header.bin").string());
        return header;
    }

    engine::ScopedConsoleCapture console;
    testsupport::UpdateInfoService service;
    std::unique_ptr<testsupport::NginxServer> nginx;
    std::unique_ptr<testsupport::FaultServer> faults;
    fs::path cdnRoot, published;
    std::vector<Event> events;
    std::vector<UpdateTask> heads;
    bool began = false;
};

}  // namespace hotupdatetest
