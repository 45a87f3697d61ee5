/*
 * Turns bundle bytes from a file or from memory into a registered AssetBundle and hands out its
 * assets by name. Both load paths parse first and then go through Adopt, which puts the bundle on
 * the process-wide loaded list. Find looks a name up in a sorted lower-case index, and LoadEntry
 * builds the object on first request and caches it in the slot of its entry. Scene entries stay
 * out of that index and are resolved by path across the loaded bundles instead. Unload drops the
 * cache and the parsed data and takes the bundle off the list, after which its lookups throw.
 */
#include "engine/bundles/AssetBundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include "BundleFormat.h"
#include "BundleScenes.h"
#include "engine/bundles/Assets.h"
#include "engine/bundles/AssetBundleManifest.h"
#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/core/MainThread.h"
#include "engine/bundles/MediaAssets.h"
#include "engine/bundles/ObjectTemplate.h"

namespace engine {

namespace {

// Relaxed order is enough because the number stands alone: no other data is published through it.
std::atomic<uint64_t> gFileLoads{0};

// Loaded bundles, in load order. Bundles stay loaded until Unload, as the engine's do, so the
// list holds them strongly. Never destroyed, so that bundle destructors at exit stay safe.
std::list<std::shared_ptr<AssetBundle>>& Loaded() {
    static auto* loaded = new std::list<std::shared_ptr<AssetBundle>>();
    return *loaded;
}

// Changes A to Z only, so the result does not depend on the locale and bytes outside ASCII pass
// through as they are.
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// "Assets/Generated/Configs/item.proto.txt" -> "item.proto".
std::string ShortName(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    // Only the last extension goes, and a leading dot does not count as one: "Data/.cfg" gives
    // ".cfg", not an empty name.
    if (dot != std::string::npos && dot > 0) file.resize(dot);
    return file;
}

std::string SceneName(const std::string& path) { return ShortName(path); }

// On failure fills error and returns false. A file that shrinks during the read still counts as
// read; Parse then refuses it, because the size no longer equals the length in the header.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // Closes the descriptor on every return below, the error returns included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // Opening a directory read-only succeeds, so the kind of file has to be checked separately.
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    // Sizes and offsets in the format are 32-bit numbers, so a longer file could not be described
    // by its own header.
    if (static_cast<uint64_t>(st.st_size) > 0xFFFFFFFFull) {
        error = "larger than the format allows";
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0) {
            // A signal arrived before any byte was read; try again from the same position.
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) break;  // the file shrank while we read it
        done += static_cast<size_t>(n);
    }
    // Cuts off the zero-filled tail that resize made for bytes that never came.
    out.resize(done);
    return true;
}

// The range must lie inside data, which Parse has checked for each entry. The result is a copy, so
// it stays valid after Unload frees the bundle's bytes.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& data, uint32_t offset, uint32_t length) {
    return std::vector<uint8_t>(data.begin() + offset, data.begin() + offset + length);
}

}  // namespace

// Lets the free functions further down read the entries of a bundle. The bundle must not be
// unloaded, because Unload resets mParsed.
struct BundleAccess {
    static const std::vector<bundles::ParsedEntry>& Entries(const AssetBundle& b) { return b.mParsed->entries; }
};

// The base class is initialised before the members, so the name is read before parsed is moved
// from.
AssetBundle::AssetBundle(Passkey, std::unique_ptr<bundles::ParsedBundle> parsed)
    : Object(parsed->name), mParsed(std::move(parsed)) {
    // Slot i belongs to entry i. The slots start unset and are filled by LoadEntry.
    mLoaded.resize(mParsed->entries.size());
    auto& index = mParsed->byLowerName;
    index.reserve(mParsed->entries.size());
    for (uint32_t i = 0; i < mParsed->entries.size(); ++i) {
        const auto& e = mParsed->entries[i];
        // Leaving scenes out here is what hides them from LoadAsset and Contains.
        if (e.type != bundles::kScene) index.emplace_back(LowerAscii(e.name), i);
    }
    // Pairs sort by name and then by entry number, so names that differ only in case end up side
    // by side in file order: "icon" as entry 0 and "Icon" as entry 2 become ("icon", 0), ("icon",
    // 2). NameRun relies on this order.
    std::sort(index.begin(), index.end());
}

AssetBundle::~AssetBundle() = default;

Ref<AssetBundle> AssetBundle::Adopt(std::unique_ptr<bundles::ParsedBundle> parsed) {
    auto bundle = std::make_shared<AssetBundle>(Passkey{}, std::move(parsed));
    Loaded().push_back(bundle);
    // List iterators stay valid while other bundles come and go, so Unload can erase its own
    // position without a search.
    bundle->mLoadedPosition = std::prev(Loaded().end());
    return Ref<AssetBundle>(bundle);
}

Ref<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    // Counted before the file is opened, so failed loads count too.
    gFileLoads.fetch_add(1, std::memory_order_relaxed);
    std::vector<uint8_t> data;
    std::string error;
    if (!ReadWholeFile(path, data, error)) {
        Debug::LogError("AssetBundle.LoadFromFile: cannot open '" + path + "': " + error);
        return nullptr;
    }
    auto parsed = bundles::Parse(std::move(data), error);
    if (!parsed) {
        Debug::LogError("AssetBundle.LoadFromFile: '" + path + "' is not a valid asset bundle: " + error);
        return nullptr;
    }
    return Adopt(std::move(parsed));
}

// Copies the bytes, so the caller's buffer is not needed once this returns. The temporary vector
// selects the overload below.
Ref<AssetBundle> AssetBundle::LoadFromMemory(std::span<const uint8_t> bytes) {
    return LoadFromMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

Ref<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t>&& bytes) {
    std::string error;
    if (bytes.size() > 0xFFFFFFFFull) {
        Debug::LogError("AssetBundle.LoadFromMemory: the data is larger than the format allows");
        return nullptr;
    }
    auto parsed = bundles::Parse(std::move(bytes), error);
    if (!parsed) {
        Debug::LogError("AssetBundle.LoadFromMemory: the data is not a valid asset bundle: " + error);
        return nullptr;
    }
    return Adopt(std::move(parsed));
}

// The result is a separate vector, so a caller may unload bundles while walking it.
std::vector<Ref<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<Ref<AssetBundle>> out;
    out.reserve(Loaded().size());
    for (const auto& b : Loaded()) out.emplace_back(b);
    return out;
}

uint64_t AssetBundle::FileLoadCount() noexcept { return gFileLoads.load(std::memory_order_relaxed); }

// Creates the object of one entry, or returns the one made earlier. The index must be a valid
// entry number.
Ref<Object> AssetBundle::LoadEntry(size_t index) {
    // This check is also what keeps templates and manifests intact: their payload is moved out
    // below, so a second build would find nothing left.
    if (mLoaded[index].IsSet()) return mLoaded[index];
    auto& e = mParsed->entries[index];
    const auto& data = mParsed->data;
    std::shared_ptr<Object> made;
    switch (e.type) {
        case bundles::kTextAsset:
            made = std::make_shared<TextAsset>(ShortName(e.name), Slice(data, e.dataOffset, e.dataLength));
            break;
        case bundles::kSprite: {
            // The two numbers come in the order in which the builder's Media wrote them, ahead of
            // the bytes: width and height for sprites and video, frequency and channels for audio.
            const auto& m = std::get<bundles::MediaPayload>(e.payload);
            made = std::make_shared<Sprite>(ShortName(e.name), m.a, m.b, Slice(data, m.bytesOffset, m.bytesLength));
            break;
        }
        case bundles::kAudioClip: {
            const auto& m = std::get<bundles::MediaPayload>(e.payload);
            made = std::make_shared<AudioClip>(ShortName(e.name), m.a, m.b, Slice(data, m.bytesOffset, m.bytesLength));
            break;
        }
        case bundles::kVideoClip: {
            const auto& m = std::get<bundles::MediaPayload>(e.payload);
            made = std::make_shared<VideoClip>(ShortName(e.name), m.a, m.b, Slice(data, m.bytesOffset, m.bytesLength));
            break;
        }
        case bundles::kObjectTemplate:
            // Created once per loaded bundle, so the decoded payload can be handed over.
            made = std::make_shared<ObjectTemplate>(
                ShortName(e.name), std::move(std::get<std::vector<ObjectTemplate::Node>>(e.payload)));
            break;
        // The records are handed over by move, as with templates.
        case bundles::kManifest:
            made = std::make_shared<AssetBundleManifest>(
                ShortName(e.name), std::move(std::get<std::vector<AssetBundleManifest::Record>>(e.payload)));
            break;
        // A scene is only a reference to a builder name, so there is no object to make and the
        // slot stays unset.
        case bundles::kScene: return nullptr;
    }
    mLoaded[index] = Ref<Object>(std::move(made));
    return mLoaded[index];
}

namespace {
// The run of index entries whose lower-cased name is `lower`.
std::pair<std::vector<std::pair<std::string, uint32_t>>::const_iterator,
          std::vector<std::pair<std::string, uint32_t>>::const_iterator>
NameRun(const std::vector<std::pair<std::string, uint32_t>>& index, const std::string& lower) {
    // Binary search, so the index must be sorted by name. With the names "a", "icon", "icon",
    // "map", looking for "icon" gives positions 1 up to but not including 3; an unknown name gives
    // an empty run.
    auto first = std::lower_bound(index.begin(), index.end(), lower,
                                  [](const auto& item, const std::string& key) { return item.first < key; });
    auto last = first;
    while (last != index.end() && last->first == lower) ++last;
    return {first, last};
}
}  // namespace

// Matches the full stored name, folder and extension included, not the short name that the object
// receives. A null type accepts any object.
Ref<Object> AssetBundle::Find(std::string_view name, const Type* type) {
    ThrowIfDestroyed();
    const auto [first, last] = NameRun(mParsed->byLowerName, LowerAscii(name));
    // Exact spelling first, then any letter case.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto it = first; it != last; ++it) {
            if (pass == 0 && mParsed->entries[it->second].name != name) continue;
            // The type can be tested only on a real object, so a candidate that is turned down has
            // still been created and stays cached. If "Icon" is a text and "icon" a sprite, asking
            // for "Icon" as a sprite rejects the text in the first pass and finds the sprite in
            // the second.
            Ref<Object> obj = LoadEntry(it->second);
            if (obj && (!type || type->IsInstanceOfType(*obj))) return obj;
        }
    }
    return nullptr;
}

Ref<Object> AssetBundle::LoadAsset(std::string_view name) { return Find(name, nullptr); }
Ref<Object> AssetBundle::LoadAsset(std::string_view name, const Type& type) { return Find(name, &type); }

namespace {
// Everything a posted load needs until it runs. It holds the bundle and the request strongly and
// owns copies of the name and type, since the caller's may be gone by then.
struct AsyncLoad {
    std::shared_ptr<AssetBundle> bundle;
    std::shared_ptr<AssetBundleRequest> request;
    std::string name;
    std::optional<Type> type;
};
}  // namespace

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name) {
    // A bundle that is already destroyed throws here, at the call, and not later in the posted
    // task.
    ThrowIfDestroyed();
    auto request = std::make_shared<AssetBundleRequest>();
    // shared_from_this needs an object owned by a shared_ptr, which Adopt provides.
    auto load = std::make_shared<AsyncLoad>(
        AsyncLoad{std::static_pointer_cast<AssetBundle>(shared_from_this()), request, std::string(name), std::nullopt});
    MainThread::Post([load] {
        // The bundle may be unloaded between the call and this task. LoadAsset would then throw,
        // so it is skipped; the request is completed all the same, without an asset, so that
        // nobody waits for it forever.
        if (!load->bundle->IsDestroyed())
            load->request->SetAsset(load->type ? load->bundle->LoadAsset(load->name, *load->type)
                                               : load->bundle->LoadAsset(load->name));
        load->request->Complete();
    });
    return request;
}

// Works like the overload above, but the lookup also tests the type.
std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name, const Type& type) {
    ThrowIfDestroyed();
    auto request = std::make_shared<AssetBundleRequest>();
    auto load = std::make_shared<AsyncLoad>(
        AsyncLoad{std::static_pointer_cast<AssetBundle>(shared_from_this()), request, std::string(name), type});
    MainThread::Post([load] {
        if (!load->bundle->IsDestroyed()) load->request->SetAsset(load->bundle->LoadAsset(load->name, *load->type));
        load->request->Complete();
    });
    return request;
}

// Ignores letter case and creates no object. A true result says nothing about the type, so a typed
// LoadAsset can still return null.
bool AssetBundle::Contains(std::string_view name) const {
    ThrowIfDestroyed();
    const auto [first, last] = NameRun(mParsed->byLowerName, LowerAscii(name));
    return first != last;
}

// Names come in file order with their stored spelling. One name can appear twice if entries of
// different types share it.
std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    ThrowIfDestroyed();
    std::vector<std::string> out;
    for (const auto& e : mParsed->entries)
        if (e.type != bundles::kScene) out.push_back(e.name);
    return out;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    ThrowIfDestroyed();
    std::vector<std::string> out;
    for (const auto& e : mParsed->entries)
        if (e.type == bundles::kScene) out.push_back(e.name);
    return out;
}

// One scene among other entries is enough; a bundle without entries gives false.
bool AssetBundle::isStreamedSceneAssetBundle() const {
    ThrowIfDestroyed();
    return std::any_of(mParsed->entries.begin(), mParsed->entries.end(),
                       [](const bundles::ParsedEntry& e) { return e.type == bundles::kScene; });
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    ThrowIfDestroyed();
    auto self = shared_from_this();  // the loaded list may hold the last reference
    // Marked before anything is torn down, so code that runs while the objects are destroyed
    // already sees this bundle as destroyed.
    MarkDestroyed();
    // Moved to a local so that the member is already empty during the loop below. Without
    // unloadAllLoadedObjects the objects are not destroyed here; the bundle just gives up its
    // references.
    auto loaded = std::move(mLoaded);
    mLoaded.clear();
    mParsed.reset();
    if (unloadAllLoadedObjects)
        for (const auto& obj : loaded)
            if (obj) DestroyImmediate(obj);
    // Runs once per bundle, since a second Unload throws at the top before it could use the stale
    // iterator.
    Loaded().erase(mLoadedPosition);
}

namespace internal {

// Compares the whole path, letter case included. If several bundles hold the same path, the one
// loaded first wins; builderName is left alone when nothing matches.
bool ResolveBundleScene(std::string_view scenePath, std::string& builderName) {
    for (const auto& b : Loaded()) {
        // A bundle in the middle of Unload is still listed, but its parsed entries are gone.
        if (b->IsDestroyed()) continue;
        for (const auto& e : BundleAccess::Entries(*b))
            if (e.type == bundles::kScene && e.name == scenePath) {
                builderName = std::get<std::string>(e.payload);
                return true;
            }
    }
    return false;
}

void UnloadAllBundles() {
    const std::vector<std::shared_ptr<AssetBundle>> all(Loaded().begin(), Loaded().end());  // Unload edits the list
    // Destroying the objects of one bundle may unload another, so the state is checked again at
    // each turn.
    for (const auto& b : all)
        if (!b->IsDestroyed()) b->Unload(true);
}

std::string BundleSceneName(const std::string& path) { return SceneName(path); }

}  // namespace internal

}  // namespace engine
