// updatetool: the resource builder's side of the hot update. From a folder of bundle files and
// a stage table it writes, into the output folder:
//   Md5Config.txt     the files of stage 0 and below (the start-up update's main list),
//   CdnMd5Config.txt  the files of stage 1 and above (fetched stage by stage later),
//   Header.bin        the version header, encrypted with the header key.
// Each list line is name, MD5 (lower-case), stage and size in kilobytes (rounded up), joined by
// two TABs; lines are in name order. The header's list versions are the MD5s of the two list
// files unless given.
//
// usage: updatetool --bundles DIR --out DIR --deployment FILE --app-version X.Y.Z
//                   --res-version N --client-version N --res-url URL --server-list-url URL
//                   --channel TEXT --app-url URL [--stages FILE] [--list-version TEXT]
//                   [--cdn-list-version TEXT]
// Every header value must be non-empty (the reader refuses a header with an empty value) and
// free of TABs and line breaks. The app version must read back in the shell as the version it
// spells: decimal parts one '.' apart, no leading zeros, every part after the first below 100.
// --deployment names a deployment.json holding "aes_iv" and "header_key". The files
// "Md5Config.txt", "CdnMd5Config.txt" and "Header.bin" at the top of the bundle folder are not
// bundles and are left out, so the output folder may be the bundle folder.
//
//        updatetool wrap-key --deployment FILE --key-file FILE
// prints the update-info reply's "tt_key" for a session key: the Base64 RSA ciphertext (PKCS#1
// v1.5, under the deployment's "rsa_public_key_blob") of the raw key that the key file holds as
// Base64 text (16, 24 or 32 bytes), as AESUtils::SetKey unwraps it.
// Exit status 0 on success, 1 on a failure (with a message), 2 on a usage error.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Config/DeploymentSettings.h"
#include "Core/HotUpdate/AppHeader.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "Core/HotUpdate/HotUpdateParse.h"
#include "Core/Util/Base64.h"
#include "Core/Util/FileRSAUtil.h"
#include "Core/Util/RSAUtils.h"
#include "Core/Util/Utils.h"
#include "StageTable.h"
#include "engine/core/Console.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMainList = "Md5Config.txt";
constexpr const char* kStagedList = "CdnMd5Config.txt";

int Usage(const std::string& problem) {
    std::fprintf(stderr, "updatetool: %s\n", problem.c_str());
    std::fprintf(stderr,
                 "usage: updatetool --bundles DIR --out DIR --deployment FILE --app-version X.Y.Z --res-version N\n"
                 "                  --client-version N --res-url URL --server-list-url URL --channel TEXT --app-url URL\n"
                 "                  [--stages FILE] [--list-version TEXT] [--cdn-list-version TEXT]\n"
                 "       updatetool wrap-key --deployment FILE --key-file FILE\n");
    return 2;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const fs::path& path) {
    auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Every bundle file below `root`, by its name relative to it with '/' separators, sorted.
std::vector<std::string> BundleNames(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string name = entry.path().lexically_relative(root).generic_string();
        if (name == kMainList || name == kStagedList || name == AppHeader::ResHdrFileName) continue;
        if (name.find_first_of("\t\r\n") != std::string::npos || !AssetMd5Mgr::IsSafeAssetName(name))
            throw std::runtime_error("a bundle name cannot go into a list: " + name);
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Why the shell would not read `version` back as the version it spells, or the empty text. The
// shell splits it on '.', drops empty parts, reads each part as a 32-bit integer (leading zeros,
// a sign and blanks pass) and weights the parts by powers of 100 from the last, in 32 bits that
// wrap. So only plain decimal parts, one '.' apart, read back as meant: no empty part, no sign,
// blank or leading zero, every part after the first below 100 (a larger one carries into the
// part before it), and a code that stays below 2^31.
std::string AppVersionProblem(const std::string& version) {
    std::string problem;
    int64_t code = 0;
    size_t start = 0;
    for (bool first = true; problem.empty(); first = false) {
        const size_t end = std::min(version.find('.', start), version.size());
        const std::string part = version.substr(start, end - start);
        if (part.empty())
            problem = "it has an empty part";
        else if (part.find_first_not_of("0123456789") != std::string::npos)
            problem = "a part is not decimal digits";
        else if (part.size() > 1 && part[0] == '0')
            problem = "a part has a leading zero";
        else if (part.size() > 10 || (!first && std::stoll(part) >= 100))
            problem = first ? "the number is too large" : "a part after the first is 100 or more";
        else if ((code = code * 100 + std::stoll(part)) > std::numeric_limits<int32_t>::max())
            problem = "its version code passes 2^31 - 1";
        if (end == version.size()) break;
        start = end + 1;
    }
    if (problem.empty()) return {};
    try {
        return problem + " (the shell would read it as version code " + std::to_string(Utils::CalacAppVersion(version)) +
               ")";
    } catch (const std::exception&) {
        return problem + " (the shell could not read it)";
    }
}

// updatetool wrap-key --deployment FILE --key-file FILE
int WrapKey(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 2; i < argc; i += 2) {
        std::string key = argv[i];
        if ((key != "--deployment" && key != "--key-file") || i + 1 >= argc) return Usage("bad argument " + key);
        options[key.substr(2)] = argv[i + 1];
    }
    if (!options.count("deployment") || !options.count("key-file"))
        return Usage("wrap-key needs --deployment and --key-file");
    try {
        DeploymentSettings::LoadFromText(ReadText(options["deployment"]));
        std::string keyText = ReadText(options["key-file"]);
        while (!keyText.empty() && (keyText.back() == '\n' || keyText.back() == '\r')) keyText.pop_back();
        const size_t size = Util::Base64::Decode(keyText).size();
        if (size != 16 && size != 24 && size != 32)
            throw std::runtime_error("the key file must hold Base64 of 16, 24 or 32 bytes");
        std::printf("%s\n", Util::FileRSAUtil::RSAEncryptBase64(keyText).c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "updatetool: %s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "wrap-key") return WrapKey(argc, argv);
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; i += 2) {
        std::string key = argv[i];
        if (key.rfind("--", 0) != 0 || i + 1 >= argc) return Usage("bad argument " + key);
        options[key.substr(2)] = argv[i + 1];
    }
    static const char* known[] = {"bundles", "out",     "deployment",   "app-version",  "res-version",
                                  "client-version", "stages", "res-url", "server-list-url", "channel",
                                  "app-url", "list-version", "cdn-list-version"};
    for (const auto& [key, value] : options)
        if (std::find(std::begin(known), std::end(known), key) == std::end(known)) return Usage("unknown option --" + key);
    for (const char* required : {"bundles", "out", "deployment", "app-version", "res-version", "client-version",
                                 "res-url", "server-list-url", "channel", "app-url"})
        if (!options.count(required)) return Usage(std::string("--") + required + " is required");
    for (const char* value : {"app-version", "res-version", "client-version", "res-url", "server-list-url", "channel",
                              "app-url", "list-version", "cdn-list-version"}) {
        auto it = options.find(value);
        if (it != options.end() && (it->second.empty() || it->second.find_first_of("\t\r\n") != std::string::npos))
            return Usage(std::string("--") + value + " must be non-empty, without TABs or line breaks");
    }
    int32_t number = 0;
    if (!HotUpdateParse::TryParseInt32(options["res-version"], number) ||
        !HotUpdateParse::TryParseInt32(options["client-version"], number))
        return Usage("--res-version and --client-version are decimal integers");
    if (const std::string problem = AppVersionProblem(options["app-version"]); !problem.empty())
        return Usage("--app-version " + options["app-version"] + ": " + problem);

    try {
        // The shell's debug lines (the header text) stay out of the tool's output.
        engine::ScopedConsoleCapture quiet;
        DeploymentSettings::LoadFromText(ReadText(options["deployment"]));
        const fs::path bundles = options["bundles"], out = options["out"];
        if (!fs::is_directory(bundles)) throw std::runtime_error("no bundle folder " + bundles.string());
        StageTable stages = options.count("stages") ? StageTable::Parse(ReadText(options["stages"])) : StageTable();

        AssetMd5Mgr mainList, stagedList;
        for (const auto& name : BundleNames(bundles)) {
            auto bytes = ReadBytes(bundles / name);
            auto cfg = std::make_shared<AssetMd5Cfg>();
            cfg->mAssetName = name;
            cfg->mMd5 = Util::RSAUtils::GetMd5(bytes);
            cfg->mState = stages.StageOf(name);
            cfg->length = static_cast<int64_t>((bytes.size() + 1023) / 1024);
            (cfg->mState <= 0 ? mainList : stagedList).mAssetDict.Set(name, cfg);
        }
        fs::create_directories(out);
        mainList.SaveFile((out / kMainList).string());
        stagedList.SaveFile((out / kStagedList).string());

        AppHeader header;
        header.appVersion() = options["app-version"];
        header.resVsersion() = options["res-version"];
        header.clientVersion() = options["client-version"];
        header.serverDataUrl() = options["res-url"];
        header.getServerListUrl() = options["server-list-url"];
        header.channel() = options["channel"];
        header.appUrl() = options["app-url"];
        header.assetBundleVersion() = options.count("list-version") ? options["list-version"]
                                                                    : Util::RSAUtils::GetMd5(ReadBytes(out / kMainList));
        header.cdnassetBundleVersion() = options.count("cdn-list-version")
                                             ? options["cdn-list-version"]
                                             : Util::RSAUtils::GetMd5(ReadBytes(out / kStagedList));
        header.WriteToFile((out / AppHeader::ResHdrFileName).string());
        std::printf("%zu files in %s, %zu in %s\n", mainList.mAssetDict.Count(), kMainList,
                    stagedList.mAssetDict.Count(), kStagedList);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "updatetool: %s\n", e.what());
        return 1;
    }
}
