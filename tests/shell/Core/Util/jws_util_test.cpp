#include <gtest/gtest.h>

#include <string>

#include "Core/Util/JWSUtil.h"
#include "engine/core/Console.h"

namespace {

using Util::JWSUtil;

const char* kTooFewParts = "JWSUtil DecodeJwsPayload: 无效的 JWS 格式，JWS 字符串少于 3 部分。";

TEST(JWSUtilTest, TextsOfFewerThanThreePartsAreLoggedAndGiveEmpty) {
    for (const char* jws : {"", "no-points-at-all", "header.payload"}) {
        engine::ScopedConsoleCapture capture;
        EXPECT_EQ(JWSUtil::DecodeJwsPayload(jws), "") << jws;
        EXPECT_EQ(capture.Messages(engine::LogType::Log), std::vector<std::string>{kTooFewParts}) << jws;
    }
}

TEST(JWSUtilTest, Base64UrlPayloadWithoutPaddingIsDecoded) {
    const std::pair<const char*, const char*> cases[] = {
        // 74 characters: two '=' are added.
        {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkpvaG4gRG9lIiwiaWF0IjoxNTE2MjM5MDIyfQ.sig",
         R"({"sub":"1234567890","name":"John Doe","iat":1516239022})"},
        // 19 characters, one '=' added, '_' of base64url.
        {"h.eyJuIjoiw7vDv8K_In0.s", "{\"n\":\"\xC3\xBB\xC3\xBF\xC2\xBF\"}"},
        // 16 characters, nothing added, '-' of base64url; more than three parts are fine.
        {"h.eyJhIjoifn5-PyJ9.s.extra", R"({"a":"~~~?"})"},
        // Header and signature are not read at all.
        {"..", ""},
        {"%%%.eyJhIjoifn5-PyJ9.%%%", R"({"a":"~~~?"})"},
    };
    for (auto [jws, payload] : cases) {
        engine::ScopedConsoleCapture capture;
        EXPECT_EQ(JWSUtil::DecodeJwsPayload(jws), payload) << jws;
        EXPECT_EQ(capture.Lines().size(), 0u) << jws;
    }
}

TEST(JWSUtilTest, UndecodablePayloadsGiveEmptyWithoutLogging) {
    for (const char* jws : {"h.eyJhI.s",             // 5 characters: a remainder of one cannot be padded
                            "h.eyJh=joifn5-PyJ9.s",  // padding inside the text
                            "h.ey*hIjoifn5-PyJ9.s",  // outside the alphabet
                            "h.eyJhIjoifn5-PyJ9==.s"}) {  // padding given and then added again
        engine::ScopedConsoleCapture capture;
        EXPECT_EQ(JWSUtil::DecodeJwsPayload(jws), "") << jws;
        EXPECT_EQ(capture.Lines().size(), 0u) << jws;
    }
}

TEST(JWSUtilTest, PayloadBytesThatAreNotUtf8BecomeReplacementCharacters) {
    // "-_8" is base64url of FB FF, which is not UTF-8.
    EXPECT_EQ(JWSUtil::DecodeJwsPayload("h.-_8.s"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
