// The update-info reply's conversions, key by key.
#include <gtest/gtest.h>

#include <string>

#include "Core/HotUpdate/UpdateInfoReply.h"

namespace {

TEST(UpdateInfoReplyTest, ConvertsEachKeyOrLeavesItUnset) {
    const auto r = UpdateInfoReply::Parse(R"({"cdn": "http://c/x", "store": 5, "app_ver": "1.2.3", "hotUpdate": "7",
        "getGuestCode": null, "ip": 127.5, "port": "7100", "serverState": -2, "tt_key": "k", "extra": [1]})");
    EXPECT_EQ(r.cdn, "http://c/x");
    EXPECT_EQ(r.store, "5");  // a number's text form
    EXPECT_EQ(r.appVer, 10203);
    EXPECT_EQ(r.hotUpdate, 7);  // a numeric string is an integer
    EXPECT_FALSE(r.getGuestCode.has_value());  // null is as missing
    EXPECT_FALSE(r.signup.has_value());
    EXPECT_EQ(r.ip, "127.5");
    EXPECT_EQ(r.port, "7100");
    EXPECT_EQ(r.serverState, -2);
    EXPECT_EQ(r.ttKey, "k");
    EXPECT_FALSE(r.verify.has_value());
}

TEST(UpdateInfoReplyTest, RefusesWhatCannotBeApplied) {
    const char* bad[] = {
        "",                               // no JSON
        "not json",                       //
        "[]",                             // no object
        "\"text\"",                       //
        R"({"hotUpdate": 1.5})",          // no integer
        R"({"hotUpdate": "one"})",        //
        R"({"hotUpdate": true})",         //
        R"({"serverState": 4294967296})", // beyond 32 bits
        R"({"serverState": "99999999999"})",
        R"({"app_ver": "1.x.3"})",        // no version
    };
    for (const char* body : bad) EXPECT_THROW(UpdateInfoReply::Parse(body), std::runtime_error) << body;
    EXPECT_EQ(UpdateInfoReply::Parse(R"({"hotUpdate": 2.0})").hotUpdate, 2);  // an integral number
}

}  // namespace
