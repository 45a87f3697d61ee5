#include "Core/HotUpdate/UpdateInfoReply.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Core/HotUpdate/HotUpdateParse.h"
#include "Core/Util/Utils.h"

namespace {

// A JSON value's text form: a string as it is, a number as its decimal text.
std::string TextForm(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// A 32-bit integer from a JSON number or a numeric string; none when it is neither.
std::optional<int32_t> IntegerForm(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto n = value.get<uint64_t>();
            if (n <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(n);
            return std::nullopt;
        }
        const auto n = value.get<int64_t>();
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(n);
        return std::nullopt;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::trunc(d) == d && d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(d);
        return std::nullopt;
    }
    int32_t n = 0;
    if (value.is_string() && HotUpdateParse::TryParseInt32(value.get<std::string>(), n)) return n;
    return std::nullopt;
}

}  // namespace

UpdateInfoReply UpdateInfoReply::Parse(const std::string& content) {
    nlohmann::json reply = nlohmann::json::parse(content, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) throw std::runtime_error("the reply is no JSON object");
    auto value = [&reply](const char* key) -> const nlohmann::json* {
        auto it = reply.find(key);
        return it == reply.end() || it->is_null() ? nullptr : &*it;
    };
    auto text = [&](const char* key) -> std::optional<std::string> {
        if (const auto* v = value(key)) return TextForm(*v);
        return std::nullopt;
    };
    auto integer = [&](const char* key) -> std::optional<int32_t> {
        const auto* v = value(key);
        if (!v) return std::nullopt;
        auto n = IntegerForm(*v);
        if (!n) throw std::runtime_error(std::string("\"") + key + "\" is no integer");
        return n;
    };
    UpdateInfoReply r;
    r.cdn = text("cdn");
    r.store = text("store");
    if (auto appVer = text("app_ver")) {
        try {
            r.appVer = Utils::CalacAppVersion(*appVer);
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("\"app_ver\" is no version: ") + e.what());
        }
    }
    r.hotUpdate = integer("hotUpdate");
    r.getGuestCode = text("getGuestCode");
    r.signup = text("signup");
    r.ip = text("ip");
    r.port = text("port");
    r.serverState = integer("serverState");
    r.ttKey = text("tt_key");
    r.verify = text("verify");
    r.verifyKey = text("verify_key");
    return r;
}

