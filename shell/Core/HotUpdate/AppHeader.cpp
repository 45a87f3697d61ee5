#include "Core/HotUpdate/AppHeader.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "Core/File/FilePathMgr.h"
#include "Core/File/FileUtil.h"
#include "Core/File/PathUtil.h"
#include "Core/HotUpdate/HotUpdateParse.h"
#include "Core/Util/AESUtils.h"
#include "Core/Util/CryptoSettings.h"
#include "Core/Util/Log.h"
#include "Core/Util/StringUtils.h"
#include "Core/Util/Utils.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/Encoding.h"
#include "engine/core/Exceptions.h"

namespace {

bool EndsWith(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

std::string LocalTimeText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

// The class library's integer parse: an overflow error for digits that do not fit, a format
// error for anything else that is no integer.
int32_t ParseInt32OrRaise(std::string_view text) {
    int32_t value = 0;
    if (HotUpdateParse::TryParseInt32(text, value)) return value;
    std::string_view digits = text.substr(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    digits = digits.substr(0, digits.find_last_not_of(" \t\n\v\f\r") + 1);
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos)
        throw engine::OverflowException("Value was either too large or too small for an Int32.");
    throw engine::FormatException("Input string was not in a correct format.");
}

}  // namespace

AppHeader::AppHeader() { Reset(); }

void AppHeader::Reset() {
    mAppVersionText = "0.0.0";
    mResVersionText = "0";
    mClientVersionText = "0";
    mAppVersionCode = 0;
    mResVersionValue = 0;
    mClientVersionValue = 0;
    mAppUrl.clear();
    mServerDataUrl.clear();
    mServerListUrl.clear();
    mAssetBundleVersion.clear();
    mInited = false;
}

void AppHeader::CopyHeader(const AppHeader& header) {
    if (&header == this) {
        mInited = true;
        return;
    }
    mAppVersionText = header.mAppVersionText;
    mAppUrl = header.mAppUrl;
    mResVersionText = header.mResVersionText;
    mServerListUrl = header.mServerListUrl;
    mClientVersionText = header.mClientVersionText;
    mServerDataUrl = header.mServerDataUrl;
    mChannel = header.mChannel;
    mAssetBundleVersion = header.mAssetBundleVersion;
    mCdnAssetBundleVersion = header.mCdnAssetBundleVersion;
    mAppVersionCode = header.mAppVersionCode;
    mResVersionValue = header.mResVersionValue;
    mClientVersionValue = header.mClientVersionValue;
    mData = header.mData;
    mInited = true;
}

void AppHeader::SetValue(std::string_view key, std::string_view value) {
    struct Target {
        const char* ending;
        std::string AppHeader::* text;
    };
    static const Target targets[] = {
        {KeyAppVersion, &AppHeader::mAppVersionText},  {KeyAppUrl, &AppHeader::mAppUrl},
        {KeyResVersion, &AppHeader::mResVersionText},  {KeyResBaseURI, &AppHeader::mServerDataUrl},
        {KeyServerListUrl, &AppHeader::mServerListUrl}, {KeyAssetBundle, &AppHeader::mAssetBundleVersion},
        {KeyChannel, &AppHeader::mChannel},
    };
    auto firstPart = [&]() -> std::string {
        auto parts = HotUpdateParse::SplitDropEmpty(value, SepDelimiter, 1);
        if (parts.empty()) throw engine::FormatException("empty value for header key " + std::string(key));
        return std::string(HotUpdateParse::Trim(parts[0]));
    };
    for (const auto& target : targets) {
        if (EndsWith(key, target.ending)) {
            this->*target.text = firstPart();
            return;
        }
    }
    if (EndsWith(key, KeyCdnMd5)) {
        mCdnAssetBundleVersion = firstPart();
    } else if (EndsWith(key, KeyClientVersion)) {
        mClientVersionText = firstPart();
    }
}

bool AppHeader::LoadFromString(std::optional<std::string_view> str, std::optional<std::string_view> delimiter) {
    try {
        if (!str || str->empty()) return false;
        std::string plain = Util::AESUtils::AESDecrypt(*str, Util::CryptoSettings::HeaderKey());
        Log::d(plain);
        // The text that must not be empty is the decrypted one: a header sealed from nothing
        // is no header.
        if (plain.empty() || !delimiter || delimiter->empty()) return false;

        std::string text = StringUtils::RemoveUTF8BOM(plain);
        std::vector<std::string_view> lines;
        std::string_view rest = text;
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            // CRLF counts as one line end; a CR anywhere else stays in the line.
            if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!line.empty()) lines.push_back(line);
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            size_t at = it->find(*delimiter);
            if (at == std::string_view::npos) continue;
            SetValue(it->substr(0, at), it->substr(at + delimiter->size()));
        }
        return true;
    } catch (...) {
        return false;
    }
}

void AppHeader::AfterLoad() {
    mInited = true;
    mAppVersionCode = Utils::CalacAppVersion(mAppVersionText);
    int32_t res = 0;
    if (HotUpdateParse::TryParseInt32(mResVersionText, res)) mResVersionValue = res;
    mClientVersionValue = ParseInt32OrRaise(mClientVersionText);
}

void AppHeader::LoadFromFile(std::optional<std::string_view> path) {
    if (!path) throw engine::ArgumentNullException("path");
    if (path->empty()) throw engine::ArgumentException("path length <= 0");
    std::string text;
    {
        auto reader = FileUtil::OpenTextReader(std::string(*path), engine::FileMode::Open, engine::FileAccess::Read,
                                               engine::FileShare::Read, engine::Encoding::UTF8());
        text = reader->ReadToEnd();
        reader->Close();
    }
    mData = text;
    if (!LoadFromString(*mData, Delimiter)) return;
    AfterLoad();
}

void AppHeader::LoadFromBytes(std::optional<std::span<const uint8_t>> bytes) {
    if (!bytes) throw engine::ArgumentNullException("bytes");
    if (bytes->empty()) throw engine::ArgumentException("bytes.Length=" + std::to_string(bytes->size()));
    mData = engine::utf8::Sanitize(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!LoadFromString(*mData, Delimiter)) return;
    AfterLoad();
}

std::string AppHeader::BuildText(std::string_view delimiter) const {
    std::string text;
    text.reserve(512);
    auto line = [&](std::string_view content) { text.append(content).append("\r\n"); };
    auto entry = [&](const char* key, std::string_view value, bool gap) {
        text.append(key).append(delimiter).append(value).append("\r\n");
        if (gap) text.append("\r\n");
    };
    line("/********** Generated by resource builder automatically **************/");
    line("/********** !!! DO NOT MODIFY !!! **************/");
    line("");
    line("/********** " + LocalTimeText() + " **************/");
    line("");
    entry(KeyAppVersion, mAppVersionText, true);
    entry(KeyAppUrl, mAppUrl, true);
    entry(KeyResVersion, mResVersionText, true);
    entry(KeyServerListUrl, mServerListUrl, true);
    entry(KeyClientVersion, mClientVersionText, true);
    entry(KeyResBaseURI, mServerDataUrl, true);
    entry(KeyChannel, mChannel, true);
    entry(KeyAssetBundle, mAssetBundleVersion, false);
    entry(KeyCdnMd5, mCdnAssetBundleVersion.value_or(std::string()), false);
    return text;
}

std::string AppHeader::SealedText(std::string_view delimiter) const {
    std::string text = BuildText(delimiter);
    Log::d("写入头文件。。。。。str=" + text);
    return Util::AESUtils::AESEncrypt(text, Util::CryptoSettings::HeaderKey());
}

void AppHeader::WriteToStream(engine::StreamWriter& writer, std::string_view delimiter) {
    writer.Write(SealedText(delimiter));
}

void AppHeader::WriteToFile(std::optional<std::string_view> path) {
    if (!path) throw engine::ArgumentNullException("path");
    if (path->empty()) throw engine::ArgumentException("path.Length=" + std::to_string(path->size()));
    std::string file(*path);
    // Relative names resolve as FileUtil::OpenFileStream resolves them.
    if (!PathUtil::IsPathRooted(file))
        if (auto resolved = FilePathMgr::GetInstance()->GetFullPathName(file)) file = *resolved;
    // Sealed before anything is written, and swapped in whole (temporary beside it, flushed,
    // renamed): a failing encryption or a crash at any instant keeps the stored header intact.
    engine::WriteFileAtomically(file, SealedText(Delimiter));
}
