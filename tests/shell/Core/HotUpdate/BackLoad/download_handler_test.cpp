// DownloadHandler on its own: the URL rule, and unlimited immediate retries of requests that
// fail at once (a refused connection, a URL the client cannot even start) without nesting
// calls or spinning a core.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Core/HotUpdate/BackLoad/DownloadHandler.h"
#include "support/EngineTest.h"
#include "support/LoopbackHttpServer.h"

using BackLoadModule::DownloadHandler;
using BackLoadModule::EFileType;

namespace {

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class DownloadHandlerTest : public testsupport::EngineTest {};

TEST_F(DownloadHandlerTest, UrlWithoutHttpGetsHttpsInFront) {
    const std::string port = std::to_string(testsupport::UnusedLoopbackPort());
    const struct {
        std::string given, expected;
    } cases[] = {
        {"127.0.0.1:" + port + "/a.ab", "https://127.0.0.1:" + port + "/a.ab"},
        {"http://127.0.0.1:" + port + "/a.ab", "http://127.0.0.1:" + port + "/a.ab"},
        {"https://127.0.0.1:" + port + "/a.ab", "https://127.0.0.1:" + port + "/a.ab"},
    };
    for (const auto& c : cases) {
        DownloadHandler handler(c.given, "dest", EFileType::AssetBundle, 0, nullptr);
        EXPECT_EQ(handler.RemoteUrl(), c.expected);
        handler.Dispose();
    }
}

// The loader's pattern: every failure starts the same download again from the completion.
// Over a few seconds the retries must keep going (unlimited) while the whole process stays
// well below half a core, and no completion may run inside the call that started it.
TEST_F(DownloadHandlerTest, RetriesOfInstantFailuresNeitherNestNorSpin) {
    const struct {
        const char* what;
        std::string url;
    } cases[] = {
        {"refused connection", "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/x.ab"},
        {"request that cannot start", "http://[not-an-address/x.ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        struct Shared {
            std::mutex mutex;
            DownloadHandler* handler = nullptr;
            std::atomic<int> completions{0}, depth{0}, maxDepth{0};
            std::string lastError;
        };
        auto shared = std::make_shared<Shared>();
        const auto caller = std::this_thread::get_id();
        std::atomic<bool> ranOnCaller{false};

        const double cpuBefore = ProcessCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        auto handler = std::make_unique<DownloadHandler>(
            c.url, "dest", EFileType::AssetBundle, 0,
            [shared, caller, &ranOnCaller](const DownloadHandler::Result& r, const std::string& dest, EFileType type,
                                           std::shared_ptr<engine::MemoryStream> stream) {
                if (std::this_thread::get_id() == caller) ranOnCaller = true;
                const int d = ++shared->depth;
                int seen = shared->maxDepth.load();
                while (d > seen && !shared->maxDepth.compare_exchange_weak(seen, d)) {
                }
                EXPECT_TRUE(r.isHttpError());
                EXPECT_EQ(dest, "dest");
                EXPECT_EQ(type, EFileType::AssetBundle);
                EXPECT_EQ(stream, nullptr);
                ++shared->completions;
                {
                    std::lock_guard lock(shared->mutex);
                    shared->lastError = r.error;
                    if (shared->handler) shared->handler->StartDownLoad();
                }
                --shared->depth;
            });
        {
            std::lock_guard lock(shared->mutex);
            shared->handler = handler.get();
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        {
            std::lock_guard lock(shared->mutex);
            handler->Dispose();
            shared->handler = nullptr;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const double cpu = ProcessCpuSeconds() - cpuBefore;

        EXPECT_FALSE(ranOnCaller);
        EXPECT_EQ(shared->maxDepth.load(), 1);
        EXPECT_GE(shared->completions.load(), 10);  // retried again and again
        EXPECT_LT(cpu, 0.5 * wall) << shared->completions.load() << " attempts";
        std::lock_guard lock(shared->mutex);
        EXPECT_FALSE(shared->lastError.empty());
    }
}

}  // namespace
