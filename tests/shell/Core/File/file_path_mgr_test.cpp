/*
 * Turns short file names into full paths through one process-wide manager and checks which
 * candidate wins. Root folders and search folders are pushed first, and a lookup then joins root,
 * search folder and name, taking the newest entries first and the root alone last. Both lists live
 * in the singleton, so the fixture destroys it around each test and fetches a new one. Real files
 * in a temporary folder decide whether a candidate counts as found.
 */
#include <gtest/gtest.h>

#include "Core/File/FilePathMgr.h"
#include "engine/core/Exceptions.h"
#include "support/TempDir.h"

using testsupport::WriteFile;

namespace {

class FilePathMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Destroying before fetching drops roots and search folders pushed by an earlier test;
        // otherwise the checks on empty lists would depend on test order.
        FilePathMgr::DoDestroyInstance();
        mgr = FilePathMgr::GetInstance();
    }
    void TearDown() override { FilePathMgr::DoDestroyInstance(); }

    // The trailing '/' lets expected results be built by plain joining, as in Root("R") + "c.txt".
    std::string Root(const std::string& name) const { return (dir / name).string() + "/"; }

    testsupport::TempDir dir;
    FilePathMgr* mgr = nullptr;
};

}  // namespace

TEST_F(FilePathMgrTest, ResolvesNewestSearchPathFirstThenRootAlone) {
    const std::string r = Root("R");
    mgr->PushRootPath(r);
    // Push order decides the result: funcdll is newest, then Configs, then Lua. So a.txt, present
    // in Lua and funcdll, comes from funcdll, and b.txt from Configs.
    for (const char* search : {"Lua", "Configs", "funcdll"}) mgr->PushSearchPathes(search);
    WriteFile(r + "Lua/a.txt", "lua");
    WriteFile(r + "funcdll/a.txt", "dll");
    WriteFile(r + "Configs/b.txt", "cfg");
    WriteFile(r + "Lua/b.txt", "lua");
    WriteFile(r + "c.txt", "root");
    WriteFile(r + "Lua/sub/d.txt", "nested");

    struct Case {
        const char* name;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"a.txt", r + "funcdll/a.txt"},
        {"b.txt", r + "Configs/b.txt"},
        {"c.txt", r + "c.txt"},  // after every search path failed
        {"sub/d.txt", r + "Lua/sub/d.txt"},
        {"missing.txt", std::nullopt},
        {"Lua", std::nullopt},  // a folder is not a file
        {"../R/c.txt", r + "../R/c.txt"},  // used as given; only root + name exists
        {"../R/c.txt/", std::nullopt},
        {"Lua\\b.txt", std::nullopt},  // backslashes in the name are not unified
    };
    for (const auto& c : cases) EXPECT_EQ(mgr->GetFullPathName(c.name), c.found) << c.name;
    // The length 10 keeps the NUL inside the name: five characters, the NUL, then ".png". Without
    // it the string would end at "c.txt" and match a real file.
    EXPECT_EQ(mgr->GetFullPathName(std::string("c.txt\0.png", 10)), std::nullopt);  // not R/c.txt

    // The name is the caller's: ".." may lead out of a root when the file is there.
    WriteFile((dir / "outside.txt").string(), "x");
    EXPECT_EQ(mgr->GetFullPathName("../outside.txt"), r + "../outside.txt");
}

TEST_F(FilePathMgrTest, RootedNamesAndEmptyListsAndAbsoluteSearchPaths) {
    // A name that starts with '/' comes back unchanged even though no such file exists.
    EXPECT_EQ(mgr->GetFullPathName("/no/such/file.txt"), "/no/such/file.txt");
    WriteFile(Root("R") + "x.txt", "x");
    EXPECT_EQ(mgr->GetFullPathName("x.txt"), std::nullopt);  // nothing registered yet

    const std::string abs = Root("abs");
    WriteFile(abs + "x.txt", "abs");
    mgr->PushRootPath(Root("R"));
    mgr->PushSearchPathes(abs);  // an absolute search path is tried on its own
    EXPECT_EQ(mgr->GetFullPathName("x.txt"), abs + "x.txt");
}

TEST_F(FilePathMgrTest, NewestRootWinsAndPushingAgainMovesIt) {
    const std::string first = Root("first"), second = Root("second");
    WriteFile(first + "f.txt", "1");
    WriteFile(second + "f.txt", "2");
    mgr->PushRootPath(first);
    mgr->PushRootPath(second);
    EXPECT_EQ(mgr->GetFullPathName("f.txt"), second + "f.txt");
    // The list goes from {first, second} to {second, first}: the missing '/' is added before
    // comparing, and the last element is searched first.
    mgr->PushRootPath(first.substr(0, first.size() - 1));  // same folder without the '/'
    EXPECT_EQ(mgr->RootUniquePaths(), (std::vector<std::string>{second, first}));
    EXPECT_EQ(mgr->GetFullPathName("f.txt"), first + "f.txt");
}

TEST_F(FilePathMgrTest, PushUnifiesAndKeepsOneEntry) {
    mgr->PushSearchPathes("data\\x");
    mgr->PushSearchPathes("Lua");
    mgr->PushSearchPathes("Lua");
    mgr->PushSearchPathes("data/x/");
    // Four pushes leave two entries, since "data\x" and "data/x/" unify to the same text and the
    // repeated push moves it to the end.
    EXPECT_EQ(mgr->SearchUniquePaths(), (std::vector<std::string>{"Lua/", "data/x/"}));
    mgr->PushSearchPathes("lua");  // case matters
    EXPECT_EQ(mgr->SearchUniquePaths().size(), 3u);
}

TEST_F(FilePathMgrTest, EmptyTextsAreArgumentNullErrors) {
    try {
        mgr->PushRootPath("");
        FAIL();
    } catch (const engine::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "path");
    }
    EXPECT_THROW(mgr->PushSearchPathes(""), engine::ArgumentNullException);
    try {
        mgr->GetFullPathName("");
        FAIL();
    } catch (const engine::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "fileName");
    }
}
