// Saves killed at random instants: a child process saves a file again and again, reporting each
// version it has saved, and is killed with SIGKILL somewhere inside a save. Over a few hundred
// kills in one folder (a crash loop), the folder must hold the file of the last reported version
// or of the one being saved, whole, and at most its one temporary beside it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "engine/core/Engine.h"
#include "engine/core/SettingsStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKills = 150;

struct Writer {
    std::string fileName;
    // Runs in the child: prepares the folder's writer (once), then saves one version.
    std::function<void(const fs::path& dir)> start;
    std::function<void(const fs::path& dir, uint32_t version)> save;
    // The version of a file that is exactly what `save` writes for it, or none.
    std::function<std::optional<uint32_t>(const std::string& bytes)> versionOf;
};

// The MD5 list of a version, with lines written out here, independently of the list's writer.
constexpr int kListEntries = 2000;

std::string Md5Of(uint32_t version, int i) {
    char md5[33];
    std::snprintf(md5, sizeof md5, "%08x%08x%08x%08x", version, static_cast<unsigned>(i), version ^ 0x5a5a5a5au,
                  version * 31u + static_cast<unsigned>(i));
    return md5;
}

std::string ListText(uint32_t version) {
    std::string text;
    for (int i = 0; i < kListEntries; ++i) {
        if (i) text += "\r\n";
        text += "bundles/file" + std::to_string(i) + ".ab\t\t" + Md5Of(version, i) + "\t\t" + std::to_string(i % 3) +
                "\t\t" + std::to_string(i);
    }
    return text;
}

Writer Md5ListWriter() {
    return {"Md5Config.txt", [](const fs::path&) {},
            [](const fs::path& dir, uint32_t version) {
                AssetMd5Mgr list;
                for (int i = 0; i < kListEntries; ++i) {
                    auto cfg = std::make_shared<AssetMd5Cfg>();
                    cfg->mAssetName = "bundles/file" + std::to_string(i) + ".ab";
                    cfg->mMd5 = Md5Of(version, i);
                    cfg->mState = i % 3;
                    cfg->length = i;
                    list.mAssetDict.Set(cfg->mAssetName, cfg);
                }
                list.SaveFile((dir / "Md5Config.txt").string());
            },
            [](const std::string& bytes) -> std::optional<uint32_t> {
                const size_t at = bytes.find("\t\t");
                if (at == std::string::npos || bytes.size() < at + 10) return std::nullopt;
                const std::string hex = bytes.substr(at + 2, 8);
                if (hex.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
                const uint32_t version = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
                if (bytes != ListText(version)) return std::nullopt;
                return version;
            }};
}

std::string Payload(uint32_t version) {
    std::string text(64 * 1024, 'x');
    for (size_t i = 0; i < text.size(); i += 8) text[i] = static_cast<char>('a' + (version + i / 8) % 26);
    return text;
}

Writer SettingsStoreWriter() {
    return {"prefs.json",
            [](const fs::path& dir) {
                engine::LaunchOptions options;
                options.dataPath = dir.string();
                options.writablePath = dir.string();
                engine::Engine::Initialize(options);
            },
            [](const fs::path&, uint32_t version) {
                engine::SettingsStore::SetInt("version", static_cast<int>(version));
                engine::SettingsStore::SetString("payload", Payload(version));
                engine::SettingsStore::SetString("PhoneQuality", "1");
                if (!engine::SettingsStore::Save()) _exit(4);
            },
            [](const std::string& bytes) -> std::optional<uint32_t> {
                const auto doc = nlohmann::json::parse(bytes, nullptr, false);
                try {
                    const auto& entries = doc.at("entries");
                    const auto version = entries.at("version").at("value").get<uint32_t>();
                    if (entries.size() != 3 || entries.at("payload").at("value") != Payload(version) ||
                        entries.at("PhoneQuality").at("value") != "1")
                        return std::nullopt;
                    return version;
                } catch (const nlohmann::json::exception&) {
                    return std::nullopt;
                }
            }};
}

// Saves versions base, base + 1, ... for ever, writing each version to `report` once saved.
[[noreturn]] void RunChild(const Writer& writer, const fs::path& dir, uint32_t base, int report) {
    try {
        writer.start(dir);
        const char started = 's';
        if (write(report, &started, 1) != 1) _exit(3);
        for (uint32_t v = base;; ++v) {
            writer.save(dir, v);
            if (write(report, &v, sizeof v) != sizeof v) _exit(3);
        }
    } catch (...) {
        _exit(5);
    }
}

// Everything the pipe holds until the child's end closes it.
std::string ReadAll(int fd) {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    return out;
}

void KillLoop(const Writer& writer) {
    testsupport::TempDir dir;
    const std::string target = writer.fileName, temporary = writer.fileName + ".tmp";
    std::mt19937 random(12345);
    std::optional<uint32_t> onDisk;  // version the file holds after the last kill
    double saveMicros = 2000;        // running mean of one save, to spread the kills over it
    int killsInsideASave = 0, killsThatLeftATemporary = 0, roundsThatSaved = 0;

    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const uint32_t base = static_cast<uint32_t>(round) * 1000000u + 1;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunChild(writer, dir.path(), base, fds[1]);
        }
        close(fds[1]);
        char started = 0;
        ASSERT_EQ(read(fds[0], &started, 1), 1) << "the child did not start";
        const auto since = std::chrono::steady_clock::now();
        std::uniform_real_distribution<double> delay(0, 2 * saveMicros);
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(delay(random))));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;
        const auto lived = std::chrono::steady_clock::now() - since;

        const std::string reports = ReadAll(fds[0]);
        close(fds[0]);
        const size_t saved = reports.size() / sizeof(uint32_t);
        if (saved > 0)
            saveMicros = 0.8 * saveMicros + 0.2 * std::chrono::duration<double, std::micro>(lived).count() / saved;
        else
            saveMicros = std::min(saveMicros * 1.5, 200000.0);  // no save got through: wait longer next time

        // The last save reported, or the one under way when the kill came.
        const std::optional<uint32_t> before = saved ? std::optional(base + static_cast<uint32_t>(saved) - 1) : onDisk;
        const uint32_t underWay = base + static_cast<uint32_t>(saved);

        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
        for (const auto& name : names)
            ASSERT_TRUE(name == target || name == temporary) << "round " << round << ": stray file " << name;
        const bool leftTemporary = fs::exists(dir / temporary);
        killsThatLeftATemporary += leftTemporary;

        std::optional<uint32_t> now;
        if (fs::exists(dir / target)) {
            now = writer.versionOf(testsupport::ReadFile(dir / target));
            ASSERT_TRUE(now) << "round " << round << ": " << target << " is not a whole saved file";
        }
        ASSERT_TRUE(now == before || now == underWay)
            << "round " << round << ": holds " << (now ? std::to_string(*now) : "nothing") << ", expected "
            << (before ? std::to_string(*before) : "nothing") << " or " << underWay;
        killsInsideASave += leftTemporary || now == underWay;
        roundsThatSaved += saved > 0;
        onDisk = now;
    }
    // The kills did land inside saves and between them: temporaries were left and then reused,
    // never added to, and new versions did replace old ones.
    EXPECT_GT(killsInsideASave, kKills / 10);
    EXPECT_GT(killsThatLeftATemporary, 0);
    EXPECT_GT(roundsThatSaved, kKills / 10);
}

}  // namespace

TEST(CrashSaveTest, Md5ListSurvivesKillsDuringSaves) { KillLoop(Md5ListWriter()); }

TEST(CrashSaveTest, SettingsStoreSurvivesKillsDuringSaves) { KillLoop(SettingsStoreWriter()); }
