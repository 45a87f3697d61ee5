// The transfers' URL joining and file writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/HotUpdate/HotUpdateMgr.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using UpdateTask = HotUpdateMgr::UpdateTask;

struct JoinCase {
    const char* base;
    const char* name;
    const char* url;
};

TEST(HotUpdateTransfersTest, JoinsTheCdnBaseAndAFileNameWithOneSeparator) {
    const JoinCase cases[] = {
        {"http://127.0.0.1:8080/android/101", "Header.bin", "http://127.0.0.1:8080/android/101/Header.bin"},
        {"http://127.0.0.1:8080/android/101/", "Header.bin", "http://127.0.0.1:8080/android/101/Header.bin"},
        {"http://127.0.0.1:8080/android/101\\", "ui/main.ab", "http://127.0.0.1:8080/android/101\\ui/main.ab"},
        {"", "Md5Config.txt", "./Md5Config.txt"},
        {"http://h/x", "a b%20.ab", "http://h/x/a b%20.ab"},  // no escaping
    };
    for (const auto& c : cases) EXPECT_EQ(HotUpdateMgr::JoinUrl(c.base, c.name), c.url) << c.base;
}

TEST(HotUpdateTransfersTest, SaveFileWritesUtf8WithAByteOrderMarkAndNothingForNoText) {
    testsupport::TempDir dir;
    const fs::path file = dir / "sub" / "Md5Config.txt";
    HotUpdateMgr::SaveFile(std::nullopt, file.string());
    HotUpdateMgr::SaveFile(std::string(), file.string());
    EXPECT_FALSE(fs::exists(file));
    HotUpdateMgr::SaveFile(std::string("a.ab\t\tx\t\t0\t\t1"), file.string());
    EXPECT_EQ(testsupport::ReadFile(file), "\xEF\xBB\xBF" "a.ab\t\tx\t\t0\t\t1");
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST(HotUpdateTransfersTest, HandleFilesTaskStoresOnlyForTheStepsThatStoreAndThenCompletes) {
    testsupport::TempDir dir;
    const fs::path file = dir / "deep" / "er" / "b.ab";
    std::vector<UpdateTask> completed;
    auto done = [&](UpdateTask step) { completed.push_back(step); };

    // The fetched header and lists are parsed from memory, never written by this operation.
    HotUpdateMgr::HandleFilesTask({'x'}, file.string(), UpdateTask::CheckRemoteBundleConfig, done);
    EXPECT_FALSE(fs::exists(file));
    // A download into a sub-folder that does not exist yet creates it; a shorter file replaces
    // a longer one whole.
    HotUpdateMgr::HandleFilesTask(std::vector<uint8_t>(100, 'L'), file.string(), UpdateTask::UpdateBundle, done);
    HotUpdateMgr::HandleFilesTask({'s', 'h'}, file.string(), UpdateTask::UpdateCdnBundle, done);
    EXPECT_EQ(testsupport::ReadFile(file), "sh");
    EXPECT_EQ(completed, (std::vector<UpdateTask>{UpdateTask::CheckRemoteBundleConfig, UpdateTask::UpdateBundle,
                                                  UpdateTask::UpdateCdnBundle}));
}

TEST(HotUpdateTransfersTest, AWriteThatFailsKeepsThePreviousFileAndCallsNoCompletion) {
    testsupport::TempDir dir;
    const fs::path file = dir / "c.ab";
    testsupport::WriteFile(file, "previous");
    fs::create_directories(dir / "c.ab.tmp" / "in-the-way");
    bool completed = false;
    EXPECT_ANY_THROW(HotUpdateMgr::HandleFilesTask({'n', 'e', 'w'}, file.string(), UpdateTask::ExtractLocalBundle,
                                                   [&](UpdateTask) { completed = true; }));
    EXPECT_EQ(testsupport::ReadFile(file), "previous");
    EXPECT_FALSE(completed);
}

}  // namespace
