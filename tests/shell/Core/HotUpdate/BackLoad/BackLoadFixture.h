// Shared fixture of the background loader's tests: a fresh engine, the event bus recording
// BackDownLoadProgress and BackDownLoadOver, a CDN folder with a staged list made from a table
// of files, and helpers to read what the loader stored.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Core/Config/AppConfig.h"
#include "Core/Config/AssetBundleConfig.h"
#include "Core/Config/ResConfig.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "Core/HotUpdate/BackLoad/BackLoadMgr.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Singleton/Global.h"
#include "Core/Util/RSAUtils.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "support/EngineTest.h"
#include "support/FramePump.h"
#include "support/TempDir.h"

namespace backloadtest {

// One row of a test's file table, used both to write the file and to make its line in the staged
// list.
struct File {
    std::string name;
    std::string bytes;
    // Becomes the list's stage column; a load is started for a stage number and the tests check
    // which rows it fetches.
    int stage = 1;
    int64_t kilobytes = 1;  // the list's length column
};

// Hashes the bytes exactly as given, so a list line matches a file only if its content is
// identical.
inline std::string Md5(const std::string& bytes) {
    return Util::RSAUtils::GetMd5(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// The list text of `files`, one LF-ended line each.
inline std::string ListText(const std::vector<File>& files) {
    // A row {"x.ab", bytes, 1, 4} becomes the name, the MD5, 1 and 4, with two tabs between
    // columns. StoredLinesNaming relies on those two tabs after the name.
    std::string text;
    for (const File& f : files)
        text += f.name + "\t\t" + Md5(f.bytes) + "\t\t" + std::to_string(f.stage) + "\t\t" +
                std::to_string(f.kilobytes) + "\n";
    return text;
}

// Goes through the real text parser, so the list has the order and the handling of repeated names
// that a downloaded list would have.
inline AssetMd5Mgr ListOf(const std::vector<File>& files) {
    AssetMd5Mgr mgr;
    mgr.LoadFromString(ListText(files));
    return mgr;
}

// One recorded bus message; the three numbers stay 0 for BackDownLoadOver, which carries no
// arguments.
struct Event {
    GameEvent id;
    uint64_t done = 0, total = 0;
    double rate = 0;
};

// Base of the loader tests: each starts with fresh configuration and singletons, publishes files,
// starts a load and pumps frames until the loader has gone.
class BackLoadTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AppConfig::Reset();
        ResConfig::Reset();
        AssetBundleConfig::Reset();
        Global::sGlobalObj.reset();
        NotifyMgr::sInstance.reset();
        BackLoadModule::BackLoadMgr::sInstance.reset();
        // Fetched after the resets above: handlers registered on the old bus would have been
        // dropped with it.
        auto bus = NotifyMgr::GetInstance();
        bus->OnMsg(
            GameEvent::BackDownLoadProgress,
            [this](const engine::Args& a) {
                events.push_back({GameEvent::BackDownLoadProgress, engine::ArgAs<uint64_t>(a, 0),
                                  engine::ArgAs<uint64_t>(a, 1), engine::ArgAs<double>(a, 2)});
            },
            Receiver::Identity(&events));
        bus->OnMsg(
            GameEvent::BackDownLoadOver,
            [this](const engine::Args& a) {
                EXPECT_TRUE(a.empty());
                events.push_back({GameEvent::BackDownLoadOver});
            },
            Receiver::Identity(&events));
    }

    // Writes the files and their staged list into the CDN folder.
    void Publish(const std::vector<File>& files) {
        for (const File& f : files) {
            std::filesystem::create_directories((cdn / f.name).parent_path());
            testsupport::WriteFile(cdn / f.name, f.bytes);
        }
        testsupport::WriteFile(cdn / "CdnMd5Config.txt", ListText(files));
        // Adds to the folder's permission bits, keeping those already set, so a server process
        // running as another user can still enter it.
        std::filesystem::permissions(cdn.path(), std::filesystem::perms::all, std::filesystem::perm_options::add);
    }

    std::filesystem::path Root() const { return ResConfig::externalResDir(); }
    std::filesystem::path StoredListPath() const { return Root() / "CdnMd5Config.txt"; }
    std::string Stored(const std::string& name) const {
        std::error_code ec;
        // "<missing>" tells an absent file from an empty one, and the error_code form returns
        // false instead of throwing when the lookup fails.
        if (!std::filesystem::exists(Root() / name, ec)) return "<missing>";
        return testsupport::ReadFile(Root() / name);
    }
    AssetMd5Mgr StoredList() const {
        AssetMd5Mgr mgr;
        mgr.LoadFromFile(StoredListPath().string());
        return mgr;
    }
    // Lines of the stored list that name `name`.
    size_t StoredLinesNaming(const std::string& name) const {
        std::error_code ec;
        if (!std::filesystem::exists(StoredListPath(), ec)) return 0;
        std::string text = testsupport::ReadFile(StoredListPath());
        size_t count = 0, at = 0;
        // Counts raw lines, since parsing would hide a repeated name. A match counts only at the
        // start of a line, so "b.ab" is not counted inside "cdnextra/b.ab".
        while ((at = text.find(name + "\t\t", at)) != std::string::npos) {
            if (at == 0 || text[at - 1] == '\n') ++count;
            at += name.size();
        }
        return count;
    }

    // Uses TryGetInstance because GetInstance would make a new loader, and the answer would then
    // never be true.
    static bool LoaderGone() { return !BackLoadModule::BackLoadMgr::TryGetInstance(); }
    bool WaitUntilGone(double seconds = 30) {
        // False means the time ran out. Events may still be queued when this returns true, so
        // tests pump a few more frames before counting them.
        return testsupport::PumpFramesUntil([] { return LoaderGone(); }, seconds);
    }
    size_t Count(GameEvent id) const {
        size_t n = 0;
        for (const Event& e : events) n += e.id == id;
        return n;
    }

    testsupport::TempDir cdn;
    // Filled by the two bus handlers in dispatch order; its address also serves as their receiver
    // identity.
    std::vector<Event> events;
};

}  // namespace backloadtest
