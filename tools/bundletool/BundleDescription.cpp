#include "BundleDescription.h"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "Core/Config/DeploymentSettings.h"
#include "Core/Util/AESUtils.h"
#include "Core/Util/Base64.h"
#include "engine/bundles/AssetBundleBuilder.h"
#include "engine/io/AtomicFile.h"

namespace bundletool {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read '" + path.string() + "'");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A bundle path must stay inside the output folder and name the file it is written to.
void CheckBundlePath(const std::string& name) {
    if (name.empty()) throw std::runtime_error("a bundle needs a name");
    if (name.find('\0') != std::string::npos)
        throw std::runtime_error("bundle name " + Json(name).dump() + " holds a NUL character");
    const fs::path p(name);
    if (p.is_absolute() || name.front() == '/') throw std::runtime_error("bundle name '" + name + "' is absolute");
    for (const auto& part : p)
        if (part == ".." || part == ".")
            throw std::runtime_error("bundle name '" + name + "' may not contain '.' or '..' parts");
}

std::string Text(const Json& j, const char* key, const std::string& where) {
    if (!j.contains(key) || !j[key].is_string()) throw std::runtime_error(where + ": \"" + key + "\" must be a text");
    return j[key].get<std::string>();
}

uint32_t U32(const Json& j, const char* key, const std::string& where) {
    if (!j.contains(key)) return 0;
    if (!j[key].is_number_unsigned() || j[key].get<uint64_t>() > 0xFFFFFFFFull)
        throw std::runtime_error(where + ": \"" + key + "\" must be a number from 0 to 4294967295");
    return j[key].get<uint32_t>();
}

// An asset's payload: "text" (UTF-8), "base64" or "file" (relative to the description).
std::vector<uint8_t> Payload(const Json& asset, const fs::path& baseDir, const std::string& where) {
    int sources = asset.contains("text") + asset.contains("base64") + asset.contains("file");
    if (sources > 1) throw std::runtime_error(where + ": give only one of \"text\", \"base64\" and \"file\"");
    if (asset.contains("text")) {
        const std::string t = Text(asset, "text", where);
        return std::vector<uint8_t>(t.begin(), t.end());
    }
    if (asset.contains("base64")) return Util::Base64::Decode(Text(asset, "base64", where));
    if (asset.contains("file")) {
        fs::path f(Text(asset, "file", where));
        return ReadBytes(f.is_absolute() ? f : baseDir / f);
    }
    return {};
}

engine::Vector3 Vec(const Json& j, const char* key, engine::Vector3 fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    const Json& v = j[key];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        throw std::runtime_error(where + ": \"" + key + "\" must be three numbers");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

engine::AssetBundleBuilder::TemplateNode Node(const Json& j, const std::string& where) {
    if (!j.is_object()) throw std::runtime_error(where + ": a template node must be an object");
    engine::AssetBundleBuilder::TemplateNode n;
    n.name = Text(j, "name", where);
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) throw std::runtime_error(where + ": \"active\" must be true or false");
        n.active = j["active"].get<bool>();
    }
    n.localPosition = Vec(j, "position", engine::Vector3::zero(), where);
    n.localScale = Vec(j, "scale", engine::Vector3::one(), where);
    if (j.contains("children")) {
        if (!j["children"].is_array()) throw std::runtime_error(where + ": \"children\" must be a list");
        for (const auto& c : j["children"]) n.children.push_back(Node(c, where + "/" + n.name));
    }
    return n;
}

std::string StemOf(const std::string& path) {
    std::string file = fs::path(path).filename().string();
    const size_t dot = file.find_last_of('.');
    if (dot != std::string::npos && dot > 0) file.resize(dot);
    return file;
}

void AddAsset(engine::AssetBundleBuilder& b, const Json& a, const fs::path& baseDir, const std::string& where) {
    if (!a.is_object()) throw std::runtime_error(where + ": an asset must be an object");
    const std::string type = Text(a, "type", where);
    const std::string name = Text(a, "name", where);
    const std::string at = where + " asset '" + name + "'";
    if (type == "text")
        b.AddTextAsset(name, Payload(a, baseDir, at));
    else if (type == "sprite")
        b.AddSprite(name, U32(a, "width", at), U32(a, "height", at), Payload(a, baseDir, at));
    else if (type == "audio")
        b.AddAudioClip(name, U32(a, "frequency", at), U32(a, "channels", at), Payload(a, baseDir, at));
    else if (type == "video")
        b.AddVideoClip(name, U32(a, "width", at), U32(a, "height", at), Payload(a, baseDir, at));
    else if (type == "template") {
        if (!a.contains("root")) throw std::runtime_error(at + ": a template needs a \"root\" node");
        b.AddObjectTemplate(name, Node(a["root"], at));
    } else
        throw std::runtime_error(at + ": unknown type '" + type + "' (text, sprite, audio, video, template)");
}

// The description as JSON, at most kMaxDepth levels deep, so that nothing that walks it
// (template nodes are built recursively) can run out of stack.
Json ParseDescription(const std::vector<uint8_t>& raw) {
    const Json::parser_callback_t bounded = [](int depth, Json::parse_event_t, Json&) {
        if (depth >= kMaxDescriptionDepth)
            throw std::runtime_error("the description nests deeper than " + std::to_string(kMaxDescriptionDepth) +
                                     " levels");
        return true;
    };
    try {
        return Json::parse(raw.begin(), raw.end(), bounded);
    } catch (const Json::exception& e) {
        throw std::runtime_error("the description is not valid JSON: " + std::string(e.what()));
    }
}

// Every dependency names a described bundle, and no bundle depends on itself, directly or
// through others: the game's bundle cache would load such a set in an order no build meant.
void CheckDependencies(const std::vector<std::pair<std::string, std::vector<std::string>>>& direct) {
    std::unordered_map<std::string, size_t> index;
    for (size_t i = 0; i < direct.size(); ++i) index.emplace(direct[i].first, i);
    std::vector<std::vector<size_t>> edges(direct.size());
    for (size_t i = 0; i < direct.size(); ++i) {
        for (const auto& dep : direct[i].second) {
            auto it = index.find(dep);
            if (it == index.end())
                throw std::runtime_error("bundle '" + direct[i].first + "' depends on '" + dep +
                                         "', which the description does not contain");
            if (it->second == i) throw std::runtime_error("bundle '" + direct[i].first + "' depends on itself");
            edges[i].push_back(it->second);
        }
    }
    // Depth first without recursion; a bundle met again while it is on the path closes a cycle.
    enum : uint8_t { kNew, kOnPath, kDone };
    std::vector<uint8_t> state(direct.size(), kNew);
    for (size_t start = 0; start < direct.size(); ++start) {
        if (state[start] != kNew) continue;
        std::vector<std::pair<size_t, size_t>> path{{start, 0}};  // bundle, next edge
        state[start] = kOnPath;
        while (!path.empty()) {
            auto& [node, next] = path.back();
            if (next == edges[node].size()) {
                state[node] = kDone;
                path.pop_back();
                continue;
            }
            const size_t dep = edges[node][next++];
            if (state[dep] == kOnPath) {
                std::string cycle;
                size_t from = 0;
                while (path[from].first != dep) ++from;
                for (size_t k = from; k < path.size(); ++k) cycle += "'" + direct[path[k].first].first + "' -> ";
                throw std::runtime_error("dependency cycle: " + cycle + "'" + direct[dep].first + "'");
            }
            if (state[dep] == kNew) {
                state[dep] = kOnPath;
                path.emplace_back(dep, 0);
            }
        }
    }
}

}  // namespace

std::vector<std::string> BuildFromDescription(const fs::path& descriptionFile, const fs::path& outDir,
                                              const Options& options) {
    const Json doc = ParseDescription(ReadBytes(descriptionFile));
    if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array())
        throw std::runtime_error("the description must be an object with a \"bundles\" list");
    const fs::path baseDir = descriptionFile.parent_path();

    bool manifest = true;
    std::string manifestName = "AssetBundle";
    if (doc.contains("manifest")) {
        if (!doc["manifest"].is_boolean()) throw std::runtime_error("\"manifest\" must be true or false");
        manifest = doc["manifest"].get<bool>();
    }
    if (doc.contains("manifestBundle")) {
        manifestName = Text(doc, "manifestBundle", "description");
        CheckBundlePath(manifestName);
    }

    // The whole description is checked before the first file is written.
    std::vector<std::pair<std::string, std::vector<std::string>>> direct;
    std::vector<bool> encrypted;
    std::unordered_set<std::string> names;
    for (const auto& jb : doc["bundles"]) {
        if (!jb.is_object()) throw std::runtime_error("each bundle must be an object");
        const std::string name = Text(jb, "name", "bundle");
        CheckBundlePath(name);
        const std::string where = "bundle '" + name + "'";
        if (!names.insert(name).second) throw std::runtime_error(where + " is described twice");
        if (manifest && name == manifestName)
            throw std::runtime_error(where + " has the manifest bundle's name; the manifest would replace it");

        std::vector<std::string> deps;
        if (jb.contains("dependencies")) {
            if (!jb["dependencies"].is_array()) throw std::runtime_error(where + ": \"dependencies\" must be a list");
            for (const auto& d : jb["dependencies"]) {
                if (!d.is_string()) throw std::runtime_error(where + ": dependencies are texts");
                deps.push_back(d.get<std::string>());
            }
        }
        direct.emplace_back(name, std::move(deps));
        if (jb.contains("encrypted") && !jb["encrypted"].is_boolean())
            throw std::runtime_error(where + ": \"encrypted\" must be true or false");
        encrypted.push_back(jb.value("encrypted", false));
        if (encrypted.back() && (!options.aesKey || !options.aesIv))
            throw std::runtime_error(where + " is encrypted: give --aes-key-file and --aes-iv-file");
    }
    CheckDependencies(direct);

    std::vector<std::string> written;
    for (size_t i = 0; i < direct.size(); ++i) {
        const Json& jb = doc["bundles"][i];
        const std::string& name = direct[i].first;
        const std::string where = "bundle '" + name + "'";
        engine::AssetBundleBuilder builder(name);
        if (jb.contains("assets")) {
            if (!jb["assets"].is_array()) throw std::runtime_error(where + ": \"assets\" must be a list");
            for (const auto& a : jb["assets"]) AddAsset(builder, a, baseDir, where);
        }
        if (jb.contains("scenes")) {
            if (!jb["scenes"].is_array()) throw std::runtime_error(where + ": \"scenes\" must be a list");
            for (const auto& s : jb["scenes"]) {
                if (!s.is_object()) throw std::runtime_error(where + ": a scene must be an object");
                const std::string path = Text(s, "path", where + " scene");
                builder.AddScene(path, s.contains("builder") ? Text(s, "builder", where + " scene") : StemOf(path));
            }
        }
        std::vector<uint8_t> bytes = builder.Build();
        if (encrypted[i]) {
            // The same cipher the game decrypts with, under the given key and IV.
            DeploymentSettings::Set("aes_iv", *options.aesIv);
            bytes = Util::AESUtils::AESEncrypt(bytes, *options.aesKey);
        }
        // Replaced whole, so that a CDN serving the folder never hands out half a bundle.
        engine::WriteFileAtomically((outDir / name).string(), bytes);
        written.push_back(name);
    }

    if (manifest) {
        engine::AssetBundleBuilder builder(manifestName);
        builder.AddManifest(engine::AssetBundleBuilder::ComputeManifest(direct));
        engine::WriteFileAtomically((outDir / manifestName).string(), builder.Build());
        written.push_back(manifestName);
    }
    return written;
}

}  // namespace bundletool
