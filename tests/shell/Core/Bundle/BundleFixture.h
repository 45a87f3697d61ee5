// Test world of the bundle cache and loaders: a running engine on fresh folders, the bundle root
// of that engine (AssetBundleConfig::AssetBundle_PATH), helpers that write plain and encrypted
// bundles and the manifest bundle there, and a session key for the encrypted road. Every test
// starts with fresh cache and loader instances.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Core/Bundle/AssetMgr.h"
#include "Core/Bundle/BundleMgr.h"
#include "Core/Config/AssetBundleConfig.h"
#include "Core/Config/DeploymentSettings.h"
#include "Core/Config/ResConfig.h"
#include "Core/Util/AESUtils.h"
#include "engine/bundles/AssetBundle.h"
#include "engine/bundles/AssetBundleBuilder.h"
#include "shell/Core/Util/CryptoTestKeys.h"
#include "support/EngineTest.h"

namespace bundletest {

namespace fs = std::filesystem;
using Deps = std::vector<std::pair<std::string, std::vector<std::string>>>;

class BundleFixture : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResConfig::Reset();
        AssetBundleConfig::Reset();
        root = AssetBundleConfig::AssetBundle_PATH();
        fs::create_directories(root);
    }

    void TearDown() override {
        if (AssetMgr* cache = AssetMgr::TryGetInstance()) cache->Clear();
        AssetMgr::DoDestroyInstance();
        BundleMgr::DoDestroyInstance();
        EngineTest::TearDown();
        ResConfig::Reset();
        AssetBundleConfig::Reset();
        DeploymentSettings::Reset();
    }

    static AssetMgr& Cache() { return *AssetMgr::GetInstance(); }

    // A plain bundle holding "Assets/<stem>.txt" (a text asset whose text is the bundle path)
    // and "Assets/<stem>.png" (a sprite), plus whatever `more` adds.
    void Plain(const std::string& abPath, const std::function<void(engine::AssetBundleBuilder&)>& more = {}) {
        engine::AssetBundleBuilder b(abPath);
        AddDefaults(b, abPath);
        if (more) more(b);
        b.WriteTo(root + abPath);
    }

    // The manifest bundle for bundles with these direct dependencies.
    void Manifest(const Deps& direct) {
        engine::AssetBundleBuilder b(AssetBundleConfig::ASSET_FILENAME());
        b.AddManifest(engine::AssetBundleBuilder::ComputeManifest(direct));
        b.WriteTo(root + AssetBundleConfig::ASSET_FILENAME());
    }

    // Sets the crypto settings and a fresh session key, as the update-info reply would.
    void UseSessionKey() {
        cryptotest::LoadTestSettings();
        const auto raw = cryptotest::RandomBytes(16);
        Util::AESUtils::SetKey(cryptotest::B64(cryptotest::OpenSslRsaEncrypt(cryptotest::TestKeys::Get().sessionPair, raw)));
    }

    // Whole-file session-key ciphertext of a bundle (or of any bytes).
    void Encrypted(const std::string& abPath, const std::function<void(engine::AssetBundleBuilder&)>& more = {}) {
        engine::AssetBundleBuilder b(abPath);
        AddDefaults(b, abPath);
        if (more) more(b);
        EncryptedBytes(abPath, b.Build());
    }
    void EncryptedBytes(const std::string& abPath, const std::vector<uint8_t>& plain) {
        WriteBytes(abPath, Util::AESUtils::AESEncryptAb(plain));
    }
    void WriteBytes(const std::string& abPath, const std::vector<uint8_t>& bytes) {
        const fs::path p = fs::path(root) / abPath;
        fs::create_directories(p.parent_path());
        testsupport::WriteFile(p, std::string(bytes.begin(), bytes.end()));
    }

    static std::string Stem(const std::string& abPath) {
        std::string s = fs::path(abPath).filename().string();
        return s.substr(0, s.find('.'));
    }
    static std::string TextName(const std::string& abPath) { return "Assets/" + Stem(abPath) + ".txt"; }
    static std::string SpriteName(const std::string& abPath) { return "Assets/" + Stem(abPath) + ".png"; }

    std::string root;

private:
    static void AddDefaults(engine::AssetBundleBuilder& b, const std::string& abPath) {
        b.AddTextAsset(TextName(abPath), abPath).AddSprite(SpriteName(abPath), 1, 1, {0});
    }
};

}  // namespace bundletest
