// The hot update's reliability harness: runs the start-up update (hot_update_child) against
// nginx serving sets made with the build's tools, kills it with SIGKILL at random instants, and
// checks what it left on disk; then runs it again to completion and checks that the installed
// files, both stored lists and the header equal the published set exactly.
//
//   hot_update_reliability [--points N] [--seed S] [--verbose]
//
// Scenarios, taken in turn: a first start (empty writable folder, resources 101 published), a
// second start (after one complete run: stage 2 goes to the background loader), and an update of
// a fully installed 101 to a published 102 (changed, dropped and new files in both lists, the
// staged list handled by the start-up update itself). Kill instants, drawn at random within what
// a clean run of the scenario takes: a frame count, a file-system change (a write, fsync,
// rename, unlink, truncation or new folder; a write to a temporary is cut at a random byte
// offset), or a moment of real time (in the middle of a download, as nginx sends at a limited
// rate).
//
// After a kill: every file a stored list names is missing or holds exactly its listed MD5; every
// other file is a whole version of a published or packaged file (or a temporary); a stored
// header loads. After completion: nothing missing, stale or left over.
//
// Prints one line per inconsistency and a summary; exit status 0 when there is none.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/Config/DeploymentSettings.h"
#include "Core/HotUpdate/AppHeader.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "Core/Util/RSAUtils.h"
#include "engine/core/Console.h"
#include "support/CdnPublisher.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"
#include "support/UpdateInfoService.h"
#include "tools/localcdn/LocalCdnProcess.h"

namespace fs = std::filesystem;
using testsupport::PublishedBundle;
using testsupport::PublishedSet;

namespace {

// What one line of an MD5 list says about a file. The defaulted comparison covers all three
// fields, so comparing two lists also catches a wrong stage or length under a correct MD5.
struct Entry {
    std::string md5;
    int stage = 0;
    int64_t length = 0;
    bool operator==(const Entry&) const = default;
};
using Entries = std::map<std::string, Entry>;

// Copies a list into a map sorted by name, so that two lists compare equal whatever the order of
// their entries.
Entries ReadList(const fs::path& file) {
    AssetMd5Mgr list;
    list.LoadFromFile(file.string());
    Entries out;
    for (const auto& [name, cfg] : list.mAssetDict) out[name] = {cfg->mMd5, cfg->mState, cfg->length};
    return out;
}

std::string Md5Of(const fs::path& file) {
    const std::string bytes = testsupport::ReadFile(file);
    return Util::RSAUtils::GetMd5(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values, hence the step through unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Deterministic content of a given size.
std::string Content(const std::string& name, int version, size_t size) {
    // Name and version alone fix the seed, so a file that keeps its version has the same bytes,
    // and the same MD5, in every set published by this process, while a new version gives other
    // bytes.
    std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(name) + static_cast<size_t>(version)));
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

// Builds the set of one resource version from the table below. Comparing versions 101 and 102 of
// it gives unchanged, changed, dropped and new files.
PublishedSet MakeSet(int resVersion, const std::string& resUrl) {
    PublishedSet set;
    set.resVersion = resVersion;
    set.resUrl = resUrl;
    struct File {
        const char* name;
        size_t size;
        int stage;
        int since, until, changedIn;  // published in [since, until]; content changes in changedIn
    };
    // For example, maps/world.ab exists only in 101 and must be gone after the update,
    // texts/notes.ab first appears in 102, and common/shared.ab never changes.
    static const File files[] = {
        {"ui/main.ab", 96 * 1024, 0, 100, 102, 101},    {"ui/lobby.ab", 48 * 1024, 0, 100, 102, 102},
        {"common/shared.ab", 64 * 1024, 0, 100, 102, 0}, {"texts/story.ab", 8 * 1024, 0, 100, 100, 0},
        {"texts/news.ab", 12 * 1024, 0, 101, 102, 102},  {"texts/notes.ab", 20 * 1024, 0, 102, 102, 0},
        {"maps/world.ab", 128 * 1024, 0, 101, 101, 0},   {"cdnextra/music.ab", 80 * 1024, 1, 101, 102, 102},
        {"cdnextra/sfx.ab", 16 * 1024, 1, 101, 101, 0},  {"cdnextra/ambience.ab", 24 * 1024, 1, 102, 102, 0},
        {"cdnextraone/voice.ab", 72 * 1024, 2, 101, 102, 0}, {"cdnextraone/movie.ab", 112 * 1024, 2, 101, 102, 102},
    };
    for (const File& f : files) {
        if (resVersion < f.since || resVersion > f.until) continue;
        // The version that last changed the content: ui/lobby.ab (since 100, changed in 102) gets
        // 100 in sets 100 and 101, and 102 in set 102. A changedIn of 0 means the content stays
        // that of `since`.
        const int version = f.changedIn != 0 && resVersion >= f.changedIn ? f.changedIn : f.since;
        set.bundles.push_back({f.name, Content(f.name, version, f.size), f.stage});
    }
    // Sets 101 and 102 carry the same text, so the game logic differs only between the packaged
    // set and the published ones.
    set.gameLogic = "game logic of resources " + std::to_string(resVersion >= 101 ? 101 : 100);
    return set;
}

// What one child run gave. Frames, ops and stage come from the child's final "done" line and keep
// their defaults when it prints none, so a killed run has stage -1.
struct ChildResult {
    int status = -1;
    std::string output;
    int64_t frames = 0;
    uint64_t ops = 0;
    int stage = -1;
    double ms = 0;
};

// When to kill a run. The unit of `at` follows the kind: a frame number or change number counted
// from 1, or milliseconds after launch. `seed` matters only for Operation, and a default Kill lets
// the child run to its end.
struct Kill {
    enum Kind { None, Frame, Operation, Time } kind = None;
    uint64_t at = 0;
    uint64_t seed = 0;
};

const char* KindName(Kill::Kind kind) {
    switch (kind) {
        case Kill::Frame: return "frame";
        case Kill::Operation: return "fs-op";
        case Kill::Time: return "time-ms";
        default: return "none";
    }
}

// Owns the servers, the published sets and the working folders, and runs the points one after
// another. The constructor prepares templates and clean figures that each Point() then relies on;
// problems are collected rather than thrown, so one bad point does not stop the rest.
class Harness {
public:
    Harness(uint64_t seed, bool verbose) : mRng(seed), mVerbose(verbose), mPublisher(mWork / "publisher") {
        DeploymentSettings::LoadFromText(mPublisher.deploymentText());
        mPackaged = mWork / "data" / "Packaged";
        fs::create_directories(mPackaged);
        fs::copy_file(mPublisher.deploymentFile(), mPackaged / "deployment.json");
        // Set 100 is what the app ships with, so it goes into the packaged folder; 101 and 102 go
        // below the web root, where nginx can serve them.
        mPublisher.Publish(MakeSet(100, mService.url()), mPackaged / "AssetBundle");
        for (int v : {101, 102}) mPublisher.Publish(MakeSet(v, mService.url()), Published(v));
        mNginx = std::make_unique<testsupport::NginxServer>(
            (mWork / "www").string(), testsupport::NginxServer::Options{{}, {}, 6 * 1024 * 1024});
        // The server has to be up before the first Target() call, which asks it for a URL.
        mNginx->Start();
        for (int v : {100, 101, 102}) AddKnown(v == 100 ? mPackaged / "AssetBundle" : Published(v));

        // Templates: one complete run of 101 (stage 1 stored), and 101 fully installed.
        Target(101);
        mTemplates[1] = mWork / "template-1";
        // The folder starts empty, so this is a first start and must end at stage 1. The result is
        // the starting state of scenario 1.
        Require(RunChild(mTemplates[1], {}), 1, "the first template");
        mTemplates[2] = mWork / "template-2";
        // The second template continues from a copy of the first: another run takes it to stage 2,
        // while the first stays at stage 1 for its own scenario.
        fs::copy(mTemplates[1], mTemplates[2], fs::copy_options::recursive);
        Require(RunChild(mTemplates[2], {}), 2, "the second template");
        // The clean figures of each scenario bound its kill instants.
        for (int s = 0; s < 3; ++s) {
            const fs::path folder = Fresh(s);
            mClean[s] = RunChild(folder, {});
            // A first start ends at stage 1 because stage 2 needs another start; the other two
            // scenarios reach 2 in a single run.
            Require(mClean[s], s == 0 ? 1 : 2, "a clean run");
        }
    }

    // One point: a kill in scenario `s`, the checks, completion, the final checks.
    void Point(int index, int s) {
        const fs::path folder = Fresh(s);
        Kill kill;
        const ChildResult& clean = mClean[s];
        // Kind, instant and seed all come from the one generator, and the braces fix the order in
        // which `at` and `seed` are drawn.
        switch (mRng() % 3) {
            // The range goes one past the clean figure: with 120 clean frames the kill falls on
            // frame 1 to 121, so a run may also finish before its kill comes.
            case 0: kill = {Kill::Frame, 1 + mRng() % static_cast<uint64_t>(clean.frames + 1)}; break;
            case 1: kill = {Kill::Operation, 1 + mRng() % (clean.ops + 1), mRng()}; break;
            // Twenty per cent more than the clean time allows for slower runs: 500 ms gives 0 to
            // 600 ms.
            default: kill = {Kill::Time, mRng() % static_cast<uint64_t>(clean.ms * 1.2 + 1)}; break;
        }
        std::ostringstream label;
        label << "point " << index << " (" << ScenarioName(s) << ", kill at " << KindName(kill.kind) << " " << kill.at
              << ")";
        const ChildResult killed = RunChild(folder, kill);
        // Taken before both groups of checks, so the verdict printed below covers the state after
        // the kill and the state after completion.
        const size_t before = mProblems.size();
        // Has to come before the completion runs, which change the same folder and would hide what
        // the kill left.
        CheckAfterKill(folder / "writable" / "AssetBundle", label.str());
        // Completion: as many starts as the stages need.
        ChildResult last;
        // From an empty folder two undisturbed starts are enough, one for each stage; the limit of
        // four keeps an update that makes no progress from looping forever.
        for (int run = 0; run < 4; ++run) {
            last = RunChild(folder, {});
            if (last.status != 0) break;
            if (last.stage >= 2) break;
        }
        // The final checks run only on a finished update, so a failed one gives a single report
        // instead of one for each file not yet fetched.
        if (last.status != 0 || last.stage < 2)
            Problem(label.str() + ": the update did not complete (status " + std::to_string(last.status) + ", stage " +
                    std::to_string(last.stage) + "): " + Tail(last.output));
        else
            CheckComplete(folder / "writable" / "AssetBundle", s == 2 ? 102 : 101, label.str());
        ++mPoints;
        // 128 plus the signal number marks a child ended by that signal, here 137. Any other
        // status means that it ended before the kill reached it.
        if (mVerbose || mProblems.size() != before)
            std::cout << label.str() << ": child " << (killed.status == 128 + SIGKILL ? "killed" : "ended " + std::to_string(killed.status))
                      << ", " << (mProblems.size() == before ? "consistent" : "INCONSISTENT") << std::endl;
        fs::remove_all(folder);
    }

    int points() const { return mPoints; }
    const std::vector<std::string>& problems() const { return mProblems; }
    void Summary() const {
        std::cout << "clean runs: first start " << mClean[0].frames << " frames, " << mClean[0].ops << " fs changes, "
                  << static_cast<int>(mClean[0].ms) << " ms; second start " << mClean[1].frames << " frames, "
                  << mClean[1].ops << " fs changes; update to 102 " << mClean[2].frames << " frames, " << mClean[2].ops
                  << " fs changes" << std::endl;
    }

private:
    static const char* ScenarioName(int s) { return s == 0 ? "first start" : s == 1 ? "second start" : "101 to 102"; }
    // Below the web root, with the same "android/<version>" tail that Target() puts into the URL;
    // the two must stay in step.
    fs::path Published(int v) const { return mWork / "www" / "android" / std::to_string(v); }

    // Changes the reply of the one shared service, so it holds for every later child until the
    // next call. Completion runs rely on this, and two scenarios could not run side by side.
    void Target(int v) { mService.Reply(mPublisher.UpdateInfoReply(mNginx->url("/android/" + std::to_string(v)))); }

    // A fresh data folder for scenario `s`: the packaged folder shared, the writable folder from
    // the scenario's template, the update-info reply pointing at its published set.
    fs::path Fresh(int s) {
        // The counter never goes back, so no run meets files of an earlier one.
        const fs::path folder = mWork / ("run-" + std::to_string(mRuns++));
        fs::create_directories(folder);
        // Scenario 0 has no template: its writable folder is made empty by RunChild().
        if (s > 0) fs::copy(mTemplates[s] / "writable", folder / "writable", fs::copy_options::recursive);
        Target(s == 2 ? 102 : 101);
        return folder;
    }

    // Runs the child on `folder` and waits for its end. Frame and change kills travel in the
    // environment and happen inside the child; a Time kill is sent from here. The folder keeps its
    // contents, so calling again continues the same installation.
    ChildResult RunChild(const fs::path& folder, const Kill& kill) {
        if (kill.kind == Kill::Frame) setenv("HU_KILL_FRAME", std::to_string(kill.at).c_str(), 1);
        if (kill.kind == Kill::Operation) {
            setenv("HU_KILL_OP", std::to_string(kill.at).c_str(), 1);
            setenv("HU_KILL_SEED", std::to_string(kill.seed).c_str(), 1);
        }
        fs::create_directories(folder / "writable");
        const auto start = std::chrono::steady_clock::now();
        testsupport::ChildProcess child({HOT_UPDATE_CHILD, "--data", (mWork / "data").string(), "--packaged",
                                         mPackaged.string(), "--writable", (folder / "writable").string(), "--seconds",
                                         "30"});
        // Cleared once the child has been launched with them, or the next run, meant to complete,
        // would be killed as well.
        unsetenv("HU_KILL_FRAME");
        unsetenv("HU_KILL_OP");
        unsetenv("HU_KILL_SEED");
        if (kill.kind == Kill::Time) {
            // The wait starts after the launch, so the child's own loading time is part of the
            // interval.
            std::this_thread::sleep_for(std::chrono::milliseconds(kill.at));
            ::kill(child.pid(), SIGKILL);
        }
        ChildResult r;
        r.output = child.AllOutput();
        r.status = child.Wait();
        r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Searches from the end, since the line wanted is the last one the child prints.
        if (size_t at = r.output.rfind("child: done frames="); at != std::string::npos) {
            long long frames = 0, stage = 0;
            unsigned long long ops = 0;
            // All three numbers must be read or none is used: "child: done frames=120 ops=45
            // stage=1" gives 120, 45 and 1, while a line cut short leaves the defaults.
            if (std::sscanf(r.output.c_str() + at, "child: done frames=%lld ops=%llu stage=%lld", &frames, &ops, &stage) == 3) {
                r.frames = frames;
                r.ops = ops;
                r.stage = static_cast<int>(stage);
            }
        }
        return r;
    }

    // Throws instead of recording a problem, because points measured against a broken template or
    // clean run would mean nothing. The exception leaves the constructor and main() exits with 1.
    void Require(const ChildResult& r, int stage, const std::string& what) {
        if (r.status != 0 || r.stage != stage)
            throw std::runtime_error(what + " did not complete (status " + std::to_string(r.status) + "): " + Tail(r.output));
    }

    static std::string Tail(const std::string& text) { return text.size() > 2000 ? text.substr(text.size() - 2000) : text; }

    // Every version of every file of the sets: packaged 100, published 101 and 102.
    void AddKnown(const fs::path& set) {
        // Equal versions fall together in the set: ui/main.ab is published three times but gets
        // two MD5s, that of version 100 and the one shared by 101 and 102.
        for (const char* list : {"Md5Config.txt", "CdnMd5Config.txt"})
            for (const auto& [name, e] : ReadList(set / list)) mKnown[name].insert(Lower(e.md5));
    }

    // Printed at once as well as stored, so that the finding is not lost if a later point throws.
    void Problem(const std::string& text) {
        mProblems.push_back(text);
        std::cout << "INCONSISTENT: " << text << std::endl;
    }

    // Makes two passes over what the kill left. The first goes from the stored lists to the files,
    // the second from the files on disk to the known versions, which also covers files that no
    // stored list names.
    void CheckAfterKill(const fs::path& root, const std::string& label) {
        std::error_code ec;
        // No folder yet means that the kill came before the update stored anything, which is a
        // consistent state.
        if (!fs::exists(root, ec)) return;
        std::set<std::string> checked;
        for (const char* list : {"Md5Config.txt", "CdnMd5Config.txt"}) {
            Entries entries;
            try {
                entries = ReadList(root / list);
            } catch (const std::exception& e) {
                Problem(label + ": " + list + " does not read: " + e.what());
                // The other list is still checked when this one cannot be read.
                continue;
            }
            for (const auto& [name, e] : entries) {
                // A listed file may be absent, as the next start can fetch it; a file that is
                // present with other content is the error looked for.
                if (!fs::exists(root / name, ec)) continue;
                if (Lower(Md5Of(root / name)) != Lower(e.md5))
                    Problem(label + ": " + list + " names " + name + " with MD5 " + e.md5 + ", the file holds " +
                            Md5Of(root / name));
            }
        }
        for (const auto& file : fs::recursive_directory_iterator(root)) {
            if (!file.is_regular_file()) continue;
            const std::string name = fs::relative(file.path(), root).generic_string();
            // The lists were read in the first pass, and temporaries are allowed to be cut short.
            if (name == "Md5Config.txt" || name == "CdnMd5Config.txt" || name.ends_with(".tmp")) continue;
            if (name == "Header.bin") {
                engine::ScopedConsoleCapture quiet;
                AppHeader header;
                try {
                    header.LoadFromFile(file.path().string());
                } catch (const std::exception&) {
                }
                // Judged by the flag, so a header that throws and one that merely stays
                // uninitialised give the same report.
                if (!header.mInited) Problem(label + ": Header.bin does not load");
                continue;
            }
            // Looked up by name, so the right bytes under the wrong name do not pass. Any of the
            // three sets will do: an update to 102 stopped halfway may hold ui/lobby.ab in its old
            // or its new version.
            auto known = mKnown.find(name);
            if (known == mKnown.end() || !known->second.count(Lower(Md5Of(file.path()))))
                Problem(label + ": " + name + " is no whole version of a published file (torn?)");
        }
    }

    // Stricter than the check after a kill: the folder must equal the published set of `version`,
    // with nothing missing, nothing extra and no older content.
    void CheckComplete(const fs::path& root, int version, const std::string& label) {
        const fs::path set = Published(version);
        const Entries main = ReadList(set / "Md5Config.txt"), staged = ReadList(set / "CdnMd5Config.txt");
        if (ReadList(root / "Md5Config.txt") != main) Problem(label + ": the stored Md5Config.txt is not the published one");
        if (ReadList(root / "CdnMd5Config.txt") != staged)
            Problem(label + ": the stored CdnMd5Config.txt is not the published one");
        {
            engine::ScopedConsoleCapture quiet;
            AppHeader stored, published;
            try {
                stored.LoadFromFile((root / "Header.bin").string());
                published.LoadFromFile((set / "Header.bin").string());
            } catch (const std::exception&) {
            }
            if (!stored.mInited || stored.mResVersion() != version ||
                stored.assetBundleVersion() != published.assetBundleVersion() ||
                stored.cdnassetBundleVersion() != published.cdnassetBundleVersion())
                Problem(label + ": the stored Header.bin is not the published one");
        }
        // These three files are stored beside the bundles but are not taken from the list entries,
        // so they are added by hand.
        std::set<std::string> expected{"Md5Config.txt", "CdnMd5Config.txt", "Header.bin"};
        for (const auto* list : {&main, &staged})
            for (const auto& [name, e] : *list) expected.insert(name);
        std::set<std::string> present;
        // Temporaries are not skipped here, so a ".tmp" that outlives a completed update is
        // reported as left over.
        for (const auto& file : fs::recursive_directory_iterator(root))
            if (file.is_regular_file()) present.insert(fs::relative(file.path(), root).generic_string());
        for (const auto& name : expected)
            if (!present.count(name)) Problem(label + ": " + name + " is missing");
        // This catches dropped files, such as maps/world.ab after the update to 102.
        for (const auto& name : present)
            if (!expected.count(name)) Problem(label + ": " + name + " is left over");
        // Only files that are present are hashed; the missing ones have been reported above.
        for (const auto* list : {&main, &staged})
            for (const auto& [name, e] : *list)
                if (present.count(name) && Lower(Md5Of(root / name)) != Lower(e.md5)) Problem(label + ": " + name + " is stale");
    }

    std::mt19937_64 mRng;
    bool mVerbose;
    // Members are built in this order and destroyed in reverse. The publisher's path is made from
    // mWork, so mWork must stay above it, and it outlives the server that serves files from it.
    testsupport::TempDir mWork;
    testsupport::CdnPublisher mPublisher;
    testsupport::UpdateInfoService mService;
    std::unique_ptr<testsupport::NginxServer> mNginx;
    fs::path mPackaged;
    std::map<int, fs::path> mTemplates;
    ChildResult mClean[3];
    // File name to the lower-case MD5s of its published and packaged versions; filled by the
    // constructor and only read afterwards.
    std::map<std::string, std::set<std::string>> mKnown;
    std::vector<std::string> mProblems;
    int mPoints = 0, mRuns = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int points = 200;
    // The seed is printed so that a run can be repeated with --seed. The draws are then the same,
    // but the instants are remainders by the clean run's figures and match only where those do.
    uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // A flag without its value fails this test and falls through to the usage message and
        // status 2.
        if (flag == "--points" && i + 1 < argc) points = std::atoi(argv[++i]);
        else if (flag == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (flag == "--verbose") verbose = true;
        else {
            std::cerr << "usage: hot_update_reliability [--points N] [--seed S] [--verbose]\n";
            return 2;
        }
    }
    // The final 0 keeps a value already set in the environment.
    setenv("SHELL_TEST_TOOLS_DIR", SHELL_TOOLS_DIR, 0);
    if (!testsupport::NginxServer::Available()) {
        std::cout << "hot_update_reliability: nginx is not installed, nothing run" << std::endl;
        // Without nginx the run counts as skipped, so status 0 alone does not show that points
        // were run.
        return 0;
    }
    std::cout << "hot_update_reliability: " << points << " points, seed " << seed << std::endl;
    const auto start = std::chrono::steady_clock::now();
    try {
        // Built inside the try block, since the preparation runs the child several times and
        // throws when one of those runs fails.
        Harness harness(seed, verbose);
        harness.Summary();
        // Scenarios rotate, so any three points in a row cover all of them.
        for (int i = 0; i < points; ++i) harness.Point(i + 1, i % 3);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << "hot_update_reliability: " << harness.points() << " points run, " << harness.problems().size()
                  << " inconsistencies, " << static_cast<int>(seconds) << " s (seed " << seed << ")" << std::endl;
        return harness.problems().empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cout << "hot_update_reliability: " << e.what() << std::endl;
        return 1;
    }
}
