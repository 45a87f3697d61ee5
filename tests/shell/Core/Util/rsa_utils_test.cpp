/*
 * Exercises RSAUtils with XML and PEM keys and uses OpenSSL as the second opinion, so an error
 * shared by the class's own encrypt and decrypt would still show. Most tests take the two halves
 * of one 1024-bit pair, written out as XML or PEM text, and compare what comes back from
 * decryption with the original bytes. The fixture loads the deployment settings before a test and
 * resets them afterwards, because the default key for encrypting an MD5 digest comes from there.
 * Pem and Der convert between key text and raw DER, which lets a test alter single bytes of a
 * working key and check the error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/Config/DeploymentSettings.h"
#include "Core/Util/Base64.h"
#include "Core/Util/RSAUtils.h"
#include "Core/Util/RsaKeyFormats.h"
#include "CryptoTestKeys.h"
#include "engine/core/Exceptions.h"

namespace {

using namespace cryptotest;
using Util::RSAUtils;
using Util::RsaKeyFormats;

class RSAUtilsTest : public ::testing::Test {
protected:
    // Loaded again for every test, since one test removes a setting; without the reload and the
    // reset that change could reach other tests.
    void SetUp() override { LoadTestSettings(); }
    void TearDown() override { DeploymentSettings::Reset(); }
    static const Pkey& Pair() { return TestKeys::Get().sessionPair; }
};

TEST_F(RSAUtilsTest, GetMd5GivesLowerCaseHexOfTheRfc1321Suite) {
    // Besides the empty input, the lengths matter: 62 and 80 bytes no longer fit one 64-byte block
    // once MD5 adds its 9 bytes of padding and length, so those rows run through a second block.
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto [input, md5] : cases) EXPECT_EQ(RSAUtils::GetMd5(AsBytes(input)), md5) << input;
}

TEST_F(RSAUtilsTest, XmlKeysWorkWithAnySpacingAndAgreeWithOpenSsl) {
    const std::string privateXml = XmlKey(Pair(), true, "\r\n  ");
    for (const std::string sep : {"", "\r\n", " \t\n"}) {
        const std::string publicXml = XmlKey(Pair(), false, sep);
        // 117 bytes is the longest text that fits: the modulus has 128 bytes and the padding takes
        // 11. The limit counts bytes, so the two Chinese characters use 6 of them.
        for (const std::string& text : {std::string(), std::string("hello"), std::string("中文"), std::string(117, 'x')}) {
            std::string cipher = RSAUtils::RSAEncrypt(text, publicXml);
            // The cipher is as long as the modulus whatever the text: 128 bytes make 43 Base64
            // groups of 4 characters, which is 172.
            EXPECT_EQ(cipher.size(), 172u);
            EXPECT_EQ(RSAUtils::RSADecrypt(cipher, privateXml), text);
            EXPECT_EQ(OpenSslRsaDecrypt(Pair(), DecodeB64(cipher)), AsBytes(text));
        }
        EXPECT_THROW(RSAUtils::RSAEncrypt(std::string(118, 'x'), publicXml), engine::CryptographicException);
    }
    // The opposite direction: OpenSSL encrypts with the public half and the class decrypts with
    // the private XML.
    EXPECT_EQ(RSAUtils::RSADecrypt(B64(OpenSslRsaEncrypt(Pair(), AsBytes("from openssl"))), XmlKey(Pair(), true)),
              "from openssl");
}

TEST_F(RSAUtilsTest, XmlElementsAreReadByNameInAnyOrder) {
    // The class library writes Modulus first; other writers need not.
    std::string xml = "<?xml version=\"1.0\"?>\n<RSAKeyValue xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
                      "<D>" + XmlNumber(Pair(), OSSL_PKEY_PARAM_RSA_D) + "</D>"
                      "<InverseQ>" + XmlNumber(Pair(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1) + "</InverseQ>"
                      "<DQ>" + XmlNumber(Pair(), OSSL_PKEY_PARAM_RSA_EXPONENT2) + "</DQ>"
                      "<DP>" + XmlNumber(Pair(), OSSL_PKEY_PARAM_RSA_EXPONENT1) + "</DP>"
                      "<Q>" + XmlNumber(Pair(), OSSL_PKEY_PARAM_RSA_FACTOR2) + "</Q>"
                      "<P>" + XmlNumber(Pair(), OSSL_PKEY_PARAM_RSA_FACTOR1) + "</P>"
                      "<Exponent>AQAB</Exponent>"
                      "<Modulus>" + XmlNumber(Pair(), OSSL_PKEY_PARAM_RSA_N) + "</Modulus></RSAKeyValue>\r\n";
    // D comes first and Modulus last here, so a reader going by position would put values in the
    // wrong fields. Comparing the parsed parts one by one shows such a mix-up directly, before the
    // decryption below uses the key as a whole.
    Util::RsaKeyParts parts = RsaKeyFormats::ParseXml(xml);
    EXPECT_EQ(B64(parts.p.bytes()), XmlNumber(Pair(), OSSL_PKEY_PARAM_RSA_FACTOR1));
    EXPECT_EQ(B64(parts.q.bytes()), XmlNumber(Pair(), OSSL_PKEY_PARAM_RSA_FACTOR2));
    EXPECT_EQ(B64(parts.dp.bytes()), XmlNumber(Pair(), OSSL_PKEY_PARAM_RSA_EXPONENT1));
    EXPECT_EQ(B64(parts.dq.bytes()), XmlNumber(Pair(), OSSL_PKEY_PARAM_RSA_EXPONENT2));
    EXPECT_EQ(B64(parts.inverseQ.bytes()), XmlNumber(Pair(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1));
    EXPECT_EQ(RSAUtils::RSADecrypt(B64(OpenSslRsaEncrypt(Pair(), AsBytes("any order"))), xml), "any order");
}

TEST_F(RSAUtilsTest, XmlKeyTextsThatDoNotParseAreErrors) {
    const std::string pub = XmlKey(Pair(), false);
    const std::string priv = XmlKey(Pair(), true);
    const std::string modulus = "<Modulus>" + XmlNumber(Pair(), OSSL_PKEY_PARAM_RSA_N) + "</Modulus>";
    // All of these must end in CryptographicException, including the modulus that is not Base64.
    // Bad Base64 in the cipher text is a different case and gives FormatException, as checked
    // further down.
    const std::string publicFaults[] = {
        "",
        "<RSAKeyValue></RSAKeyValue>",
        "<RSAKeyValue>" + modulus + "</RSAKeyValue>",                              // no exponent
        "<RSAKeyValue><Modulus>@@@@</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>",
        "<RSAKeyValue>" + modulus + modulus + "<Exponent>AQAB</Exponent></RSAKeyValue>",  // twice
        pub + "junk",
        pub.substr(0, pub.size() - 1),
        "<RSAKeyValue>" + modulus + "<Exponent>AQAB</Exponent><P>AQAB</P></RSAKeyValue>",  // private half-given
    };
    for (const auto& xml : publicFaults)
        EXPECT_THROW(RSAUtils::RSAEncrypt("x", xml), engine::CryptographicException) << xml;

    std::string cipher = RSAUtils::RSAEncrypt("x", pub);
    EXPECT_THROW(RSAUtils::RSADecrypt(cipher, pub), engine::CryptographicException);  // no private part
    EXPECT_THROW(RSAUtils::RSADecrypt("not base64!", priv), engine::FormatException);
    // The length is right for the key, so the block itself has to be refused: zero raised to any
    // power is zero, and an all-zero result carries no padding marker.
    EXPECT_THROW(RSAUtils::RSADecrypt(B64(Bytes(128, 0)), priv), engine::CryptographicException);
}

// Wraps the Base64 at 64 characters; substr shortens the last line by itself. 162 DER bytes give
// 216 characters, so three full lines and one of 24. Empty input gives the two marker lines with
// nothing between them.
std::string Pem(const Bytes& der) {
    std::string body = B64(der);
    std::string pem = "-----BEGIN PUBLIC KEY-----\n";
    for (size_t i = 0; i < body.size(); i += 64) pem += body.substr(i, 64) + "\n";
    return pem + "-----END PUBLIC KEY-----\n";
}

// Reverses Pem. A line counts only if a newline ends it, so the last Base64 line must have one; an
// END line without a newline simply stops the loop.
Bytes Der(const std::string& pem) {
    std::string body;
    for (size_t start = pem.find('\n') + 1, end; (end = pem.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = pem.substr(start, end - start);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Standard Base64 has no '-', so no body line is dropped.
        if (line.rfind("-----", 0) != 0) body += line;
    }
    return DecodeB64(body);
}

TEST_F(RSAUtilsTest, PemPublicKeysWorkWithLfOrCrLfLineEnds) {
    std::string pem = PemPublicKey(Pair());
    std::string crlf;
    for (char c : pem) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& key : {pem, crlf, "  \n" + pem + "\n\t "}) {
        std::string cipher = RSAUtils::RSAEncryptWithPemKey("pem text", key);
        EXPECT_EQ(OpenSslRsaDecrypt(Pair(), DecodeB64(cipher)), AsBytes("pem text"));
    }
    // A long-form length with a leading zero byte is still the same length to the reader.
    Bytes der = Der(pem);
    // The byte surgery below relies on this layout: 3 header bytes plus 0x9f = 159 bytes of
    // content make 162.
    ASSERT_EQ(der.size(), 162u);
    ASSERT_EQ(ToHex(Bytes(der.begin(), der.begin() + 3)), "30819f");
    Bytes longForm = der;
    // Swaps the length bytes 81 9f for 82 00 9f. The content stays 159 bytes long, and as this is
    // the outermost element no enclosing length has to be adjusted.
    longForm.erase(longForm.begin() + 1, longForm.begin() + 3);
    longForm.insert(longForm.begin() + 1, {0x82, 0x00, 0x9f});
    std::string cipher = RSAUtils::RSAEncryptWithPemKey("x", Pem(longForm));
    EXPECT_EQ(OpenSslRsaDecrypt(Pair(), DecodeB64(cipher)), AsBytes("x"));
    EXPECT_THROW(RSAUtils::RSAEncryptWithPemKey(std::string(118, 'x'), pem), engine::CryptographicException);
}

// Expects a FormatException with exactly this text. ADD_FAILURE does not leave the function, so
// the caller's remaining cases still run; another exception type is not caught here and ends the
// test.
void ExpectPemError(const std::string& pem, const std::string& text, const std::string& what) {
    try {
        RSAUtils::RSAEncryptWithPemKey("x", pem);
        ADD_FAILURE() << what << ": accepted";
    } catch (const engine::FormatException& e) {
        EXPECT_EQ(std::string(e.what()), text) << what;
    }
}

TEST_F(RSAUtilsTest, PemKeysThatAreNotRsaPublicKeysFailWithTheirTexts) {
    // Another algorithm's key.
    EVP_PKEY* ec = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    ASSERT_NE(ec, nullptr);
    // The EC key is a well-formed public key structure, so reading gets as far as the algorithm
    // OID and the error is the OID text, not the format text. The Pkey made here takes over ec
    // together with its deleter.
    ExpectPemError(PemPublicKey(Pkey(ec, PkeyFree())), RsaKeyFormats::kInvalidOidText, "EC key");
    // Only the public-key markers are removed, so a private key fails in the Base64 decoding.
    ExpectPemError(PemPrivateKey(Pair()), Util::Base64::kInvalidText, "private key");

    // SubjectPublicKeyInfo of RSA-1024: 30 81 9f | 30 0d | OID (5..15) | 05 00 | 03 81 8d 00 |
    // 30 81 89 | 02 81 81 00 <modulus> | 02 03 <exponent>.
    const Bytes der = Der(PemPublicKey(Pair()));
    // The fixed offsets below hold for this size alone: the modulus fills bytes 29 to 156, the
    // exponent's tag is byte 157 and its value ends at byte 161.
    ASSERT_EQ(der.size(), 162u);
    struct Mutation {
        const char* what;
        std::function<void(Bytes&)> apply;
        const char* text;
    };
    const char* format = RsaKeyFormats::kInvalidFormatText;
    // Each entry breaks one spot of a valid key. A length that is off by one is enough: 0xa0
    // claims 160 bytes where 159 follow. For the modulus, 0xff claims 255 bytes where 134 remain.
    const Mutation mutations[] = {
        {"outer tag", [](Bytes& b) { b[0] = 0x31; }, format},
        {"outer length", [](Bytes& b) { b[2] = 0xa0; }, format},
        {"algorithm tag", [](Bytes& b) { b[3] = 0x31; }, format},
        {"algorithm length", [](Bytes& b) { b[4] = 0x0e; }, format},
        {"OID length", [](Bytes& b) { b[6] = 0x07; }, RsaKeyFormats::kInvalidOidText},
        {"sha1WithRSA OID", [](Bytes& b) { b[15] = 0x05; }, RsaKeyFormats::kInvalidOidText},
        {"NULL tag", [](Bytes& b) { b[16] = 0x04; }, format},
        {"BIT STRING tag", [](Bytes& b) { b[18] = 0x04; }, format},
        {"BIT STRING length", [](Bytes& b) { b[20] = 0x8e; }, format},
        {"key sequence tag", [](Bytes& b) { b[22] = 0x31; }, format},
        {"key sequence length", [](Bytes& b) { b[24] = 0x8a; }, format},
        {"modulus tag", [](Bytes& b) { b[25] = 0x03; }, format},
        {"modulus length past the end", [](Bytes& b) { b[27] = 0xff; }, format},
        {"exponent tag", [](Bytes& b) { b[157] = 0x03; }, format},
        {"huge outer length",
         [](Bytes& b) {
             // 0x88 announces eight length bytes, and all ff makes 2^64 - 1. An end position found
             // by adding that to an offset would wrap round to a small number, so this row checks
             // that the length is still refused.
             b.erase(b.begin() + 1, b.begin() + 3);
             b.insert(b.begin() + 1, {0x88, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff});
         },
         format},
        {"last byte cut", [](Bytes& b) { b.pop_back(); }, format},
        {"cut in the modulus", [](Bytes& b) { b.resize(100); }, format},
        {"cut in the OID", [](Bytes& b) { b.resize(9); }, format},
        {"two bytes", [](Bytes& b) { b.resize(2); }, format},
        {"nothing", [](Bytes& b) { b.clear(); }, format},
    };
    for (const auto& m : mutations) {
        // A fresh copy per mutation, so that the changes do not pile up and the error belongs to
        // the named one.
        Bytes b = der;
        m.apply(b);
        ExpectPemError(Pem(b), m.text, m.what);
    }
}

TEST_F(RSAUtilsTest, GetMd5RSAEncryptEncryptsTheHexTextOfTheDigest) {
    const Pkey& defaultPair = TestKeys::Get().xmlPair;  // whose public half is the setting
    // The explicit string_view picks the text overload; the next call passes bytes. What gets
    // encrypted is the 32 hex characters, not the 16 raw digest bytes.
    EXPECT_EQ(OpenSslRsaDecrypt(defaultPair, DecodeB64(RSAUtils::GetMd5RSAEncrypt(std::string_view("abc")))),
              AsBytes("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(OpenSslRsaDecrypt(defaultPair, DecodeB64(RSAUtils::GetMd5RSAEncrypt(AsBytes("a")))),
              AsBytes("0cc175b9c0f1b6a831c399e269772661"));
    // With a key passed in, the result opens with that key's pair instead of the one from the
    // settings.
    EXPECT_EQ(OpenSslRsaDecrypt(Pair(), DecodeB64(RSAUtils::GetMd5RSAEncrypt("", XmlKey(Pair(), false)))),
              AsBytes("d41d8cd98f00b204e9800998ecf8427e"));
    // Has to come last in this test, because the calls above without a key argument need the
    // setting.
    DeploymentSettings::Set("rsa_xml_public_key", std::nullopt);
    EXPECT_THROW(RSAUtils::GetMd5RSAEncrypt(std::string_view("abc")), engine::InvalidOperationException);
}

}  // namespace
