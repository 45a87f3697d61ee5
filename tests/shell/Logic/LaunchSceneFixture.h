// Test world of the launch scene: a running engine (a 1280x720 screen unless a test says other), fresh configuration and
// launch statics, deployment settings with the link sites, the SDK type and a report service on
// a loopback port where nothing listens (unless a test sets another), and the launch scene's
// components registered. Builds the sample's launch scene (demo/data/Scenes/Launch.json) as the
// launcher does, or only its main loop and loading screen, without the launch component, so a
// test can drive the screen with bus messages alone.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Core/Bundle/AssetMgr.h"
#include "Core/Bundle/BundleMgr.h"
#include "Core/Component/ObjectMgr.h"
#include "Core/Config/AppConfig.h"
#include "Core/Config/AssetBundleConfig.h"
#include "Core/Config/DeploymentSettings.h"
#include "Core/Config/ResConfig.h"
#include "Core/File/FilePathMgr.h"
#include "Core/HotUpdate/HotUpdateMgr.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Singleton/Global.h"
#include "Logic/LaunchApp.h"
#include "Logic/LaunchScene.h"
#include "Logic/LoadDll.h"
#include "Logic/LoadView.h"
#include "Plugins/Ads/AdsMgr.h"
#include "SDK/SDKManager.h"
#include "engine/sdk/ChannelSdkDesktop.h"
#include "engine/ui/SceneDescription.h"
#include "support/EngineTest.h"
#include "support/LoopbackHttpServer.h"
#include "support/SourceDir.h"

namespace launchtest {

using GameMain::Scripts::Runtime::Logic::LoadView;

inline std::filesystem::path SceneFolder() { return std::filesystem::path(SHELL_SOURCE_DIR) / "demo" / "data" / "Scenes"; }

inline nlohmann::json SceneJson() {
    std::ifstream in(SceneFolder() / "Launch.json");
    return nlohmann::json::parse(in);
}

class LaunchSceneFixture : public testsupport::EngineTest {
protected:
    void SetUp() override {
        ResetAll();
        options().screenWidth = screenWidth;
        options().screenHeight = screenHeight;
        EngineTest::SetUp();
        DeploymentSettings::LoadFromText(nlohmann::json{
            {"sdk_type", "desktop-channel"},
            {"report_service_host", "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort())},
            {"link_portal", "https://portal.example.test"},
            {"link_agreement", "https://agreement.example.test"},
            {"link_privacy", "https://privacy.example.test"}}.dump());
        LaunchScene::RegisterComponents();
    }

    void TearDown() override {
        EngineTest::TearDown();
        ResetAll();
    }

    int screenWidth = 1280, screenHeight = 720;

    // The whole launch scene, as the launcher loads it: its first frame starts the launch road.
    void BuildScene() { Build(SceneJson()); }
    // The main loop and the loading screen only.
    void BuildScreen() {
        nlohmann::json scene = SceneJson();
        auto& objects = scene["objects"];
        for (auto it = objects.begin(); it != objects.end();)
            it = (*it)["name"] == "LaunchApp" ? objects.erase(it) : it + 1;
        Build(scene);
    }

    engine::Ref<LoadView> View() const {
        auto object = engine::SceneObject::Find("LoadView");
        return object ? object->GetComponent<LoadView>() : nullptr;
    }
    static engine::Ref<engine::SceneObject> Page(const std::string& name) {
        auto view = engine::SceneObject::Find("LoadView");
        auto t = view ? view->transform()->Find(name) : nullptr;
        return t ? t->sceneObject() : nullptr;
    }
    static void Send(GameEvent id, engine::Args args = {}) { NotifyMgr::GetInstance()->SendMsg(id, std::move(args)); }
    // A frame long enough for one fixed step, so that what was sent is dispatched.
    static void Dispatch() { Frame(0.02f); }

private:
    void Build(const nlohmann::json& scene) { mRoots = engine::ui::SceneReader(SceneFolder().string()).Build(scene); }

    static void ResetAll() {
        AppConfig::Reset();
        ResConfig::Reset();
        AssetBundleConfig::Reset();
        DeploymentSettings::Reset();
        Global::sGlobalObj.reset();
        NotifyMgr::sInstance.reset();
        HotUpdateMgr::sInstance.reset();
        LaunchApp::sInstance.reset();
        LaunchApp::sReturnGame = false;
        LaunchApp::sCodeUpdated = false;
        LoadDll::ResetForTests();
        LoadDll::sShowConnectionFailurePage = nullptr;
        SDK::SDKManager::ResetState();
        engine::ChannelSdkDesktop::Reset();
        if (AssetMgr* cache = AssetMgr::TryGetInstance()) cache->Clear();
        AssetMgr::DoDestroyInstance();
        BundleMgr::DoDestroyInstance();
        FilePathMgr::DoDestroyInstance();
        AdsMgr::DoDestroyInstance();
    }

    std::vector<engine::Ref<engine::SceneObject>> mRoots;
};

}  // namespace launchtest
