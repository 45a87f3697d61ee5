#include <gtest/gtest.h>

#include <string>

#include "Core/Util/HmacSHA256Util.h"
#include "CryptoTestKeys.h"

namespace {

using cryptotest::DecodeB64;

std::string HexOfSignature(const std::string& signature) {
    cryptotest::Bytes bytes = DecodeB64(signature);
    return std::string(bytes.begin(), bytes.end());
}

TEST(HmacSHA256UtilTest, Rfc4231VectorsOverTheJoinedParts) {
    struct Case {
        std::string key, a, b, c, d, hex;
    } cases[] = {
        // Test case 1: key 0x0b x 20, "Hi There".
        {std::string(20, '\x0b'), "Hi", " ", "The", "re",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        // Test case 2: key "Jefe", "what do ya want for nothing?".
        {"Jefe", "what do ", "ya want ", "for ", "nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        // The same message split elsewhere: the parts are joined with no separator.
        {"Jefe", "", "what do ya want for nothing?", "", "",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    };
    for (const auto& c : cases) {
        std::string signature = HmacSHA256Util::GenerateSignature(c.a, c.b, c.c, c.d, c.key);
        EXPECT_EQ(signature.size(), 88u);
        EXPECT_EQ(HexOfSignature(signature), c.hex);
    }
}

TEST(HmacSHA256UtilTest, SecretTextIsTheKeyAsItIsAndEmptyPartsWork) {
    // A hex-looking secret is used as text, not decoded: "00" is the two bytes '0' '0'.
    std::string asText = HmacSHA256Util::GenerateSignature("HMAC-SHA256", "1700000000", "12345678", "{}", "00");
    std::string asByte = HmacSHA256Util::GenerateSignature("HMAC-SHA256", "1700000000", "12345678", "{}",
                                                           std::string(1, '\0'));
    EXPECT_NE(asText, asByte);
    // Parts keep their order.
    EXPECT_NE(HmacSHA256Util::GenerateSignature("a", "b", "", "", "k"),
              HmacSHA256Util::GenerateSignature("b", "a", "", "", "k"));

    std::string empty = HmacSHA256Util::GenerateSignature("", "", "", "", "");
    ASSERT_EQ(empty.size(), 88u);
    EXPECT_EQ(empty.substr(86), "==");
    // RFC 2104 with an empty key and an empty message.
    EXPECT_EQ(HexOfSignature(empty), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

}  // namespace
