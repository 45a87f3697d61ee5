// Many small downloads, as the hot update makes them from the CDN:
//   bench_http_small_files [--client web|http] [--parallel N] [--ca PEM-FILE] [--rounds R]
//                          URL-PREFIX COUNT SIZE
// fetches URL-PREFIX000 .. URL-PREFIX(COUNT-1) (three digits), R times over (default once), N at
// a time, checks that each body has SIZE bytes, and prints one line: files=C bytes=B seconds=S.
//
// --client web (default): the engine's web request with a buffering download handler and, for
//   https, the shell's certificate handler (VerifyCertificate), completing on the main thread;
//   a frame is stepped as soon as a completion waits for one.
// --client http: the class library's client with its completion on the network thread, the
//   next request sent from there (the client's own cost, without the frame loop).
// --ca: installs that certificate list first, as the start-up sequence installs the packaged one.
//
// bench/http_small_files.sh runs it beside the curl command line (keep-alive, --parallel) in
// interleaved rounds against nginx on loopback.
#include <sys/prctl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/HotUpdate/VerifyCertificate.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThread.h"
#include "engine/net/HttpCertificates.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"
#include "support/BenchEngine.h"

namespace {

struct Options {
    std::string client = "web";
    int parallel = 1;
    std::string ca;
    std::string prefix;
    int count = 0;
    int rounds = 1;
    size_t size = 0;
    int total() const { return count * rounds; }
};

// Tells the first few failures only.
void Report(const std::string& url, const std::string& error, size_t bytes) {
    static int told = 0;
    if (++told <= 3) std::fprintf(stderr, "%s: %s (%zu bytes)\n", url.c_str(), error.c_str(), bytes);
}

std::string UrlOf(const Options& o, int i) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d", i % o.count);
    return o.prefix + name;
}

// Web requests, N in flight, completions taken on the main thread between frames.
bool RunWeb(const Options& o, uint64_t& bytes) {
    const bool https = o.prefix.starts_with("https:");
    std::vector<std::shared_ptr<engine::WebRequest>> slots(static_cast<size_t>(o.parallel));
    std::vector<std::shared_ptr<engine::WebRequestAsyncOperation>> ops(slots.size());
    int next = 0, done = 0;
    bool ok = true;
    auto start = [&](size_t slot) {
        auto req = engine::WebRequest::Create(UrlOf(o, next++), "GET");
        req->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
        if (https) req->SetCertificateHandler(std::make_shared<VerifyCertificate>());
        req->SetTimeout(100);
        ops[slot] = req->SendWebRequest();
        slots[slot] = std::move(req);
    };
    for (size_t s = 0; s < slots.size() && next < o.total(); ++s) start(s);
    while (done < o.total()) {
        // A frame as soon as a completion is in: the loop stands for a game that steps often,
        // without taking a core from the network thread while it waits.
        while (engine::MainThread::PendingCount() == 0) std::this_thread::sleep_for(std::chrono::microseconds(10));
        engine::Engine::Step(1.0f / 60);
        for (size_t s = 0; s < slots.size(); ++s) {
            if (!slots[s] || !ops[s]->isDone()) continue;
            const auto& data = slots[s]->downloadHandler()->data();
            if (slots[s]->result() != engine::WebRequestResult::Success || data.size() != o.size) {
                Report(slots[s]->url(), slots[s]->error(), data.size());
                ok = false;
            }
            bytes += data.size();
            ++done;
            slots[s].reset();
            if (next < o.total()) start(s);
        }
    }
    return ok;
}

// The class library's client, completions on the network thread sending the next request.
bool RunHttp(const Options& o, uint64_t& bytes) {
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<int> next{0};
    int done = 0;
    bool ok = true;
    std::function<void()> send = [&] {
        const int i = next.fetch_add(1);
        if (i >= o.total()) return;
        auto req = engine::HttpRequest::Create(UrlOf(o, i));
        req->Send(
            [&, url = req->url()](engine::HttpResult r) {
                send();
                // Last: once done is counted and told, main may return and take all this away.
                std::lock_guard lock(mutex);
                if (r.failed() || r.response.statusCode != 200 || r.response.body.size() != o.size) {
                    Report(url, r.failureMessage, r.response.body.size());
                    ok = false;
                }
                bytes += r.response.body.size();
                if (++done == o.total()) finished.notify_one();
            },
            engine::HttpCompletionThread::NetworkThread);
    };
    engine::HttpClient::SetDefaultConnectionLimit(64);
    for (int s = 0; s < o.parallel; ++s) send();
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done >= o.total(); });
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The frame loop's short waits should be as short as asked (the default slack is 50 us).
    prctl(PR_SET_TIMERSLACK, 1UL);
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--client" && i + 1 < argc) o.client = argv[++i];
        else if (a == "--parallel" && i + 1 < argc) o.parallel = std::max(1, std::atoi(argv[++i]));
        else if (a == "--ca" && i + 1 < argc) o.ca = argv[++i];
        else if (a == "--rounds" && i + 1 < argc) o.rounds = std::max(1, std::atoi(argv[++i]));
        else positional.push_back(a);
    }
    if (positional.size() != 3 || (o.client != "web" && o.client != "http")) {
        std::fprintf(stderr, "usage: %s [--client web|http] [--parallel N] [--ca PEM] [--rounds R] URL-PREFIX COUNT SIZE\n", argv[0]);
        return 2;
    }
    o.prefix = positional[0];
    o.count = std::atoi(positional[1].c_str());
    o.size = static_cast<size_t>(std::atoll(positional[2].c_str()));

    BenchEngine scope;
    if (!o.ca.empty()) {
        std::ifstream in(o.ca);
        std::stringstream pem;
        pem << in.rdbuf();
        engine::HttpCertificates::InstallTrustedCertificates(engine::X509Certificate::ParsePem(pem.str()));
    }

    uint64_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = o.client == "web" ? RunWeb(o, bytes) : RunHttp(o, bytes);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("files=%d bytes=%llu seconds=%.4f\n", o.total(), static_cast<unsigned long long>(bytes), seconds);
    return ok ? 0 : 1;
}
