#include "Logic/LoadDll.h"

#include <algorithm>

#include "Compression/ZipUtinity.h"
#include "Core/Bundle/BundleMgr.h"
#include "Core/Config/DeploymentSettings.h"
#include "Core/Util/Log.h"
#include "engine/core/NumberText.h"
#include "engine/core/Time.h"
#include "engine/io/MemoryStream.h"
#include "engine/runtime/Convert.h"

engine::Routine LoadDll::StartGame() { return StartGameRoutine(); }

void LoadDll::ResetForTests() {
    _gameDll.reset();
    mHotfixFlag = false;
    mBaseFlag = false;
}

engine::Routine LoadDll::StartGameRoutine() {
    if (!_gameDll) {
        co_await LoadGameDll();
        co_await LoadMetadataForAotAssembly();
    }
    co_await RunDll();
}

engine::Routine LoadDll::LoadGameDll() {
    Log::d("[GameRoot::LoadGameDll] Start");
    BundleMgr::GetInstance()->LoadTextAsset(kHotfixBundle, kHotfixAsset, [](engine::Ref<engine::TextAsset> asset) {
        if (!asset) return;
        ItorLoadData(asset, [](const DllMap* map) {
            if (!map) return;
            auto entry = std::find_if(map->begin(), map->end(),
                                      [](const CodePackage::Entry& e) { return e.name == kGameLogicEntry; });
            if (entry == map->end() || entry->data.empty()) return;
            Log::d("dll ok!!!");
            _gameDll = engine::CodeLoader::Load(entry->data);
        });
        mHotfixFlag = true;
    });
    co_await engine::NextFrame{};
}

engine::Routine LoadDll::LoadMetadataForAotAssembly() {
    BundleMgr::GetInstance()->LoadTextAsset(kBaseBundle, kBaseAsset, [](engine::Ref<engine::TextAsset> asset) {
        if (!asset) return;
        ItorLoadData(asset, [](const DllMap* map) {
            if (!map) return;
            for (const auto& entry : *map) {
                Log::d(entry.name);
                try {
                    const auto code = engine::CodeLoader::SupplementMetadata(entry.data, engine::SupplementMode::SuperSet);
                    if (code != engine::CodeImageStatus::Ok)
                        Log::d("[App::LoadMetadata] load " + entry.name + " ret:" + engine::CodeImageStatusName(code));
                } catch (const std::exception&) {
                    // An error for one entry is dropped; the next entry follows.
                }
            }
            mBaseFlag = true;
        });
    });
    co_await engine::NextFrame{};
}

void LoadDll::ItorLoadData(const engine::Ref<engine::TextAsset>& textAsset,
                           const std::function<void(const DllMap*)>& callback) {
    if (!textAsset || textAsset->bytes().empty()) {
        if (callback) callback(nullptr);
        return;
    }
    const std::vector<uint8_t>& bytes = textAsset->bytes();
    DllMap map;
    {
        engine::MemoryStream input(bytes, false);
        // The decompressed stream starts with the packed length as its capacity and grows.
        auto output = std::make_unique<engine::MemoryStream>(static_cast<int64_t>(bytes.size()));
        GameMain::Utils::ZipUtinity::Decompress(&input, output.get());
        map = CodePackage::ReadContainer(std::move(output));  // releases the decompressed stream
    }
    if (callback) callback(&map);
}

double LoadDll::WaitLimitSeconds() {
    const auto text = DeploymentSettings::Get(kWaitSetting);
    if (!text) return kDefaultWaitSeconds;
    // The invariant format: the process locale (a game library may set one) changes nothing.
    double seconds = 0;
    try {
        seconds = engine::Convert::ToDouble(*text);
    } catch (const std::exception&) {
    }
    if (!(seconds > 0)) {
        Log::w(std::string("[GameRoot::RunDll] the setting ") + kWaitSetting + " is no positive number of seconds (\"" +
               *text + "\"); waiting " + engine::FormatGeneral(kDefaultWaitSeconds) + " s");
        return kDefaultWaitSeconds;
    }
    return seconds;
}

engine::Routine LoadDll::RunDll() {
    const double limit = WaitLimitSeconds();
    const double deadline = engine::Time::realtimeSinceStartup() + limit;
    while (!mBaseFlag || !mHotfixFlag) {
        if (engine::Time::realtimeSinceStartup() >= deadline) {
            std::string missing = mHotfixFlag ? "" : kHotfixBundle;
            if (!mBaseFlag) missing += std::string(missing.empty() ? "" : " and ") + kBaseBundle;
            Log::e("[GameRoot::RunDll] no usable code package " + missing + " after " + engine::FormatGeneral(limit) +
                   " s; the game logic is not started");
            if (sShowConnectionFailurePage) sShowConnectionFailurePage();
            co_return;
        }
        // 0.1 s of game time, or the deadline in real time, whichever comes first.
        const double next = engine::Time::time() + 0.1;
        auto due = [next, deadline] {
            return engine::Time::time() >= next || engine::Time::realtimeSinceStartup() >= deadline;
        };
        co_await engine::WaitUntil(due);
    }
    Log::d("[GameRoot::RunDll] Begin");
    if (!_gameDll) {
        Log::d("[GameRoot::RunDll] Dll is null");
        co_return;
    }
    co_await engine::NextFrame{};
    const auto appType = _gameDll->GetType(kEntryType);
    if (!appType) {
        Log::d("[GameRoot::RunDll] appType is null");
        co_return;
    }
    co_await engine::NextFrame{};
    const auto* mainMethod = appType->GetStaticMethod(kEntryMethod, engine::BindingFlags::Public);
    if (!mainMethod) {
        Log::d("[GameRoot::RunDll] Main is null");
        co_return;
    }
    mainMethod->Invoke();
}
