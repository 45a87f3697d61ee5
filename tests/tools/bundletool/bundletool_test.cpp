// bundletool build as a process: descriptions it must refuse before it writes anything, and
// output files replaced whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/bundles/AssetBundle.h"
#include "engine/bundles/ObjectTemplate.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string Tool() {
    const char* dir = std::getenv("SHELL_TEST_TOOLS_DIR");
    return dir ? std::string(dir) + "/bundletool/bundletool" : std::string("bundletool");
}

// Exit status, with standard output and error in `output`.
int Build(const testsupport::TempDir& dir, std::string* output) {
    FILE* pipe = popen((Tool() + " build " + (dir / "d.json").string() + " " + (dir / "out").string() + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    output->clear();
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) output->append(buf, n);
    return WEXITSTATUS(pclose(pipe));
}

// A template of `depth` nodes, each the only child of the one before.
std::string Chain(size_t depth) {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += std::string(i ? ", \"children\": [" : "") + "{\"name\": \"n\"";
    for (size_t i = 0; i < depth; ++i) s += i + 1 < depth ? "}]" : "}";
    return s;
}

std::string WithTemplate(const std::string& root) {
    return R"({"bundles": [{"name": "a.ab", "assets": [{"type": "template", "name": "t", "root": )" + root + "}]}]}";
}

}  // namespace

TEST(BundleToolBuildTest, RefusesWhatTheGameWouldMisreadAndWritesNothing) {
    struct Case {
        std::string description, message;
    };
    const std::vector<Case> cases = {
        // 50,000 template levels in 1.3 MB: refused, not a stack overflow.
        {WithTemplate(Chain(50000)), "the description nests deeper than 128 levels"},
        {R"({"bundles": [{"name": "a\u0000.ab"}]})", R"(bundle name "a\u0000.ab" holds a NUL character)"},
        {R"({"bundles": [{"name": "a.ab", "dependencies": ["gone.ab"]}]})",
         "bundle 'a.ab' depends on 'gone.ab', which the description does not contain"},
        {R"({"bundles": [{"name": "a.ab", "dependencies": ["a.ab"]}]})", "bundle 'a.ab' depends on itself"},
        {R"({"bundles": [{"name": "x.ab"}, {"name": "a.ab", "dependencies": ["x.ab", "b.ab"]},
                         {"name": "b.ab", "dependencies": ["c.ab"]}, {"name": "c.ab", "dependencies": ["a.ab"]}]})",
         "dependency cycle: 'a.ab' -> 'b.ab' -> 'c.ab' -> 'a.ab'"},
        {R"({"bundles": [{"name": "AssetBundle"}]})",
         "bundle 'AssetBundle' has the manifest bundle's name; the manifest would replace it"},
        {R"({"manifestBundle": "m", "bundles": [{"name": "m"}]})", "bundle 'm' has the manifest bundle's name"},
        // Not silently written in the clear.
        {R"({"bundles": [{"name": "a.ab", "encrypted": "true"}]})", "bundle 'a.ab': \"encrypted\" must be true or false"},
        // A fault in a later bundle stops the build before the first one is written.
        {R"({"bundles": [{"name": "first.ab"}, {"name": "second.ab", "dependencies": ["none.ab"]}]})",
         "bundle 'second.ab' depends on 'none.ab'"},
    };
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        testsupport::WriteFile(dir / "d.json", c.description);
        std::string output;
        EXPECT_EQ(Build(dir, &output), 1) << c.message;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(dir / "out")) << c.message;
    }

    // The bound leaves room for deep templates; a shared dependency is no cycle.
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "d.json", WithTemplate(Chain(60)));
    std::string output;
    ASSERT_EQ(Build(dir, &output), 0) << output;
    auto bundle = engine::AssetBundle::LoadFromFile((dir / "out/a.ab").string());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadAsset<engine::ObjectTemplate>("t")->nodes().size(), 60u);
    bundle->Unload(true);
    testsupport::WriteFile(dir / "d.json", R"({"bundles": [{"name": "a.ab", "dependencies": ["b.ab", "c.ab"]},
        {"name": "b.ab", "dependencies": ["c.ab"]}, {"name": "c.ab"}, {"name": "m"}]})");
    EXPECT_EQ(Build(dir, &output), 0) << output;
}

TEST(BundleToolBuildTest, ReplacesEachFileWholeUnderAReaderThatHasItOpen) {
    testsupport::TempDir dir;
    auto describe = [&](const std::string& text) {
        testsupport::WriteFile(dir / "d.json", R"({"bundles": [{"name": "ui/main.ab", "assets": [
            {"type": "text", "name": "t", "text": ")" + text + R"("}]}]})");
    };
    std::string output;
    describe("old");
    ASSERT_EQ(Build(dir, &output), 0) << output;
    const std::string before = testsupport::ReadFile(dir / "out/ui/main.ab");
    // A CDN serving the folder has the old file open while the build runs again.
    std::ifstream served(dir / "out/ui/main.ab", std::ios::binary);
    describe("new and longer");
    ASSERT_EQ(Build(dir, &output), 0) << output;
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(served), {}), before);
    EXPECT_NE(testsupport::ReadFile(dir / "out/ui/main.ab"), before);
    EXPECT_FALSE(fs::exists(dir / "out/ui/main.ab.tmp"));
}
