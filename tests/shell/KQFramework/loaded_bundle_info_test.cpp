#include <gtest/gtest.h>

#include "KQFramework/AssetsLoader/InternalAssetBundle/LoadedBundleInfo.h"
#include "engine/core/Console.h"

using KQFramework::LoadedBundleInfo;

TEST(LoadedBundleInfoTest, CountsPerBundleAndDumpsOneLinePerRecordInFirstAddOrder) {
    LoadedBundleInfo info;
    info.BundleRef(true, "ui", "a");
    info.BundleRef(true, "ui", "a");
    info.BundleRef(true, "ui", "b");
    info.BundleRef(false, "ui", "b");
    info.BundleRef(false, "ui", "b");  // below zero, still recorded
    info.BundleRef(false, "fx", "x");  // no record yet: an empty one, x not recorded
    info.BundleRef(true, "fx", "");    // nothing more
    engine::ScopedConsoleCapture capture;
    EXPECT_EQ(info.Dump(), "ui ref:1\nfx ref:0");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].type, engine::LogType::Log);
    EXPECT_EQ(capture.Lines()[0].message,
              "<color=red>Dump Bundle Info: </color><color=#ffffffff>Total 2</color>\n\n<color=#00ffff>ui ref:1\nfx "
              "ref:0</color>");
}

TEST(LoadedBundleInfoTest, UnloadWithoutAnAssetRemovesTheRecordAndClearEmptiesAll) {
    LoadedBundleInfo info;
    info.BundleRef(true, "a", "x");
    info.BundleRef(true, "b", "y");
    info.BundleRef(true, "c", "z");
    info.BundleRef(false, "b", "");
    engine::ScopedConsoleCapture capture;
    EXPECT_EQ(info.Dump(), "a ref:1\nc ref:1");
    info.BundleRef(true, "b", "y");  // a new record goes last
    EXPECT_EQ(info.Dump(), "a ref:1\nc ref:1\nb ref:1");
    info.Clear();
    EXPECT_EQ(info.Dump(), "");
    EXPECT_TRUE(capture.Contains("Total 0</color>\n\n<color=#00ffff></color>"));
}

TEST(LoadedBundleInfoTest, AssetInfoCountsAndSums) {
    LoadedBundleInfo::LoadedAssetInfo a;
    a.SubRef("missing");  // absent: nothing
    a.AddRef("x");
    a.AddRef("x");
    a.AddRef("y");
    a.SubRef("y");
    a.SubRef("y");
    EXPECT_EQ(*a.m_info.Find("x"), 2);
    EXPECT_EQ(*a.m_info.Find("y"), -1);
    EXPECT_EQ(a.m_info.Find("missing"), nullptr);
    EXPECT_EQ(a.GetAllRefCnt(), 1);
}
