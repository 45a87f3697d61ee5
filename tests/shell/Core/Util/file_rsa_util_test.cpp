#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Core/Config/DeploymentSettings.h"
#include "Core/Util/FileRSAUtil.h"
#include "Core/Util/RSAUtils.h"
#include "Core/Util/RsaKeyFormats.h"
#include "CryptoTestKeys.h"
#include "engine/core/Exceptions.h"
#include "support/TempDir.h"

namespace {

using namespace cryptotest;
using Util::FileRSAUtil;

class FileRSAUtilTest : public ::testing::Test {
protected:
    void SetUp() override { LoadTestSettings(); }
    void TearDown() override { DeploymentSettings::Reset(); }
    static const Pkey& Pair() { return TestKeys::Get().sessionPair; }
};

TEST_F(FileRSAUtilTest, RoundTripsUpTo117BytesAndRefusesMore) {
    const std::string texts[] = {"", "a", "中文 and ASCII", std::string(117, 'x'),
                                 std::string(39, 'y') + "中文中文中文中文中文中文中文中文中文中文中文中文中文"};
    for (const auto& text : texts) {
        ASSERT_LE(text.size(), 117u);
        std::string cipher = FileRSAUtil::RSAEncrypt(text);
        EXPECT_EQ(cipher.size(), 172u);
        EXPECT_EQ(FileRSAUtil::RSADecryptToString(cipher), text);
        EXPECT_EQ(FileRSAUtil::RSADecryptToBytes(cipher), AsBytes(text));
    }
    // The limit counts UTF-8 bytes: 40 CJK characters are 120 bytes.
    EXPECT_THROW(FileRSAUtil::RSAEncrypt(std::string(118, 'x')), engine::CryptographicException);
    std::string cjk40;
    for (int i = 0; i < 40; ++i) cjk40 += "中";
    EXPECT_THROW(FileRSAUtil::RSAEncrypt(cjk40), engine::CryptographicException);
}

TEST_F(FileRSAUtilTest, BlobsAreReadByteForByteLikeOpenSslKeys) {
    // What the blobs encrypt, the OpenSSL key decrypts, and the other way round: a number read in
    // the wrong byte order or from the wrong place cannot pass.
    Bytes secret = RandomBytes(16);
    EXPECT_EQ(OpenSslRsaDecrypt(Pair(), DecodeB64(FileRSAUtil::RSAEncryptBase64(secret))), secret);
    EXPECT_EQ(OpenSslRsaDecrypt(Pair(), DecodeB64(FileRSAUtil::RSAEncryptBase64(B64(secret)))), secret);
    EXPECT_EQ(OpenSslRsaDecrypt(Pair(), DecodeB64(FileRSAUtil::RSAEncrypt("text"))), AsBytes("text"));
    EXPECT_EQ(FileRSAUtil::RSADecryptToBytes(B64(OpenSslRsaEncrypt(Pair(), secret))), secret);
}

Bytes BigEndian(const Pkey& key, const char* name, size_t size) {
    BIGNUM* bn = Number(key, name);
    Bytes out(size);
    BN_bn2binpad(bn, out.data(), static_cast<int>(size));
    BN_free(bn);
    return out;
}

TEST_F(FileRSAUtilTest, EveryBlobNumberLandsInItsField) {
    // OpenSSL would still decrypt with misplaced CRT numbers (it falls back to D), so the fields
    // are compared one by one.
    Util::RsaKeyParts parts = Util::RsaKeyFormats::ParsePrivateKeyBlob(PrivateKeyBlob(Pair()));
    EXPECT_EQ(parts.modulus, BigEndian(Pair(), OSSL_PKEY_PARAM_RSA_N, 128));
    EXPECT_EQ(parts.exponent, BigEndian(Pair(), OSSL_PKEY_PARAM_RSA_E, 4));
    EXPECT_EQ(parts.p.bytes(), BigEndian(Pair(), OSSL_PKEY_PARAM_RSA_FACTOR1, 64));
    EXPECT_EQ(parts.q.bytes(), BigEndian(Pair(), OSSL_PKEY_PARAM_RSA_FACTOR2, 64));
    EXPECT_EQ(parts.dp.bytes(), BigEndian(Pair(), OSSL_PKEY_PARAM_RSA_EXPONENT1, 64));
    EXPECT_EQ(parts.dq.bytes(), BigEndian(Pair(), OSSL_PKEY_PARAM_RSA_EXPONENT2, 64));
    EXPECT_EQ(parts.inverseQ.bytes(), BigEndian(Pair(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, 64));
    EXPECT_EQ(parts.d.bytes(), BigEndian(Pair(), OSSL_PKEY_PARAM_RSA_D, 128));

    Util::RsaKeyParts pub = Util::RsaKeyFormats::ParsePublicKeyBlob(PublicKeyBlob(Pair()));
    EXPECT_EQ(pub.modulus, parts.modulus);
    EXPECT_EQ(pub.exponent, parts.exponent);
    EXPECT_FALSE(pub.HasPrivate());
}

TEST_F(FileRSAUtilTest, BlobsWrittenByTheOpenSslCommandLineAreRead) {
    // The deployment guide makes the two settings this way.
    testsupport::TempDir dir;
    const std::string pem = (dir / "pair.pem").string();
    const std::string pub = (dir / "public.blob").string();
    const std::string priv = (dir / "private.blob").string();
    const std::string quiet = " 2>/dev/null";
    ASSERT_EQ(std::system(("openssl genrsa -out '" + pem + "' 1024" + quiet).c_str()), 0);
    ASSERT_EQ(std::system(("openssl rsa -in '" + pem + "' -pubout -outform MSBLOB -out '" + pub + "'" + quiet).c_str()), 0);
    ASSERT_EQ(std::system(("openssl rsa -in '" + pem + "' -outform MSBLOB -out '" + priv + "'" + quiet).c_str()), 0);
    Bytes publicBlob = AsBytes(testsupport::ReadFile(pub));
    Bytes privateBlob = AsBytes(testsupport::ReadFile(priv));
    ASSERT_EQ(publicBlob.size(), 148u);
    ASSERT_EQ(privateBlob.size(), 596u);
    DeploymentSettings::Set("rsa_public_key_blob", B64(publicBlob));
    DeploymentSettings::Set("rsa_private_key_blob", B64(privateBlob));
    EXPECT_EQ(FileRSAUtil::RSADecryptToString(FileRSAUtil::RSAEncrypt("session key")), "session key");
}

TEST_F(FileRSAUtilTest, BlobsOfTheWrongTypeMagicBitLengthOrSizeAreRefused) {
    struct Mutation {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
    auto setLe32 = [](Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    const Mutation publicFaults[] = {
        {"type 7", [](Bytes& b) { b[0] = 0x07; }},
        {"version 3", [](Bytes& b) { b[1] = 0x03; }},
        {"DSS algorithm", [&](Bytes& b) { setLe32(b, 4, 0x2200); }},
        {"magic RSA2", [](Bytes& b) { b[11] = '2'; }},
        {"2048 bits", [&](Bytes& b) { setLe32(b, 12, 2048); }},
        {"one byte short", [](Bytes& b) { b.pop_back(); }},
        {"one byte long", [](Bytes& b) { b.push_back(0); }},
        {"header only", [](Bytes& b) { b.resize(19); }},
    };
    const Bytes goodPublic = PublicKeyBlob(Pair());
    ASSERT_EQ(goodPublic.size(), 148u);
    for (const auto& m : publicFaults) {
        Bytes blob = goodPublic;
        m.apply(blob);
        DeploymentSettings::Set("rsa_public_key_blob", B64(blob));
        EXPECT_THROW(FileRSAUtil::RSAEncrypt("x"), engine::CryptographicException) << m.what;
    }

    const Mutation privateFaults[] = {
        {"type 6", [](Bytes& b) { b[0] = 0x06; }},
        {"magic RSA1", [](Bytes& b) { b[11] = '1'; }},
        {"512 bits", [&](Bytes& b) { setLe32(b, 12, 512); }},
        {"one byte short", [](Bytes& b) { b.pop_back(); }},
        {"one byte long", [](Bytes& b) { b.push_back(0); }},
        {"the public blob", [&](Bytes& b) { b = goodPublic; }},
    };
    const Bytes goodPrivate = PrivateKeyBlob(Pair());
    ASSERT_EQ(goodPrivate.size(), 596u);
    std::string cipher = B64(OpenSslRsaEncrypt(Pair(), AsBytes("x")));
    for (const auto& m : privateFaults) {
        Bytes blob = goodPrivate;
        m.apply(blob);
        DeploymentSettings::Set("rsa_private_key_blob", B64(blob));
        EXPECT_THROW(FileRSAUtil::RSADecryptToBytes(cipher), engine::CryptographicException) << m.what;
    }

    DeploymentSettings::Set("rsa_private_key_blob", "*not base64*");
    EXPECT_THROW(FileRSAUtil::RSADecryptToBytes(cipher), engine::FormatException);
    // A well-formed blob of another pair: the padding check fails.
    DeploymentSettings::Set("rsa_private_key_blob", B64(PrivateKeyBlob(TestKeys::Get().xmlPair)));
    EXPECT_THROW(FileRSAUtil::RSADecryptToBytes(cipher), engine::CryptographicException);
}

TEST_F(FileRSAUtilTest, CiphertextThatIsNotOfThisKeyIsAnError) {
    const Bytes faults[] = {
        Bytes(128, 0x00),  // decrypts to all zeros: no 00 02 padding
        [] { Bytes b(128, 0); b[127] = 1; return b; }(),  // decrypts to 00...01
        Bytes(128, 0xFF),  // larger than the modulus
        Bytes(127, 0x01),  // not the key size
        Bytes(129, 0x01),
        Bytes{},
    };
    for (const auto& cipher : faults)
        EXPECT_THROW(FileRSAUtil::RSADecryptToString(B64(cipher)), engine::CryptographicException) << ToHex(cipher);
    EXPECT_THROW(FileRSAUtil::RSADecryptToString("%%%"), engine::FormatException);
}

std::string Element(const std::string& xml, const std::string& name) {
    size_t open = xml.find("<" + name + ">");
    if (open == std::string::npos) return {};
    size_t start = open + name.size() + 2;
    return xml.substr(start, xml.find("</" + name + ">", start) - start);
}

// The element names in document order.
std::vector<std::string> ElementNames(const std::string& xml) {
    std::vector<std::string> names;
    for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1))
        if (xml[at + 1] != '/') names.push_back(xml.substr(at + 1, xml.find('>', at) - at - 1));
    return names;
}

TEST_F(FileRSAUtilTest, CreateRSAKeyGivesA2048BitPairAsXml) {
    std::string privateKey, publicKey;
    FileRSAUtil::CreateRSAKey(privateKey, publicKey);

    EXPECT_EQ(publicKey.rfind("<RSAKeyValue><Modulus>", 0), 0u) << publicKey;
    Bytes modulus = DecodeB64(Element(publicKey, "Modulus"));
    ASSERT_EQ(modulus.size(), 256u);
    EXPECT_GE(modulus[0], 0x80);
    EXPECT_EQ(Element(publicKey, "Exponent"), "AQAB");
    EXPECT_EQ(Element(privateKey, "Modulus"), Element(publicKey, "Modulus"));
    EXPECT_EQ(ElementNames(privateKey), (std::vector<std::string>{"RSAKeyValue", "Modulus", "Exponent", "P", "Q", "DP",
                                                                  "DQ", "InverseQ", "D"}));
    EXPECT_EQ(ElementNames(publicKey), (std::vector<std::string>{"RSAKeyValue", "Modulus", "Exponent"}));
    EXPECT_EQ(privateKey.find_first_of(" \r\n\t"), std::string::npos);
    EXPECT_EQ(DecodeB64(Element(privateKey, "D")).size(), 256u);
    EXPECT_EQ(DecodeB64(Element(privateKey, "P")).size(), 128u);

    std::string text(245, 'k');  // 2048-bit keys take 256 - 11 bytes
    EXPECT_EQ(Util::RSAUtils::RSADecrypt(Util::RSAUtils::RSAEncrypt(text, publicKey), privateKey), text);
    EXPECT_THROW(Util::RSAUtils::RSAEncrypt(text + "k", publicKey), engine::CryptographicException);

    std::string otherPrivate, otherPublic;
    FileRSAUtil::CreateRSAKey(otherPrivate, otherPublic);
    EXPECT_NE(otherPublic, publicKey);
}

}  // namespace
