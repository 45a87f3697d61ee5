// The update-info service's reply, converted before any of it is applied: the step machine
// (HotUpdateMgr, step 7) writes the keys into AppConfig in this order only when every present
// key converts, so a reply with one bad key changes nothing and counts as a failed attempt.
// A key that is missing or null stays unset. Text keys take the text form of their value (a
// string as it is, a number as its decimal text); "app_ver" becomes its version code
// (Utils::CalacAppVersion); "hotUpdate" and "serverState" must be 32-bit integers, as JSON
// integers or numeric strings. Stateless; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct UpdateInfoReply {
    std::optional<std::string> cdn, store;
    std::optional<int32_t> appVer, hotUpdate;
    std::optional<std::string> getGuestCode, signup, ip, port;
    std::optional<int32_t> serverState;
    std::optional<std::string> ttKey, verify, verifyKey;

    // Throws std::runtime_error naming the problem: a body that is no JSON object, or a key that
    // does not convert.
    static UpdateInfoReply Parse(const std::string& content);
};
