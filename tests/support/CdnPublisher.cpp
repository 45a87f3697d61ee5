/*
 * Turns a described resource set into a published folder by writing input files to a scratch
 * folder and running the build's tools over them in turn: code packages, then bundles, then lists
 * and header. The constructor writes the deployment, IV and session key files, and later calls
 * pass their paths to the tools or read them back, so they must stay in place and unchanged while
 * the publisher is in use. The session key given to the bundle tool is also the one wrapped for
 * update-info replies, which ties a reply to the published bundles.
 */
#include "support/CdnPublisher.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "shell/Core/Util/CryptoTestKeys.h"
#include "support/TempDir.h"
#include "tools/localcdn/LocalCdnProcess.h"

namespace fs = std::filesystem;

namespace testsupport {
namespace {

// A bundle of the bundle tool's description holding one text asset read from `file`.
nlohmann::ordered_json BundleEntry(const std::string& name, const std::string& asset, const std::string& file,
                                   bool encrypted) {
    nlohmann::ordered_json text;
    text["type"] = "text";
    text["name"] = asset;
    text["file"] = file;
    nlohmann::ordered_json bundle;
    bundle["name"] = name;
    if (encrypted) bundle["encrypted"] = true;
    // The list form is needed even for a single asset; assigning text directly would make "assets"
    // an object.
    bundle["assets"] = nlohmann::ordered_json::array({text});
    return bundle;
}

}  // namespace

CdnPublisher::CdnPublisher(fs::path work) : mWork(std::move(work)) {
    fs::create_directories(mWork);
    const auto& keys = cryptotest::TestKeys::Get();
    nlohmann::ordered_json deployment;
    deployment["aes_iv"] = cryptotest::B64(cryptotest::RandomBytes(16));
    deployment["header_key"] = cryptotest::B64(cryptotest::RandomBytes(16));
    deployment["rsa_public_key_blob"] = cryptotest::B64(cryptotest::PublicKeyBlob(keys.sessionPair));
    deployment["rsa_private_key_blob"] = cryptotest::B64(cryptotest::PrivateKeyBlob(keys.sessionPair));
    deployment["dev_server_host"] = "127.0.0.1";
    deployment["report_service_host"] = "http://127.0.0.1:1";
    mDeployment = mWork / "deployment.json";
    WriteFile(mDeployment, deployment.dump(2));
    mIv = mWork / "iv.b64";
    // The same IV goes into a file of its own because bundletool takes it by file, while
    // updatetool reads the deployment. The two copies must match.
    WriteFile(mIv, deployment["aes_iv"].get<std::string>());
    mSessionKey = mWork / "session.key";
    WriteFile(mSessionKey, cryptotest::B64(cryptotest::RandomBytes(16)));
}

std::string CdnPublisher::deploymentText() const { return ReadFile(mDeployment); }

std::string CdnPublisher::RunTool(const std::string& tool, const std::vector<std::string>& args) {
    std::vector<std::string> argv{BuiltToolPath(tool)};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess child(argv);
    std::string output = child.AllOutput();
    const int status = child.Wait();
    // The output is collected before this check so that a failing tool's own message ends up in
    // the exception.
    if (status != 0) throw std::runtime_error(tool + " failed with status " + std::to_string(status) + ": " + output);
    return output;
}

void CdnPublisher::Publish(const PublishedSet& set, const fs::path& folder) const {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path source = mWork / ("source-" + std::to_string(set.resVersion) + "-" +
                                     std::to_string(std::hash<std::string>{}(folder.string())));
    // Clears what an earlier publish of the same version and folder left behind if a tool threw
    // before the removal at the end.
    fs::remove_all(source);
    fs::create_directories(source);

    nlohmann::ordered_json description;
    description["manifest"] = set.manifest;
    // A reference into description: ordered_json keeps its keys in a vector, so adding another key
    // to description while bundles is in use could leave it dangling.
    auto& bundles = description["bundles"] = nlohmann::ordered_json::array();
    std::string stages;
    for (size_t i = 0; i < set.bundles.size(); ++i) {
        const PublishedBundle& b = set.bundles[i];
        // Files are numbered because bundle names may contain slashes. With "ui/main.ab" first at
        // stage 0, the content goes to asset0.bytes, the asset is "Assets/Data/ui/main.ab.bytes"
        // and the stages line is "ui/main.ab 0".
        const std::string file = "asset" + std::to_string(i) + ".bytes";
        WriteFile(source / file, b.content);
        bundles.push_back(BundleEntry(b.name, "Assets/Data/" + b.name + ".bytes", file, false));
        stages += b.name + " " + std::to_string(b.stage) + "\n";
    }
    // Tests presence, not content: an empty entry text still produces both packages. They get no
    // line in stages.
    if (set.gameLogic) {
        WriteFile(source / "GameLogic.txt", *set.gameLogic);
        WriteFile(source / "mscorlib.txt", "metadata of mscorlib");
        RunTool("codepackage", {"pack", (source / "hotfix.bytes").string(), "GameLogic.dll=" + (source / "GameLogic.txt").string()});
        RunTool("codepackage", {"pack", (source / "base.bytes").string(), "mscorlib.dll=" + (source / "mscorlib.txt").string()});
        for (const std::string package : {"hotfix", "base"})
            bundles.push_back(BundleEntry("generated/" + package + ".ab", "Assets/Generated/Dlls/" + package + ".bytes",
                                          package + ".bytes", true));
    }
    WriteFile(source / "bundles.json", description.dump(2));
    WriteFile(source / "stages.txt", stages);
    RunTool("bundletool", {"build", (source / "bundles.json").string(), folder.string(), "--aes-key-file",
                           mSessionKey.string(), "--aes-iv-file", mIv.string()});
    // Runs after bundletool because it takes the folder of finished bundles as input, and writes
    // its results into that same folder.
    RunTool("updatetool",
            {"--bundles", folder.string(), "--out", folder.string(), "--deployment", mDeployment.string(),
             "--app-version", set.appVersion, "--res-version", std::to_string(set.resVersion), "--client-version",
             std::to_string(set.clientVersion), "--res-url", set.resUrl, "--server-list-url",
             "http://127.0.0.1:1/server_v2", "--channel", "common", "--app-url", "https://store.example.test/app",
             "--stages", (source / "stages.txt").string()});
    fs::remove_all(source);
}

std::string CdnPublisher::SessionKey() const { return ReadFile(mSessionKey); }

const std::string& CdnPublisher::WrappedSessionKey() const {
    // The tool runs on the first call and its result is kept, so later replies carry the same
    // text. A failed run throws and leaves the cache empty, so the next call tries again.
    if (mWrapped.empty()) {
        mWrapped = RunTool("updatetool", {"wrap-key", "--deployment", mDeployment.string(), "--key-file", mSessionKey.string()});
        while (!mWrapped.empty() && (mWrapped.back() == '\n' || mWrapped.back() == '\r')) mWrapped.pop_back();
    }
    return mWrapped;
}

std::string CdnPublisher::UpdateInfoReply(const std::string& cdnUrl, const std::string& appVer, int hotUpdate) const {
    nlohmann::ordered_json reply;
    reply["cdn"] = cdnUrl;
    reply["store"] = "https://store.example.test/app";
    reply["app_ver"] = appVer;
    reply["hotUpdate"] = hotUpdate;
    reply["getGuestCode"] = "http://127.0.0.1:1/guest_code";
    reply["signup"] = "http://127.0.0.1:1/signup";
    reply["ip"] = "127.0.0.1";
    reply["port"] = "7100";
    reply["serverState"] = 1;
    // The first reply may start updatetool here, and so can throw.
    reply["tt_key"] = WrappedSessionKey();
    reply["verify"] = "0";
    reply["verify_key"] = "";
    return reply.dump();
}

}  // namespace testsupport
