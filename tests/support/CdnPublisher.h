// Publishes resource sets the way a release does, with the build's own tools: tools/bundletool
// writes the bundles (one text asset each, plus the manifest bundle), tools/codepackage the
// code-package payloads of the encrypted bundles "generated/hotfix.ab" and "generated/base.ab",
// and tools/updatetool both MD5 lists and "Header.bin". One publisher holds one deployment (fresh
// IV, header key and RSA pair) and one session key, so that every set it writes is readable by a
// shell given deploymentText(), and its update-info replies unwrap to that session key.
// The tools are found through SHELL_TEST_TOOLS_DIR (set by CTest). Failures throw
// std::runtime_error with the tool's output. One thread at a time.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct PublishedBundle {
    std::string name;     // the bundle path, e.g. "ui/main.ab"
    std::string content;  // the bytes of its one text asset
    int stage = 0;        // 0 and below: the main list; above: the staged list
};

struct PublishedSet {
    std::string appVersion = "1.0.0";
    int resVersion = 100;
    int clientVersion = 100;
    std::string resUrl = "http://127.0.0.1:1/update_info";  // the header's update-info URL
    std::vector<PublishedBundle> bundles;
    // When set, the set holds both code packages, the game-logic one with this entry text.
    std::optional<std::string> gameLogic;
    // Whether the manifest bundle "AssetBundle" is written.
    bool manifest = true;
};

class CdnPublisher {
public:
    // Writes the deployment settings and the session key into `work`.
    explicit CdnPublisher(std::filesystem::path work);

    const std::filesystem::path& deploymentFile() const { return mDeployment; }
    std::string deploymentText() const;

    // Writes `set` into `folder` (emptied first): bundles, manifest, Md5Config.txt,
    // CdnMd5Config.txt and Header.bin.
    void Publish(const PublishedSet& set, const std::filesystem::path& folder) const;

    // The session key, Base64 (the key of the encrypted bundles).
    std::string SessionKey() const;
    // The session key RSA-wrapped for the deployment's key pair (updatetool wrap-key).
    const std::string& WrappedSessionKey() const;
    // An update-info reply with every key: "cdn" = cdnUrl, "app_ver", "hotUpdate", "tt_key"...
    std::string UpdateInfoReply(const std::string& cdnUrl, const std::string& appVer = "1.0.0", int hotUpdate = 1) const;

    // Runs a tool of the build ("updatetool", ...) with these arguments; its output, or throws.
    static std::string RunTool(const std::string& tool, const std::vector<std::string>& args);

private:
    std::filesystem::path mWork, mDeployment, mSessionKey, mIv;
    mutable std::string mWrapped;
};

}  // namespace testsupport
