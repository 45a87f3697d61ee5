// The version header of a set of installed resources, stored as "Header.bin": the application,
// resource and client versions, the two service URLs needed before any server is reached, the
// channel and the versions of the two MD5 lists. The update step machine reads the packaged,
// the stored and the published header with it, copies one into another and writes the winner
// back under the writable bundle root; the resource builder writes the other two in the same
// layout (tools/updatetool).
//
// The file is Base64 text, with no byte-order mark and no line break, of the AES-128-CBC
// ciphertext (AESUtils, header key and IV from the deployment settings) of the header text: key,
// two TABs, value lines. The reader takes any lines in any order, CRLF or LF, ignores lines
// without two TABs and applies lines last to first, so the first line of a key wins; a key is
// matched by its ending ("MinAppVersion" sets appVersion). Loading never clears fields first.
//
// Main thread only; no locks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Core/Singleton/ObjectBase.h"
#include "engine/io/TextIO.h"

class AppHeader : public ObjectBase {
public:
    static constexpr const char* ResHdrFileName = "Header.bin";
    static constexpr const char* KeyAppVersion = "AppVersion";
    static constexpr const char* KeyAppUrl = "AppUrl";
    static constexpr const char* KeyResVersion = "ResVersion";
    static constexpr const char* KeyClientVersion = "ClientVersion";
    static constexpr const char* KeyAssetBundle = "AssetBundle";
    static constexpr const char* KeyResBaseURI = "ResUrl";
    static constexpr const char* KeyServerListUrl = "ServerListUrl";
    static constexpr const char* KeyChannel = "Channel";
    static constexpr const char* KeyCdnMd5 = "CdnMd5";
    static constexpr std::string_view Delimiter = "\t\t";
    static constexpr std::string_view SepNewLineUnix = "\n";
    static constexpr std::string_view SepDelimiter = Delimiter;

    // As after Reset, with an empty channel and no cdnassetBundleVersion or mData.
    AppHeader();

    // Dotted application version ("1.2.3").
    std::string& appVersion() { return mAppVersionText; }
    const std::string& appVersion() const { return mAppVersionText; }
    std::string& appUrl() { return mAppUrl; }
    const std::string& appUrl() const { return mAppUrl; }
    // Resource version, a decimal integer as text (the name is spelled so).
    std::string& resVsersion() { return mResVersionText; }
    const std::string& resVsersion() const { return mResVersionText; }
    std::string& getServerListUrl() { return mServerListUrl; }
    const std::string& getServerListUrl() const { return mServerListUrl; }
    std::string& clientVersion() { return mClientVersionText; }
    const std::string& clientVersion() const { return mClientVersionText; }
    // URL of the update-info service.
    std::string& serverDataUrl() { return mServerDataUrl; }
    const std::string& serverDataUrl() const { return mServerDataUrl; }
    std::string& channel() { return mChannel; }
    const std::string& channel() const { return mChannel; }
    // Version of the main list "Md5Config.txt"; headers are compared on it as text.
    std::string& assetBundleVersion() { return mAssetBundleVersion; }
    const std::string& assetBundleVersion() const { return mAssetBundleVersion; }
    // Version of the staged list "CdnMd5Config.txt"; absent until set or loaded, then written
    // as nothing.
    std::optional<std::string>& cdnassetBundleVersion() { return mCdnAssetBundleVersion; }
    const std::optional<std::string>& cdnassetBundleVersion() const { return mCdnAssetBundleVersion; }
    // Version code of appVersion, integer values of resVsersion and clientVersion, set by a
    // successful load.
    int32_t& mAppVersion() { return mAppVersionCode; }
    int32_t mAppVersion() const { return mAppVersionCode; }
    int32_t& mResVersion() { return mResVersionValue; }
    int32_t mResVersion() const { return mResVersionValue; }
    int32_t& mClientVersion() { return mClientVersionValue; }
    int32_t mClientVersion() const { return mClientVersionValue; }

    // Set by a successful load and by CopyHeader, cleared by Reset.
    bool mInited = false;
    // The file text last read by LoadFromFile or LoadFromBytes (still encrypted), or the
    // source's after CopyHeader.
    std::optional<std::string> mData;

    // Versions "0.0.0", "0", "0", the three integers 0, the URLs and assetBundleVersion empty,
    // mInited cleared; channel, cdnassetBundleVersion and mData stay.
    void Reset();
    // Every property and mData of `header`; sets mInited whatever the source's flag.
    void CopyHeader(const AppHeader& header);

    // Reads the file as UTF-8 (a leading byte-order mark dropped) and loads it. Null path:
    // engine::ArgumentNullException "path"; empty: ArgumentException "path length <= 0"; the
    // file's open errors pass on. A clientVersion that is no integer raises
    // engine::FormatException (or OverflowException) after mInited is set.
    void LoadFromFile(std::optional<std::string_view> path);
    // Loads the file's bytes, decoded as UTF-8 (a byte-order mark stays and spoils the Base64).
    // Null: ArgumentNullException "bytes"; empty: ArgumentException "bytes.Length=0".
    void LoadFromBytes(std::optional<std::span<const uint8_t>> bytes);
    // Decrypts and parses; true on success. Never raises: bad Base64, a wrong key, a missing
    // key setting, a null or empty input, a text that decrypts to nothing, a null or empty
    // delimiter (checked after the plain text is logged) and a recognised key with an empty
    // value give false (lines below the failing one have then been applied).
    bool LoadFromString(std::optional<std::string_view> str, std::optional<std::string_view> delimiter);
    // Applies one line: the value's first part (split on two TABs, empty parts dropped),
    // trimmed, goes to the first property whose key ends `key`; an unknown key is ignored. A
    // known key with no part raises engine::FormatException.
    void SetValue(std::string_view key, std::string_view value);

    // Writes the header as "Header.bin" at `path`, creating its folder. The file is replaced
    // whole (a temporary beside it, flushed, renamed over it), so it holds the old header or the
    // new one whatever instant the process dies. Null path: ArgumentNullException "path"; empty:
    // ArgumentException "path.Length=0"; file errors: engine::IOException.
    void WriteToFile(std::optional<std::string_view> path);
    // Builds the header text with `delimiter` between keys and values, encrypts it and writes
    // the Base64 text to `writer`.
    void WriteToStream(engine::StreamWriter& writer, std::string_view delimiter);

    // The plain header text as WriteToStream encrypts it (with the current local time).
    std::string BuildText(std::string_view delimiter) const;

private:
    // BuildText, logged, then encrypted under the header key: the text WriteToStream writes.
    std::string SealedText(std::string_view delimiter) const;

public:

private:
    void AfterLoad();

    std::string mAppVersionText;
    std::string mAppUrl;
    std::string mResVersionText;
    std::string mServerListUrl;
    std::string mClientVersionText;
    std::string mServerDataUrl;
    std::string mChannel;
    std::string mAssetBundleVersion;
    std::optional<std::string> mCdnAssetBundleVersion;
    int32_t mAppVersionCode = 0;
    int32_t mResVersionValue = 0;
    int32_t mClientVersionValue = 0;
};
