#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "engine/core/Exceptions.h"
#include "support/TempDir.h"

namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// "name md5 stage length" of every entry, in map order.
std::vector<std::string> Entries(const AssetMd5Mgr& mgr) {
    std::vector<std::string> out;
    for (const auto& [name, cfg] : mgr.mAssetDict) {
        EXPECT_EQ(name, cfg->mAssetName);
        out.push_back(cfg->mAssetName + " " + cfg->mMd5 + " " + std::to_string(cfg->mState) + " " +
                      std::to_string(cfg->length));
    }
    return out;
}

std::vector<std::string> Names(const std::vector<AssetMd5CfgPtr>& list) {
    std::vector<std::string> out;
    for (const auto& cfg : list) out.push_back(cfg->mAssetName);
    return out;
}

AssetMd5Mgr Parse(std::string_view text) {
    AssetMd5Mgr mgr;
    mgr.LoadFromString(text);
    return mgr;
}

}  // namespace

TEST(AssetMd5MgrTest, ParsesLineFormsAndSkipsBadOnes) {
    struct Case {
        std::string line;
        std::string expected;  // empty: the line is skipped
    };
    const std::vector<Case> cases = {
        {"a.ab\t\tm1\t\t1\t\t20", "a.ab m1 1 20"},
        {"a.ab\t\tm1\t\t1", "a.ab m1 1 0"},
        {"a.ab\t\tm1", ""},
        {"a.ab\t\tm1\t\tx\t\t20", ""},
        {"a.ab\t\tm1\t\t1\t\t2k", ""},
        {"a.ab\t\tm1\t\t2147483648", ""},
        {"a.ab\t\t\t\tm1\t\t -3 \t\t 7\t\textra\t\tmore", "a.ab m1 -3 7"},
        {"a.ab\t\tm1\t\t+2\t\t9223372036854775807", "a.ab m1 2 9223372036854775807"},
        {"../x.ab\t\tm1\t\t0", ""},
        {"a/../../x.ab\t\tm1\t\t0", ""},
        {"a\\..\\x.ab\t\tm1\t\t0", ""},
        {"x/..\t\tm1\t\t0", ""},
        {"/abs/x.ab\t\tm1\t\t0", ""},
        {"\\abs\\x.ab\t\tm1\t\t0", ""},
        {"C:\\x.ab\t\tm1\t\t0", ""},
        {"a..b/..c/x..\t\tm1\t\t0", "a..b/..c/x.. m1 0 0"},
    };
    for (const auto& c : cases) {
        auto mgr = Parse(c.line);
        EXPECT_TRUE(mgr.mLoaded);
        if (c.expected.empty()) {
            EXPECT_EQ(mgr.mAssetDict.Count(), 0u) << c.line;
        } else {
            EXPECT_EQ(Entries(mgr), std::vector<std::string>{c.expected}) << c.line;
        }
    }
}

TEST(AssetMd5MgrTest, FirstLineOfANameWinsAndMapOrderIsReversed) {
    auto mgr = Parse("a\t\tA1\t\t0\t\t1\r\nb\t\tB\t\t0\t\t2\r\nc\t\tC\t\t0\t\t3\r\na\t\tA2\t\t5\t\t4");
    EXPECT_EQ(Entries(mgr), (std::vector<std::string>{"a A1 0 1", "c C 0 3", "b B 0 2"}));

    // A second text merges over the first; a replaced name keeps its place.
    mgr.LoadFromString("d\t\tD\t\t0\nb\t\tB2\t\t1");
    EXPECT_EQ(Entries(mgr), (std::vector<std::string>{"a A1 0 1", "c C 0 3", "b B2 1 0", "d D 0 0"}));
    EXPECT_EQ(mgr.mData, "d\t\tD\t\t0\nb\t\tB2\t\t1");
}

TEST(AssetMd5MgrTest, LineEndsEmptyLinesAndByteOrderMarksParseAlike) {
    const std::string plain = "a\t\tA\t\t0\t\t1\r\nb\t\tB\t\t1\t\t2";
    const auto expected = Entries(Parse(plain));
    ASSERT_EQ(expected.size(), 2u);

    const std::string bom = "\xEF\xBB\xBF";
    const std::string lf = "\n\na\t\tA\t\t0\t\t1\n\n\nb\t\tB\t\t1\t\t2\n";
    for (const std::string& text : {lf, bom + lf, bom + plain, "\xC3\xAF\xC2\xBB\xC2\xBF" + plain}) {
        auto mgr = Parse(text);
        EXPECT_EQ(Entries(mgr), expected);
        EXPECT_EQ(mgr.mData, text);  // kept as given, mark included
    }

    // Bytes and files with a mark, and lines in the appended forms.
    const std::string appended = bom + "a\t\tA\t\t0\t\t1" + "\nb\t\tB\t\t1\t\t2\n";
    AssetMd5Mgr fromBytes;
    fromBytes.LoadFromBytes(Bytes(appended));
    EXPECT_EQ(Entries(fromBytes), expected);

    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "Md5Config.txt", appended);
    AssetMd5Mgr fromFile;
    fromFile.LoadFromFile((dir / "Md5Config.txt").string());
    EXPECT_EQ(Entries(fromFile), expected);
}

TEST(AssetMd5MgrTest, InvalidUtf8InBytesBecomesReplacementCharacters) {
    AssetMd5Mgr mgr;
    mgr.LoadFromBytes(Bytes("n\xFF\xC3.ab\t\tm\t\t0"));
    AssetMd5CfgPtr cfg;
    EXPECT_TRUE(mgr.TryGetValue("n\xEF\xBF\xBD\xEF\xBF\xBD.ab", cfg));
}

TEST(AssetMd5MgrTest, LoadedListIgnoresFileAndBytesUntilCleared) {
    testsupport::TempDir dir;
    const auto path = (dir / "list.txt").string();
    testsupport::WriteFile(path, "f\t\tF\t\t0");

    AssetMd5Mgr mgr;
    mgr.LoadFromFile((dir / "missing.txt").string());
    EXPECT_FALSE(mgr.mLoaded);

    mgr.LoadFromBytes(Bytes("b\t\tB\t\t0"));
    mgr.LoadFromFile(path);
    mgr.LoadFromBytes(Bytes("c\t\tC\t\t0"));
    EXPECT_EQ(Entries(mgr), std::vector<std::string>{"b B 0 0"});

    mgr.Clear();
    EXPECT_FALSE(mgr.mLoaded);
    EXPECT_EQ(mgr.mData, "b\t\tB\t\t0");
    mgr.LoadFromFile(path);
    EXPECT_EQ(Entries(mgr), std::vector<std::string>{"f F 0 0"});
}

TEST(AssetMd5MgrTest, ArgumentErrorsNameTheParameter) {
    AssetMd5Mgr mgr;
    try {
        mgr.LoadFromString(std::nullopt);
        ADD_FAILURE();
    } catch (const engine::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "str");
    }
    try {
        mgr.LoadFromFile(std::nullopt);
        ADD_FAILURE();
    } catch (const engine::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "path");
    }
    try {
        mgr.LoadFromBytes(std::nullopt);
        ADD_FAILURE();
    } catch (const engine::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "bytes");
    }
    try {
        mgr.LoadFromFile("");
        ADD_FAILURE();
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "path length <= 0");
    }
    try {
        mgr.LoadFromBytes(std::vector<uint8_t>{});
        ADD_FAILURE();
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "bytes.Length=0");
    }
    EXPECT_FALSE(mgr.mLoaded);
}

TEST(AssetMd5MgrTest, DifferentListFollowsStageRulesAndExactMd5) {
    auto mine = Parse(
        "s3\t\tx\t\t3\n"
        "s2\t\tx\t\t2\n"
        "s1\t\tx\t\t1\n"
        "same\t\tabc\t\t0\n"
        "upper\t\tABC\t\t0\n"
        "neg\t\tx\t\t-1\n"
        "s0\t\tx\t\t0\n");
    // The target's stage and length play no part, only its MD5 text.
    auto target = Parse("same\t\tabc\t\t7\t\t99\nupper\t\tabc\t\t0\ns2other\t\tx\t\t2");

    EXPECT_EQ(Names(mine.GetDifferentList(target, 0, false)), (std::vector<std::string>{"s0", "neg", "upper"}));
    EXPECT_EQ(Names(mine.GetDifferentList(target, 2, true)), (std::vector<std::string>{"s2"}));
    EXPECT_EQ(Names(mine.GetDifferentList(target, 2, false)),
              (std::vector<std::string>{"s0", "neg", "upper", "s1", "s2"}));
    EXPECT_TRUE(mine.GetDifferentList(mine, 3, false).empty());
}

TEST(AssetMd5MgrTest, SameListHoldsTargetEntriesOfEveryStage) {
    auto mine = Parse("a\t\t1\t\t0\nb\t\t2\t\t5\nc\t\t3\t\t0\nd\t\t4\t\t1");
    mine.mData.reset();
    auto target = Parse("b\t\t2\t\t9\t\t50\nc\t\tX\t\t0\nd\t\t4\t\t1\na\t\t1\t\t0");
    auto same = mine.GetSameLstMgr(target);
    EXPECT_FALSE(same.mLoaded);
    EXPECT_FALSE(same.mData.has_value());
    EXPECT_EQ(Entries(same), (std::vector<std::string>{"d 4 1 0", "b 2 9 50", "a 1 0 0"}));
    AssetMd5CfgPtr fromSame, fromTarget;
    ASSERT_TRUE(same.TryGetValue("b", fromSame));
    ASSERT_TRUE(target.TryGetValue("b", fromTarget));
    EXPECT_EQ(fromSame.get(), fromTarget.get());  // shared, not copied
}

TEST(AssetMd5MgrTest, SaveFileWritesMapOrderJoinedByCrlf) {
    testsupport::TempDir dir;
    const auto path = (dir / "sub" / "Md5Config.txt").string();
    auto mgr = Parse("a\t\tA\t\t0\t\t1\r\nb\t\tB\t\t1\t\t2\r\nc\t\tC\t\t2\t\t3\r\n");
    mgr.SaveFile(path);
    EXPECT_EQ(testsupport::ReadFile(path), "c\t\tC\t\t2\t\t3\r\nb\t\tB\t\t1\t\t2\r\na\t\tA\t\t0\t\t1");
    EXPECT_EQ(mgr.mIndex, 3);

    AssetMd5Mgr empty;
    empty.SaveFile(path);
    EXPECT_EQ(testsupport::ReadFile(path), "");
    EXPECT_EQ(empty.mIndex, 0);
    // Only the list itself is left in the folder: the swap leaves no temporary behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sub"), {}), 1);
}

TEST(AssetMd5MgrTest, SaveItemAppendsCrlfLineAndCreatesTheFile) {
    testsupport::TempDir dir;
    const auto path = (dir / "new" / "CdnMd5Config.txt").string();
    AssetMd5Mgr mgr;
    auto cfg = std::make_shared<AssetMd5Cfg>();
    cfg->mAssetName = "x/y.ab";
    cfg->mMd5 = "0123";
    cfg->mState = 1;
    cfg->length = 42;
    mgr.SaveItem(cfg, path);
    EXPECT_EQ(testsupport::ReadFile(path), "\r\nx/y.ab\t\t0123\t\t1\t\t42");
    EXPECT_EQ(mgr.mIndex, 1);
    AssetMd5CfgPtr held;
    ASSERT_TRUE(mgr.TryGetValue("x/y.ab", held));
    EXPECT_EQ(held.get(), cfg.get());

    auto second = std::make_shared<AssetMd5Cfg>(*cfg);
    second->mAssetName = "z.ab";
    mgr.SaveItem(second, path);
    AssetMd5Mgr reread;
    reread.LoadFromFile(path);
    EXPECT_EQ(Entries(reread), (std::vector<std::string>{"z.ab 0123 1 42", "x/y.ab 0123 1 42"}));
}

TEST(AssetMd5CfgTest, TextFormsOfOneEntry) {
    AssetMd5Cfg cfg;
    EXPECT_EQ(cfg.ToString(), "Name= md5= len=0");
    cfg.mAssetName = "a.ab";
    cfg.mMd5 = "ff";
    cfg.mState = -2;
    cfg.length = 5;
    EXPECT_EQ(cfg.ToString(), "Name=a.ab md5=ff len=5");
    EXPECT_EQ(cfg.GetBytes(), Bytes("\na.ab\t\tff\t\t-2\t\t5\n"));
}

// Many names, far-apart repeats, merges and Set, against a plain model: the index grows and
// probes without losing a name, the order of first insertion or the first line's entry.
TEST(AssetMd5MgrTest, ManyNamesKeepOrderAndFirstLineThroughGrowth) {
    std::vector<std::string> order;
    std::map<std::string, std::string> model;  // name -> "name md5 stage length"
    auto apply = [&](const std::string& name, const std::string& entry) {
        if (!model.count(name)) order.push_back(name);
        model[name] = entry;
    };
    auto expected = [&] {
        std::vector<std::string> out;
        for (const auto& name : order) out.push_back(model[name]);
        return out;
    };
    // Lines are applied last to first; names repeat across the whole text.
    auto makeText = [&](int lines, int names, int salt) {
        std::string text;
        std::vector<std::pair<std::string, std::string>> parsed;
        uint32_t x = 12345u + static_cast<uint32_t>(salt);
        for (int i = 0; i < lines; ++i) {
            x = x * 1103515245u + 12345u;
            std::string name = "d" + std::to_string(salt % 2) + "/" + std::to_string((x >> 8) % names) + ".ab";
            std::string md5 = "m" + std::to_string(salt) + "_" + std::to_string(i);
            text += name + "\t\t" + md5 + "\t\t" + std::to_string(i % 3) + "\t\t" + std::to_string(i) + "\r\n";
            parsed.emplace_back(name, name + " " + md5 + " " + std::to_string(i % 3) + " " + std::to_string(i));
        }
        for (auto it = parsed.rbegin(); it != parsed.rend(); ++it) apply(it->first, it->second);
        return text;
    };

    AssetMd5Mgr mgr;
    mgr.LoadFromString(makeText(30000, 20000, 0));
    ASSERT_EQ(Entries(mgr), expected());
    mgr.LoadFromString(makeText(20000, 30000, 1));  // new names and repeats of old ones
    mgr.LoadFromString(makeText(5000, 20000, 2));
    ASSERT_EQ(Entries(mgr), expected());
    for (int i = 0; i < 3000; ++i) {
        auto cfg = std::make_shared<AssetMd5Cfg>();
        cfg->mAssetName = "d" + std::to_string(i % 2) + "/" + std::to_string(i * 7) + ".ab";
        cfg->mMd5 = "set" + std::to_string(i);
        mgr.mAssetDict.Set(cfg->mAssetName, cfg);
        apply(cfg->mAssetName, cfg->mAssetName + " " + cfg->mMd5 + " 0 0");
    }
    EXPECT_EQ(Entries(mgr), expected());
    EXPECT_EQ(mgr.mAssetDict.Count(), model.size());
    for (int i = 0; i < 1000; ++i) EXPECT_FALSE(mgr.mAssetDict.ContainsKey("d2/" + std::to_string(i) + ".ab"));
}

// An entry is one object whatever reaches it, and a change made through it is what the list
// then compares and saves.
TEST(AssetMd5MgrTest, EntriesAreOneObjectAndTheirChangesCount) {
    auto mine = Parse("a\t\tA\t\t0\nb\t\tB\t\t0");
    auto other = Parse("a\t\tA\t\t0\nb\t\tB\t\t0");
    AssetMd5CfgPtr a1, a2;
    ASSERT_TRUE(mine.TryGetValue("a", a1));
    ASSERT_TRUE(mine.TryGetValue("a", a2));
    EXPECT_EQ(a1.get(), a2.get());
    EXPECT_EQ(mine.mAssetDict.Find("a"), a1.get());
    for (const auto& [name, cfg] : mine.mAssetDict) {
        if (name == "a") {
            EXPECT_EQ(cfg.get(), a1.get());
        }
    }

    a1->mMd5 = "changed";
    a1->mState = 1;
    EXPECT_TRUE(mine.GetDifferentList(other, 0, false).empty());  // stage 1 is above 0 now
    auto listed = mine.GetDifferentList(other, 1, false);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].get(), a1.get());
    EXPECT_EQ(mine.GetSameLstMgr(other).mAssetDict.Count(), 1u);

    testsupport::TempDir dir;
    mine.SaveFile((dir / "list.txt").string());
    EXPECT_EQ(testsupport::ReadFile(dir / "list.txt"), "b\t\tB\t\t0\t\t0\r\na\t\tchanged\t\t1\t\t0");
}

// Copies and kept lists share records with their source: a change to one list never shows in
// another, a replacement by Set shows through references from iteration, and a replaced entry
// is let go of by the list.
TEST(AssetMd5MgrTest, ListsSharingRecordsChangeApart) {
    auto remote = Parse("a\t\t1\t\t0\nb\t\t2\t\t0\nc\t\t3\t\t0");
    auto local = Parse("a\t\t1\t\t0\nb\t\t2\t\t0\nc\t\tX\t\t0");
    AssetMd5Mgr kept = local.GetSameLstMgr(remote);
    AssetMd5Mgr copy = remote;
    auto fresh = [](const std::string& name, const std::string& md5) {
        auto cfg = std::make_shared<AssetMd5Cfg>();
        cfg->mAssetName = name;
        cfg->mMd5 = md5;
        return cfg;
    };

    kept.mAssetDict.Set("b", fresh("b", "kept"));
    remote.mAssetDict.Set("a", fresh("a", "remote"));
    copy.LoadFromString("c\t\tcopy\t\t0");
    EXPECT_EQ(Entries(kept), (std::vector<std::string>{"b kept 0 0", "a 1 0 0"}));
    EXPECT_EQ(Entries(remote), (std::vector<std::string>{"c 3 0 0", "b 2 0 0", "a remote 0 0"}));
    EXPECT_EQ(Entries(copy), (std::vector<std::string>{"c copy 0 0", "b 2 0 0", "a 1 0 0"}));

    // The kept list outlives what its source held.
    remote.Clear();
    remote.LoadFromString("z\t\tz\t\t0");
    copy = AssetMd5Mgr();
    EXPECT_EQ(Entries(kept), (std::vector<std::string>{"b kept 0 0", "a 1 0 0"}));

    const auto& [name, cfg] = *kept.mAssetDict.begin();
    auto replacement = fresh("b", "again");
    kept.mAssetDict.Set(name, replacement);
    EXPECT_EQ(cfg.get(), replacement.get());

    AssetMd5CfgPtr held;
    ASSERT_TRUE(local.TryGetValue("c", held));
    std::weak_ptr<AssetMd5Cfg> watch = held;
    local.LoadFromString("c\t\tY\t\t0");
    EXPECT_EQ(held->mMd5, "X");
    ASSERT_TRUE(local.TryGetValue("c", held));
    EXPECT_EQ(held->mMd5, "Y");
    EXPECT_TRUE(watch.expired());
}

// A kept list and its target are separate instances that share records: each may make the
// same entries on its own thread, and both get the same objects.
TEST(AssetMd5MgrTest, ListsSharingRecordsMakeEntriesOnTwoThreads) {
    constexpr int kLines = 20000;
    std::string text;
    for (int i = 0; i < kLines; ++i) text += "n" + std::to_string(i) + ".ab\t\tm" + std::to_string(i) + "\t\t0\n";
    for (int round = 0; round < 5; ++round) {
        auto remote = Parse(text);
        auto local = Parse(text);
        AssetMd5Mgr kept = local.GetSameLstMgr(remote);
        using Entry = AssetMd5Mgr::AssetDict::value_type;
        std::vector<const Entry*> fromRemote, fromKept;
        std::atomic<int> ready{0};
        // Both walk the same records in the same order from the same moment on.
        auto walk = [&ready](const AssetMd5Mgr& list, std::vector<const Entry*>& out) {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            for (const auto& entry : list.mAssetDict) out.push_back(&entry);
        };
        std::thread one(walk, std::cref(remote), std::ref(fromRemote));
        std::thread two(walk, std::cref(kept), std::ref(fromKept));
        one.join();
        two.join();
        ASSERT_EQ(fromRemote.size(), static_cast<size_t>(kLines));
        ASSERT_EQ(fromRemote, fromKept);
    }
}
