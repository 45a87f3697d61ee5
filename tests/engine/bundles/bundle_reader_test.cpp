/*
 * Builds bundles in memory with AssetBundleBuilder and reads them back with AssetBundle, checking
 * both the content that comes out and the refusal of bytes that are cut or damaged. The damage
 * tests overwrite fields at computed offsets, so they depend on the binary layout: a 32-byte
 * header, the bundle name, then a table of 20-byte entries whose data offsets count from the start
 * of the file. The last test covers the manifest's dependency lists alone, without loading a
 * bundle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "engine/bundles/AssetBundle.h"
#include "engine/bundles/AssetBundleBuilder.h"
#include "engine/bundles/AssetBundleManifest.h"
#include "engine/bundles/Assets.h"
#include "engine/core/Console.h"
#include "engine/bundles/MediaAssets.h"
#include "engine/bundles/ObjectTemplate.h"
#include "support/TempDir.h"

namespace {

using engine::AssetBundle;
using engine::AssetBundleBuilder;

// The order of the Add calls sets the entry numbers that the damage cases use: 0 text, 1 sprite, 2
// audio, 3 video, 4 template, 5 manifest, 6 scene. A new kind goes at the end, or those offsets
// have to move with it.
std::vector<uint8_t> EveryKindBundle() {
    AssetBundleBuilder b("every/kind.ab");
    AssetBundleBuilder::TemplateNode root{"Hero", true, {1, 2, 3}, {2, 2, 2}, {}};
    root.children.push_back({"Arm", false, {0, 1, 0}, {1, 1, 1}, {}});
    root.children[0].children.push_back({"Hand", true, {}, {1, 1, 1}, {}});
    root.children.push_back({"Leg", true, {}, {1, 1, 1}, {}});
    b.AddTextAsset("Assets/Texts/hello.txt", "hello")
        .AddSprite("Assets/UI/icon.png", 2, 3, {1, 2, 3, 4})
        .AddAudioClip("Assets/Audio/click.wav", 44100, 2, {9, 8})
        .AddVideoClip("Assets/Video/intro.mp4", 640, 360, {7})
        .AddObjectTemplate("Assets/Prefabs/Hero.prefab", root)
        .AddManifest(AssetBundleBuilder::ComputeManifest({{"a.ab", {"b.ab"}}, {"b.ab", {}}}))
        .AddScene("Assets/Scenes/Battle.scene", "BattleBuilder");
    return b.Build();
}

// Loads with the console captured and checks the one error line the load must write.
engine::Ref<AssetBundle> LoadExpectingOneError(const std::vector<uint8_t>& bytes, const std::string& reason) {
    engine::ScopedConsoleCapture capture;
    auto bundle = AssetBundle::LoadFromMemory(bytes);
    EXPECT_EQ(capture.Count(engine::LogType::Error), 1u) << reason;
    EXPECT_EQ(capture.Lines().size(), 1u) << reason;
    if (!reason.empty()) {
        EXPECT_TRUE(capture.Contains(engine::LogType::Error, reason)) << reason;
    }
    return bundle;
}

// Little-endian, lowest byte first: 0x0CCCCCCD is stored as CD CC CC 0C. There is no bounds check,
// so at + 4 must not exceed the size.
void PutU32At(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(AssetBundleReaderTest, EveryKindOfEntryRoundTripsThroughMemoryAndFile) {
    testsupport::TempDir dir;
    const auto bytes = EveryKindBundle();
    {
        // The inner scope closes the stream, so all bytes are written out before LoadFromFile
        // reads them.
        std::ofstream out(dir / "kind.ab", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    for (int road = 0; road < 2; ++road) {
        auto bundle = road == 0 ? AssetBundle::LoadFromMemory(bytes) : AssetBundle::LoadFromFile((dir / "kind.ab").string());
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->GetName(), "every/kind.ab");

        auto text = bundle->LoadAsset<engine::TextAsset>("Assets/Texts/hello.txt");
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), "hello");
        EXPECT_EQ(text->GetName(), "hello");  // last path part without its extension

        auto sprite = bundle->LoadAsset<engine::Sprite>("Assets/UI/icon.png");
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->width(), 2u);
        EXPECT_EQ(sprite->height(), 3u);
        EXPECT_EQ(sprite->pixels(), (std::vector<uint8_t>{1, 2, 3, 4}));

        auto clip = bundle->LoadAsset<engine::AudioClip>("Assets/Audio/click.wav");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->frequency(), 44100u);
        EXPECT_EQ(clip->channels(), 2u);
        EXPECT_EQ(clip->samples(), (std::vector<uint8_t>{9, 8}));

        auto video = bundle->LoadAsset<engine::VideoClip>("Assets/Video/intro.mp4");
        ASSERT_TRUE(video);
        EXPECT_EQ(video->width(), 640u);
        EXPECT_EQ(video->data(), (std::vector<uint8_t>{7}));

        auto prefab = bundle->LoadAsset<engine::ObjectTemplate>("Assets/Prefabs/Hero.prefab");
        ASSERT_TRUE(prefab);
        // Nodes come depth first, parents before children: Hero 0, Arm 1 under 0, Hand 2 under 1,
        // Leg 3 under 0.
        const auto& nodes = prefab->nodes();
        ASSERT_EQ(nodes.size(), 4u);
        EXPECT_EQ(nodes[0].name, "Hero");
        EXPECT_EQ(nodes[0].parent, engine::ObjectTemplate::kNoParent);
        EXPECT_EQ(nodes[0].localPosition, (engine::Vector3{1, 2, 3}));
        EXPECT_EQ(nodes[1].name, "Arm");
        EXPECT_FALSE(nodes[1].active);
        EXPECT_EQ(nodes[2].name, "Hand");
        EXPECT_EQ(nodes[2].parent, 1u);
        EXPECT_EQ(nodes[3].name, "Leg");
        EXPECT_EQ(nodes[3].parent, 0u);

        auto manifest = bundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
        ASSERT_TRUE(manifest);
        EXPECT_EQ(manifest->GetAllDependencies("a.ab"), (std::vector<std::string>{"b.ab"}));
        EXPECT_TRUE(manifest->GetAllDependencies("unknown.ab").empty());

        EXPECT_EQ(bundle->GetAllScenePaths(), (std::vector<std::string>{"Assets/Scenes/Battle.scene"}));
        EXPECT_TRUE(bundle->isStreamedSceneAssetBundle());
        bundle->Unload(true);
    }
}

TEST(AssetBundleReaderTest, LookupIsByExactNameThenAnyCaseAndTypedLoadsFilterByType) {
    AssetBundleBuilder b("t.ab");
    // Two texts whose names differ only in case, plus a sprite sharing the first text's exact
    // name; the expectations below rest on this order.
    b.AddTextAsset("Assets/A.txt", "upper").AddTextAsset("assets/a.txt", "lower").AddSprite("Assets/A.txt", 1, 1, {});
    auto bundle = AssetBundle::LoadFromMemory(b.Build());
    ASSERT_TRUE(bundle);

    EXPECT_EQ(engine::DynamicRefCast<engine::TextAsset>(bundle->LoadAsset("assets/a.txt"))->text(), "lower");
    // No name matches exactly, so case is ignored and the first entry added wins, which is the
    // upper text.
    EXPECT_EQ(engine::DynamicRefCast<engine::TextAsset>(bundle->LoadAsset("ASSETS/A.TXT"))->text(), "upper");
    // The exact match is the lower text, which is no sprite, so the search has to go on to
    // Assets/A.txt, which matches when case is ignored.
    EXPECT_TRUE(bundle->LoadAsset<engine::Sprite>("assets/a.txt"));  // same name, other type
    EXPECT_FALSE(bundle->LoadAsset<engine::AudioClip>("Assets/A.txt"));
    EXPECT_FALSE(bundle->LoadAsset("Assets/B.txt"));
    // By a run-time type value, subtypes included.
    EXPECT_TRUE(bundle->LoadAsset("Assets/A.txt", engine::Type::Of<engine::Object>()));
    EXPECT_TRUE(bundle->LoadAsset("Assets/A.txt", engine::Type::Of<engine::Sprite>()));
    EXPECT_FALSE(bundle->LoadAsset("Assets/A.txt", engine::Type::Of<engine::VideoClip>()));
    // Each asset is made once per loaded bundle.
    EXPECT_TRUE(engine::SameObject(bundle->LoadAsset("Assets/A.txt"), bundle->LoadAsset<engine::TextAsset>("Assets/A.txt")));
    // Scene references are not assets.
    bundle->Unload(true);
}

TEST(AssetBundleReaderTest, EveryTruncationIsOneErrorAndNoBundle) {
    const auto bytes = EveryKindBundle();
    for (size_t len = 0; len < bytes.size(); ++len) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(len));
        // Lengths 0 to 31 cannot hold the fixed header and are reported as such; from 32 on the
        // header is complete but some of what follows it is gone.
        EXPECT_FALSE(LoadExpectingOneError(cut, len < 32 ? "truncated header" : "truncated")) << len;
    }
}

TEST(AssetBundleReaderTest, DamagedHeadersAndEntriesAreOneErrorAndNoBundle) {
    const auto good = EveryKindBundle();
    // Offsets within an entry, as the cases use them: type at 0, name offset at 4, name length at
    // 8, data offset at 12, data length at 16. Entry n starts at table + n * 20, so entry 1 starts
    // at 45 + 20 = 65.
    const uint32_t table = 32 + 13;  // header, then the bundle name "every/kind.ab"
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    };
    // Two cases test for 32-bit overflow. An entry count of 0x0CCCCCCD times 20 bytes is 2^32 + 4,
    // which would wrap to a table of 4 bytes that seems to fit. A data length of 0xFFFFFFFF added
    // to the data offset would wrap to one less than the offset. The reader's bounds checks must
    // therefore not rest on wrapped 32-bit results.
    const std::vector<Case> cases = {
        {"wrong magic", [](auto& b) { b[0] = 'X'; }, "wrong magic"},
        {"newer version", [](auto& b) { b[4] = 2; }, "unsupported version 2"},
        {"unknown header flags", [](auto& b) { b[6] = 1; }, "unknown flags"},
        {"trailing bytes", [](auto& b) { b.push_back(0); }, "length mismatch"},
        {"bundle name past the end", [](auto& b) { PutU32At(b, 16, 0xFFFFFFF0u); }, "bundle name outside the file"},
        {"table before the header end", [](auto& b) { PutU32At(b, 20, 8); }, "entry table outside the file"},
        {"entry count past the end", [](auto& b) { PutU32At(b, 24, 0x0CCCCCCDu); }, "entry table outside the file"},
        {"unknown entry type", [table](auto& b) { b[table] = 99; }, "entry 0: unknown type"},
        {"entry name offset past the end", [table](auto& b) { PutU32At(b, table + 4, 0xFFFFFFFFu); },
         "entry 0: name outside the file"},
        {"entry data length wraps", [table](auto& b) { PutU32At(b, table + 16, 0xFFFFFFFFu); },
         "entry 0: data outside the file"},
        {"empty entry name", [table](auto& b) { PutU32At(b, table + 8, 0); }, "entry 0: empty name"},
        {"media payload too short", [table](auto& b) { PutU32At(b, table + 20 + 16, 7); }, "entry 1: media payload"},
        {"template node count too large", [table](auto& b) {
             // Reads the low two bytes of entry 4's data offset, at 45 + 80 + 12 = 137, which is
             // enough while the bundle stays under 64 KiB. The node count is the first field of
             // that data.
             const uint32_t data = b[table + 4 * 20 + 12] | b[table + 4 * 20 + 13] << 8;
             PutU32At(b, data, 1000000);
         }, "entry 4: bad template node count"},
        {"manifest record count too large", [table](auto& b) {
             const uint32_t data = b[table + 5 * 20 + 12] | b[table + 5 * 20 + 13] << 8;
             PutU32At(b, data, 0x7FFFFFFFu);
         }, "entry 5: bad manifest record count"},
        {"scene without builder", [table](auto& b) { PutU32At(b, table + 6 * 20 + 16, 0); },
         "entry 6: scene reference without a builder name"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so damage does not pile up and hide the reason under test.
        auto bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(LoadExpectingOneError(bytes, c.reason)) << c.what;
    }
}

TEST(AssetBundleReaderTest, TemplateParentMustComeFirst) {
    AssetBundleBuilder b("t.ab");
    b.AddObjectTemplate("P", {"Root", true, {}, {1, 1, 1}, {{"Child", true, {}, {1, 1, 1}, {}}}});
    auto bytes = b.Build();
    // The child's parent index sits right after the node count of the template's data.
    const uint32_t table = 32 + 4;
    const uint32_t data = bytes[table + 12] | bytes[table + 13] << 8;
    const uint32_t child = data + 4 + 36 + 4;  // count, root node fixed part, root name "Root"
    // The root is node 0 and the child node 1, so 1 is the smallest parent index that breaks the
    // rule.
    PutU32At(bytes, child, 1);                 // itself
    EXPECT_FALSE(LoadExpectingOneError(bytes, "parent must be an earlier node"));
}

TEST(AssetBundleReaderTest, MissingFileOrFolderIsOneErrorAndEachCallCountsAsOneFileLoad) {
    testsupport::TempDir dir;
    // The counter may already hold file loads made by earlier tests in the same process, so only
    // the difference is compared.
    const uint64_t before = AssetBundle::FileLoadCount();
    {
        engine::ScopedConsoleCapture capture;
        EXPECT_FALSE(AssetBundle::LoadFromFile((dir / "missing.ab").string()));
        EXPECT_FALSE(AssetBundle::LoadFromFile(dir.str()));
        EXPECT_EQ(capture.Count(engine::LogType::Error), 2u);
        EXPECT_TRUE(capture.Contains(engine::LogType::Error, "missing.ab"));
        EXPECT_TRUE(capture.Contains(engine::LogType::Error, "not a regular file"));
    }
    EXPECT_EQ(AssetBundle::FileLoadCount() - before, 2u);
}

TEST(AssetBundleReaderTest, BuilderRefusesEmptyNamesAndDuplicates) {
    AssetBundleBuilder b("t.ab");
    b.AddTextAsset("a", "1");
    EXPECT_THROW(b.AddTextAsset("a", "2"), engine::ArgumentException);
    // Duplicates are judged by type and name together, so a sprite may share a text's name.
    EXPECT_NO_THROW(b.AddSprite("a", 1, 1, {}));
    EXPECT_THROW(b.AddTextAsset("", "x"), engine::ArgumentException);
    EXPECT_THROW(b.AddScene("Assets/S.scene", ""), engine::ArgumentException);
    EXPECT_THROW(AssetBundleBuilder(""), engine::ArgumentException);
}

TEST(AssetBundleManifestTest, FullListsFollowEachDirectDependencyWithItsOwnAndEndCycles) {
    using Records = std::vector<std::pair<std::string, std::vector<std::string>>>;
    auto all = [](const Records& direct) {
        std::map<std::string, std::vector<std::string>> out;
        for (const auto& r : AssetBundleBuilder::ComputeManifest(direct)) out[r.bundle] = r.allDependencies;
        return out;
    };
    using V = std::vector<std::string>;
    auto xyz = all({{"x", {"y", "z"}}, {"y", {"z"}}, {"z", {}}});
    EXPECT_EQ(xyz["x"], (V{"y", "z"}));
    EXPECT_EQ(xyz["y"], (V{"z"}));
    // Depth first: b, then its c, then c's d, which is not added again as a's own second
    // dependency. Breadth first would give b, d, c.
    auto nested = all({{"a", {"b", "d"}}, {"b", {"c"}}, {"c", {"d"}}, {"d", {}}});
    EXPECT_EQ(nested["a"], (V{"b", "c", "d"}));
    auto two = all({{"a", {"b"}}, {"b", {"a"}}});
    EXPECT_EQ(two["a"], (V{"b"}));
    EXPECT_EQ(two["b"], (V{"a"}));
    // From b the walk goes to c, then a, and stops at b, which is left out of its own list.
    auto three = all({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}});
    EXPECT_EQ(three["a"], (V{"b", "c"}));
    EXPECT_EQ(three["b"], (V{"c", "a"}));
    EXPECT_EQ(three["c"], (V{"a", "b"}));
    // A dependency with no record of its own is still listed, with nothing further to follow.
    auto leaf = all({{"a", {"outside"}}});
    EXPECT_EQ(leaf["a"], (V{"outside"}));
}
