#include <gtest/gtest.h>

#include <filesystem>

#include "Core/Config/AppConfig.h"
#include "Core/Config/AssetBundleConfig.h"
#include "Core/Config/DeploymentSettings.h"
#include "Core/Config/ResConfig.h"
#include "Core/Config/UIConfigs.h"
#include "engine/core/Exceptions.h"
#include "support/EngineTest.h"

namespace {

// Made-up deployment values.
constexpr const char* kSettings = R"({
  "report_service_host": "https://report.example.test",
  "dev_server_host": "10.1.2.3",
  "server_center_app_id": "12345678",
  "server_center_secret": "0123456789abcdef0123456789abcdef",
  "ad_unit_id": "unit-test-ad",
  "url_base_login": "https://login.example.test/",
  "url_base_pay": "https://pay.example.test/",
  "account_service_host": "https://account.example.test"
})";

class StaticConfigTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        DeploymentSettings::LoadFromText(kSettings);
        AppConfig::Reset();
        AssetBundleConfig::Reset();
        ResConfig::Reset();
    }
    void TearDown() override {
        DeploymentSettings::Reset();
        AppConfig::Reset();
        AssetBundleConfig::Reset();
        ResConfig::Reset();
        EngineTest::TearDown();
    }
};

}  // namespace

TEST_F(StaticConfigTest, DefaultsOfTheShellsFields) {
    EXPECT_EQ(AppConfig::Channel(), "common");
    EXPECT_EQ(AppConfig::sGame(), "qorl_taptap");
    EXPECT_EQ(AppConfig::sUserId(), 100000);
    EXPECT_EQ(AppConfig::sAppVer(), "1.0.0");
    EXPECT_EQ(AppConfig::sResVer(), "150");
    EXPECT_EQ(AppConfig::sClientVer(), 150);
    EXPECT_EQ(AppConfig::sServerState(), 2);
    EXPECT_FALSE(AppConfig::sCdnUrl().has_value());
    EXPECT_EQ(AppConfig::appDownloadUrl(), "");
    EXPECT_EQ(AppConfig::sSocketReConnectTime(), 10);
    EXPECT_EQ(AppConfig::sLoginTypeId(), 24);
    EXPECT_EQ(AppConfig::sPayTypeID(), 14);
    EXPECT_TRUE(AppConfig::IsSmallPkg());
    EXPECT_EQ(AppConfig::sFriebaseValue(), "value");
    EXPECT_STREQ(ToString(AppConfig::PlatForm), "Android");
    EXPECT_STREQ(AppConfig::CDNPlatform, "ANDROID_SMALLPKG");
    EXPECT_EQ(static_cast<int>(AppConfig::RES_PLATFORM), 300);

    AppConfig::sVerify() = "v";
    AppConfig::sVerifyKey() = "k";
    EXPECT_EQ(AppConfig::Verify(), "v");
    EXPECT_EQ(AppConfig::VerifyKey(), "k");
}

TEST_F(StaticConfigTest, SettingsMakeTheServiceUrls) {
    EXPECT_EQ(AppConfig::sGameCenterUrl().value(), "https://report.example.test/api/data/report");
    EXPECT_EQ(AppConfig::sServerCenterUrl().value(), "http://10.1.2.3:7000/update_info");
    EXPECT_EQ(AppConfig::sGetServerListUrl().value(), "http://10.1.2.3:7000/server_v2");
    EXPECT_EQ(AppConfig::sServerCenterAppId().value(), "12345678");
    EXPECT_EQ(AppConfig::sServerCenterSecret().value(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(AppConfig::sAdUnitId().value(), "unit-test-ad");
    EXPECT_EQ(AppConfig::sAccountLoginUrl().value(), "https://login.example.test/sdk/account-login");
    EXPECT_EQ(AppConfig::sVisitorBindUrl().value(), "https://login.example.test/sdk/auth/oauth-bind-phone");
    EXPECT_EQ(AppConfig::sUserInfoUrl().value(), "https://login.example.test/sdk/auth/user-info?appid=12345678");
    EXPECT_EQ(AppConfig::sRefreshToken().value(), "https://login.example.test/sdk/refresh-token?appid=12345678");
    EXPECT_EQ(AppConfig::sServerCreateOrder().value(), "https://pay.example.test/v1/create-prepare-order");
    EXPECT_EQ(AppConfig::sServerZaloPhone().value(), "https://account.example.test/sdk/zalo-phone");
    EXPECT_EQ(AppConfig::sServerZaloUpdatePhonePassword().value(),
              "https://account.example.test/sdk/update-phone-password");

    // Built once: a later id or setting does not reach them.
    AppConfig::sServerCenterAppId() = "87654321";
    DeploymentSettings::Set("url_base_login", "https://other.example.test/");
    EXPECT_EQ(AppConfig::sUserInfoUrl().value(), "https://login.example.test/sdk/auth/user-info?appid=12345678");
}

TEST_F(StaticConfigTest, UnsetSettingIsAnErrorNamingItUntilAssigned) {
    DeploymentSettings::Set("server_center_secret", std::nullopt);
    DeploymentSettings::Set("dev_server_host", "");
    DeploymentSettings::Set("url_base_login", std::nullopt);
    AppConfig::Reset();

    EXPECT_EQ(AppConfig::Channel(), "common");  // the rest of the class still works
    struct Case {
        SettingText& field;
        const char* key;
    };
    const Case cases[] = {
        {AppConfig::sServerCenterSecret(), "server_center_secret"},
        {AppConfig::sServerCenterUrl(), "dev_server_host"},
        {AppConfig::sUserInfoUrl(), "url_base_login"},
    };
    for (const auto& c : cases) {
        try {
            (void)c.field.value();
            ADD_FAILURE() << c.key << " read without error";
        } catch (const engine::InvalidOperationException& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + c.key + "'"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(c.field == "");
    }
    // The installed header writes the update-info URL whether or not the setting exists.
    AppConfig::sServerCenterUrl() = "http://header.example.test:7000/update_info";
    EXPECT_EQ(AppConfig::sServerCenterUrl().value(), "http://header.example.test:7000/update_info");
}

TEST_F(StaticConfigTest, ResetKeepsReferencesAndRestoresDefaults) {
    std::string& channel = AppConfig::Channel();
    channel = "changed";
    AppConfig::sCdnUrl() = "https://cdn.example.test/";
    AppConfig::Reset();
    EXPECT_FALSE(AppConfig::sCdnUrl().has_value());  // the next use sets the defaults again
    EXPECT_EQ(channel, "common");
}

TEST_F(StaticConfigTest, RootsComeFromTheEngineFolders) {
    const std::string data = engine::Application::dataPath();
    EXPECT_EQ(ResConfig::internalResDir(), engine::Application::packagedDataPath() + "/AssetBundle/");
    EXPECT_EQ(ResConfig::externalResDir(), engine::Application::writableDataPath() + "/AssetBundle/");
    EXPECT_EQ(ResConfig::resourcesPath(), data + "/Generated");
    EXPECT_EQ(ResConfig::resoucesDirName(), "AssetBundle/");
    EXPECT_EQ(AssetBundleConfig::Application_Path(), data + "/");
    EXPECT_EQ(AssetBundleConfig::RESOUCES_PATH(), data + "/Resources/");
    EXPECT_EQ(AssetBundleConfig::Project_Path(), (data + "/").substr(0, data.size() + 1 - 7));
    EXPECT_EQ(AssetBundleConfig::AssetConfig(), data + "/../AssetBundleConfig/AssetConfig.txt");
    EXPECT_EQ(AssetBundleConfig::SUFFIX(), ".ab");
    EXPECT_EQ(AssetBundleConfig::AssetCdnMd5Config(), "CdnMd5Config.txt");
    EXPECT_EQ(AssetBundleConfig::BackCdnPath5(), "cdnextrafive");
    EXPECT_EQ(AssetBundleConfig::MaxBackLoadState(), 2);
}

TEST_F(StaticConfigTest, ProjectPathDropsSevenCharactersNotBytes) {
    // Six characters of three bytes each and the final "/": seven characters, 19 bytes.
    const std::string parent = engine::Application::dataPath();
    options().dataPath = parent + "/日本語データ";
    std::filesystem::create_directories(options().dataPath);
    Restart();
    AssetBundleConfig::Reset();
    EXPECT_EQ(AssetBundleConfig::Project_Path(), parent + "/");
    // A character outside the basic plane counts two, as in the class library.
    options().dataPath = parent + "/x\U0001F600abcd";
    std::filesystem::create_directories(options().dataPath);
    Restart();
    AssetBundleConfig::Reset();
    EXPECT_EQ(AssetBundleConfig::Project_Path(), parent + "/x");
}

TEST_F(StaticConfigTest, BundleRootKeepsItsFirstValue) {
    const std::string first = ResConfig::externalResDir();
    EXPECT_EQ(AssetBundleConfig::AssetBundle_PATH(), first);
    ResConfig::externalResDir() = "/elsewhere/AssetBundle/";
    EXPECT_EQ(AssetBundleConfig::AssetBundle_PATH(), first);
}

TEST(ResConfigTest, CombineJoinsWithOneSeparator) {
    EXPECT_EQ(ResConfig::Combine("/a", "b/"), "/a/b/");
    EXPECT_EQ(ResConfig::Combine("/a/", "b"), "/a/b");
    EXPECT_EQ(ResConfig::Combine("", "b"), "b");
    EXPECT_EQ(ResConfig::Combine("/a", "/b"), "/b");
}

TEST_F(StaticConfigTest, AtlasTableReplacesMainAtlas) {
    ResConfig::sAtlasDict().insert_or_assign("mainAtlas", ResConfig::ResAtlas("old", "old"));
    ResConfig::CreateAtlasRes();
    ResConfig::CreateAtlasRes();
    ASSERT_EQ(ResConfig::sAtlasDict().size(), 1u);
    const auto& atlas = ResConfig::sAtlasDict().at("mainAtlas");
    EXPECT_EQ(atlas.bundleName, "assets/firstpkg/atlas/mainatlas");
    EXPECT_EQ(atlas.atlasName, "Assets/Assets/firstpkg/Atlas/mainAtlas/mainAtlas.spriteatlasv2");
}

TEST(UIConfigsTest, FirstMatchOrNull) {
    EXPECT_EQ(UIConfigs::GetUIConfig(EUITYPE::BATTLE), nullptr);
    const SViewCfg* load = UIConfigs::GetUIConfig(EUITYPE::LOAD);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->prefab, "Assets/Scenes/Main/LobbyView");
    EXPECT_EQ(load->bundle, "assets/ui");
    EXPECT_EQ(load->modelId, 0);
    EXPECT_FALSE(load->pool);
    EXPECT_EQ(load->layer, EUILAYER::MAIN);
    EXPECT_EQ(UIConfigs::GetUIConfig(EUITYPE::BuildSelect)->prefab, "Assets/Assets/UI/BuildSelectView.prefab");
}
