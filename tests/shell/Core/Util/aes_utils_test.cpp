/*
 * Checks the AES helpers against published CBC vectors, the openssl command line and their own
 * round trips, then checks how they fail. Calls that are given a key take it as Base64; calls
 * without one use the session key, which SetKey unwraps from a Base64 RSA ciphertext. Both kinds
 * take their IV from the aes_iv setting, so a test can change it between calls. Settings and
 * session key are shared by the whole process, so the fixture resets both around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Core/Config/DeploymentSettings.h"
#include "Core/Util/AESUtils.h"
#include "Core/Util/CryptoSettings.h"
#include "Core/Util/Utf8Lossy.h"
#include "CryptoTestKeys.h"
#include "engine/core/Exceptions.h"
#include "engine/io/FileStream.h"
#include "support/TempDir.h"

namespace Util {
// The session key is never cleared in a run; tests start each case without one.
struct AESUtilsTestAccess {
    // Writes the stored key directly, without the RSA unwrapping that SetKey performs.
    static void ForgetSessionKey() { AESUtils::StoreKeyStr(""); }
};
}  // namespace Util

namespace {

using namespace cryptotest;
using Util::AESUtils;

// NIST SP 800-38A, F.2: CBC with the IV 000102...0f and the same four plaintext blocks.
const std::string kNistIv = "000102030405060708090a0b0c0d0e0f";
// These 64 bytes are a whole number of blocks, so PKCS#7 adds one full block of padding, which the
// published ciphertext does not include. The vector test holds that block separately.
const std::string kNistPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const std::string kNistKey128 = "2b7e151628aed2a6abf7158809cf4f3c";

// Counts the entries of /proc/self/fd, so it works on Linux only. The descriptor that the listing
// itself opens is counted too, so only the difference between two calls has a meaning.
size_t OpenFileCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// The call must throw E, or a type derived from it, with exactly this message. E cannot be deduced
// from the arguments, so each caller names it. E is caught before std::exception, its base, so
// that another exception type is reported as a failure with its text instead of ending the test.
template <class E>
void ExpectThrowWithText(const std::function<void()>& call, const std::string& text, const std::string& what) {
    try {
        call();
        ADD_FAILURE() << what << ": no exception";
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), text) << what;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": wrong exception " << e.what();
    }
}

class AESUtilsTest : public ::testing::Test {
protected:
    // LoadTestSettings makes a new random IV each time, so a test that compares fixed ciphertext
    // must call UseNistIv first. The RSA pairs are made once and reused.
    void SetUp() override {
        LoadTestSettings();
        Util::AESUtilsTestAccess::ForgetSessionKey();
    }
    // Runs after a failed assertion as well, so a changed setting or session key does not reach
    // the next test.
    void TearDown() override {
        Util::AESUtilsTestAccess::ForgetSessionKey();
        DeploymentSettings::Reset();
    }
    // Makes the input that SetKey expects. The pair has 1024 bits, so the RSA ciphertext is 128
    // bytes long. Passing another pair gives a message of the right length that the configured
    // private key cannot open.
    static std::string Wrap(const Bytes& rawKey, const Pkey& pair = TestKeys::Get().sessionPair) {
        return B64(OpenSslRsaEncrypt(pair, rawKey));
    }
    static void UseNistIv() { DeploymentSettings::Set("aes_iv", B64(FromHex(kNistIv))); }
};

TEST_F(AESUtilsTest, NistCbcVectorsWithPkcs7PaddingBlock) {
    UseNistIv();
    struct Case {
        std::string key, cipher, paddingBlock;
    } cases[] = {
        {kNistKey128,
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7",
         "8cb82807230e1321d3fae00d18cc2012"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd",
         "612ccd79224b350935d45dd6a98f8176"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b",
         "3f461796d6b0d6b2e0c2a72b4d80e644"},
    };
    for (const auto& c : cases) {
        std::string key = B64(FromHex(c.key));
        // The 64 published bytes and the 16-byte padding block make 80 bytes.
        Bytes expected = FromHex(c.cipher + c.paddingBlock);
        EXPECT_EQ(ToHex(AESUtils::AESEncrypt(FromHex(kNistPlain), key)), ToHex(expected)) << c.key;
        EXPECT_EQ(ToHex(AESUtils::AESDecrypt(expected, key)), kNistPlain) << c.key;
        // A temporary copy is passed, so the expected bytes stay intact whatever the call does
        // with its argument.
        EXPECT_EQ(ToHex(AESUtils::AESDecrypt(Bytes(expected), key)), kNistPlain) << c.key;  // in place
    }
    // The empty text is one block of padding: 16 bytes, 24 Base64 characters.
    std::string empty = AESUtils::AESEncrypt(std::string_view(""), B64(FromHex(kNistKey128)));
    EXPECT_EQ(empty, "yErwthNDXV2RgoAam9kyCw==");
    EXPECT_EQ(AESUtils::AESDecrypt(empty, B64(FromHex(kNistKey128))), "");
}

TEST_F(AESUtilsTest, MatchesTheOpenSslCommandLine) {
    testsupport::TempDir dir;
    Bytes key = RandomBytes(16);
    Bytes iv = RandomBytes(16);
    DeploymentSettings::Set("aes_iv", B64(iv));
    // The sizes surround the block limit: 15 bytes get one byte of padding, 16 get a whole extra
    // block, and 17 spill into a second block.
    for (size_t size : {0u, 1u, 15u, 16u, 17u, 1000u, 65539u}) {
        Bytes plain = RandomBytes(size);
        auto plainPath = dir / ("plain" + std::to_string(size));
        auto cipherPath = dir / ("cipher" + std::to_string(size));
        testsupport::WriteFile(plainPath, std::string(plain.begin(), plain.end()));
        // The command takes the key and IV as hex, while AESUtils takes the same bytes as Base64.
        // The enc command applies PKCS#7 padding by default, so the outputs can be compared byte
        // for byte.
        std::string command = "openssl enc -aes-128-cbc -K " + ToHex(key) + " -iv " + ToHex(iv) + " -in '" +
                              plainPath.string() + "' -out '" + cipherPath.string() + "'";
        // Stops the test here, because without a successful run there is no output file to
        // compare.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Bytes fromCli = AsBytes(testsupport::ReadFile(cipherPath));

        EXPECT_EQ(AESUtils::AESEncrypt(plain, B64(key)), fromCli) << size;
        EXPECT_EQ(AESUtils::AESDecrypt(fromCli, B64(key)), plain) << size;
    }
}

TEST_F(AESUtilsTest, TextsRoundTripUnderEveryKeySize) {
    // The byte-order mark must come back as part of the text, and the multi-byte characters make
    // the byte count differ from the character count.
    const std::string texts[] = {"", "a", "héllo 中文 😀", "\xEF\xBB\xBF" "starts with a byte-order mark",
                                 std::string(1000, 'z')};
    for (size_t keySize : {16u, 24u, 32u}) {
        std::string key = B64(RandomBytes(keySize));
        for (const auto& text : texts) {
            std::string cipher = AESUtils::AESEncrypt(text, key);
            const size_t cipherBytes = (text.size() / 16 + 1) * 16;  // PKCS#7 always adds 1 to 16 bytes
            // Base64 turns each started group of 3 bytes into 4 characters. For the 1000-letter
            // text, 1008 cipher bytes make 336 groups, so 1344 characters.
            EXPECT_EQ(cipher.size(), (cipherBytes + 2) / 3 * 4);
            EXPECT_EQ(AESUtils::AESDecrypt(cipher, key), text) << keySize << " " << text;
        }
    }
}

TEST_F(AESUtilsTest, KeyAndIvFaultsAreErrors) {
    const Bytes data = AsBytes("data");
    const std::string goodKey = B64(RandomBytes(16));
    // AES keys have 16, 24 or 32 bytes; these lengths lie below, between and above those.
    for (size_t badSize : {0u, 8u, 15u, 17u, 33u}) {
        std::string key = B64(RandomBytes(badSize));
        ExpectThrowWithText<engine::CryptographicException>([&] { AESUtils::AESEncrypt(data, key); },
                                                            AESUtils::kKeySizeText, "key of " + std::to_string(badSize));
        // The data is one full block, so its length cannot be what is refused.
        ExpectThrowWithText<engine::CryptographicException>([&] { AESUtils::AESDecrypt(RandomBytes(16), key); },
                                                            AESUtils::kKeySizeText, "key of " + std::to_string(badSize));
    }
    // Text that is not Base64 fails while being decoded, with another exception type than a
    // decoded key of the wrong length.
    EXPECT_THROW(AESUtils::AESEncrypt("text", "not a key!"), engine::FormatException);

    // The key is valid from here on, which leaves the IV as the only fault.
    DeploymentSettings::Set("aes_iv", B64(RandomBytes(8)));
    ExpectThrowWithText<engine::CryptographicException>([&] { AESUtils::AESEncrypt(data, goodKey); },
                                                        AESUtils::kIvSizeText, "IV of 8 bytes");
    DeploymentSettings::Set("aes_iv", std::nullopt);
    // Only part of this message is fixed, the name of the unset setting, so the helper that
    // compares whole messages does not fit.
    try {
        AESUtils::AESEncrypt(data, goodKey);
        ADD_FAILURE() << "no IV setting accepted";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_NE(std::string(e.what()).find("aes_iv"), std::string::npos) << e.what();
    }
}

TEST_F(AESUtilsTest, DamagedOrWronglyKeyedCiphertextIsAnError) {
    UseNistIv();
    const std::string key = B64(FromHex(kNistKey128));
    // The text is exactly 16 bytes long, so the second block holds nothing but sixteen padding
    // bytes of 0x10.
    Bytes cipher = AESUtils::AESEncrypt(AsBytes("sixteen bytes!!!"), key);  // data block + padding block
    ASSERT_EQ(cipher.size(), 32u);

    Bytes cut = cipher;
    cut.pop_back();
    ExpectThrowWithText<engine::CryptographicException>([&] { AESUtils::AESDecrypt(cut, key); },
                                                        AESUtils::kIncompleteBlockText, "31 bytes");
    // Even an empty text encrypts to 16 bytes, so an empty ciphertext is refused as incomplete.
    ExpectThrowWithText<engine::CryptographicException>([&] { AESUtils::AESDecrypt(Bytes{}, key); },
                                                        AESUtils::kIncompleteBlockText, "no bytes");
    // In CBC a flipped bit of one block flips the same bit of the next block's plaintext: the last
    // padding byte 0x10 becomes 0x30, which no padding can be.
    Bytes flipped = cipher;
    flipped[15] ^= 0x20;
    ExpectThrowWithText<engine::CryptographicException>([&] { AESUtils::AESDecrypt(flipped, key); },
                                                        AESUtils::kBadPaddingText, "flipped bit");
    // Every padding byte is checked, not only the last one: byte 14 of the padding block becomes 0x11.
    Bytes inner = cipher;
    inner[14] ^= 0x01;
    ExpectThrowWithText<engine::CryptographicException>([&] { AESUtils::AESDecrypt(inner, key); },
                                                        AESUtils::kBadPaddingText, "inner padding byte");
    Bytes wrongKey = FromHex(kNistKey128);
    // One changed key bit scrambles the decrypted blocks. A scrambled block could by chance end in
    // valid padding, so the key, IV and text are all fixed to give the same result in each run.
    wrongKey[15] ^= 1;
    ExpectThrowWithText<engine::CryptographicException>([&] { AESUtils::AESDecrypt(cipher, B64(wrongKey)); },
                                                        AESUtils::kBadPaddingText, "wrong key");
    // The string_view selects the text form, which decodes Base64 before it decrypts.
    EXPECT_THROW(AESUtils::AESDecrypt(std::string_view("not*base64"), key), engine::FormatException);
}

TEST_F(AESUtilsTest, SessionFormsFailBeforeSetKeyWhileCallerKeysWork) {
    testsupport::TempDir dir;
    auto file = dir / "bundle.ab";
    // The file, the block below and the Base64 text in the table each hold whole 16-byte blocks,
    // so the absent session key is the only reason left to fail.
    testsupport::WriteFile(file, std::string(32, 'x'));
    const Bytes block(16, 1);
    // The lambdas capture the block and the path by reference, so both must outlive the loop that
    // calls them.
    const std::pair<const char*, std::function<void()>> sessionForms[] = {
        {"AESEncrypt(text)", [] { AESUtils::AESEncrypt(std::string_view("t")); }},
        {"AESEncrypt(bytes)", [&] { AESUtils::AESEncrypt(block); }},
        {"AESEncryptByString", [] { AESUtils::AESEncryptByString("t", true); }},
        {"AESEncryptByBuff", [&] { AESUtils::AESEncryptByBuff(block, false); }},
        {"AESEncryptAb", [&] { AESUtils::AESEncryptAb(block); }},
        {"AESDecrypt(bytes)", [&] { AESUtils::AESDecrypt(block); }},
        {"AESDecrypt(moved bytes)", [&] { AESUtils::AESDecrypt(Bytes(block)); }},
        {"AESDecrypt(text)", [] { AESUtils::AESDecrypt(std::string_view("AAAAAAAAAAAAAAAAAAAAAA==")); }},
        {"AESDescrptFromAb", [&] { AESUtils::AESDescrptFromAb(block); }},
        {"AESDecryptAbBytes", [&] { AESUtils::AESDecryptAbBytes(file.string()); }},
    };
    for (const auto& [name, call] : sessionForms)
        ExpectThrowWithText<engine::CryptographicException>(call, AESUtils::kKeySizeText, name);

    std::string key = B64(RandomBytes(16));
    EXPECT_EQ(AESUtils::AESDecrypt(AESUtils::AESEncrypt("works", key), key), "works");
}

TEST_F(AESUtilsTest, SetKeyUnwrapsTheSessionKeyForEverySessionForm) {
    // The second pass calls SetKey over the key of the first, which also covers replacing a key by
    // one of another length.
    for (size_t keySize : {16u, 32u}) {
        Bytes raw = RandomBytes(keySize);
        // The same raw key in Base64 goes to the forms that take a key, giving each session form
        // an independent result to match.
        std::string given = B64(raw);
        AESUtils::SetKey(Wrap(raw));

        Bytes data = RandomBytes(100);
        Bytes cipher = AESUtils::AESEncrypt(data);
        // The IV comes from the settings and is not drawn for each call, so equal data and keys
        // give equal ciphertext.
        EXPECT_EQ(cipher, AESUtils::AESEncrypt(data, given));
        EXPECT_EQ(AESUtils::AESDecrypt(cipher), data);
        EXPECT_EQ(AESUtils::AESDecrypt(Bytes(cipher)), data);
        EXPECT_EQ(AESUtils::AESEncrypt(std::string_view("中文 text")), AESUtils::AESEncrypt("中文 text", given));
        EXPECT_EQ(AESUtils::AESDecrypt(AESUtils::AESEncrypt(std::string_view("中文 text"))), "中文 text");
        EXPECT_EQ(AESUtils::AESEncryptByString("中文 text", true), AESUtils::AESEncrypt("中文 text", given));
        EXPECT_EQ(AESUtils::AESEncryptByBuff(data, true), B64(cipher));
        EXPECT_EQ(AESUtils::AESDescrptFromAb(AESUtils::AESEncrypt(AsBytes("\xEF\xBB\xBF{}"))), "\xEF\xBB\xBF{}");
    }
}

TEST_F(AESUtilsTest, FailedSetKeyKeepsTheEarlierKey) {
    Bytes raw = RandomBytes(16);
    AESUtils::SetKey(Wrap(raw));
    const Bytes data = AsBytes("payload");
    // Computed with the key passed in, so it does not depend on what is stored when the last check
    // runs.
    const Bytes expected = AESUtils::AESEncrypt(data, B64(raw));
    // This pair has the same size as the configured one, so its ciphertext passes a length check
    // and can only fail in the decryption.
    Pkey otherPair = GenerateRsa(1024);

    EXPECT_THROW(AESUtils::SetKey("not base64!"), engine::FormatException);
    EXPECT_THROW(AESUtils::SetKey(B64(Bytes(128, 0))), engine::CryptographicException);    // decrypts to 00...00
    EXPECT_THROW(AESUtils::SetKey(B64(Bytes(127, 7))), engine::CryptographicException);    // not the key size
    EXPECT_THROW(AESUtils::SetKey(Wrap(RandomBytes(16), otherPair)), engine::CryptographicException);
    // After four refused calls the session form must still encrypt under the first key.
    EXPECT_EQ(AESUtils::AESEncrypt(data), expected);
}

TEST_F(AESUtilsTest, EncryptingStreamGivesTheSameBytesAsAESEncrypt) {
    AESUtils::SetKey(Wrap(RandomBytes(16)));
    // The sizes 4095 to 4097 straddle a 4096-byte limit, where a stream working in pieces could
    // lose or repeat bytes; 200005 spans many such pieces and ends in a partial one.
    for (size_t size : {0u, 1u, 4095u, 4096u, 4097u, 200005u}) {
        Bytes data = RandomBytes(size);
        EXPECT_EQ(AESUtils::AESEncryptAb(data), AESUtils::AESEncrypt(data)) << size;
    }
}

TEST_F(AESUtilsTest, ByStringWithoutBase64GivesTheCiphertextReadAsUtf8) {
    UseNistIv();
    AESUtils::SetKey(Wrap(FromHex(kNistKey128)));
    const std::string text = "header text";
    Bytes cipher = AESUtils::AESEncrypt(AsBytes(text));
    std::string asText = AESUtils::AESEncryptByString(text, false);
    // This fixed ciphertext is not well-formed UTF-8, so replacement characters must show up.
    ASSERT_FALSE(Util::Utf8Lossy::IsWellFormed(cipher));
    // These three bytes are U+FFFD in UTF-8. Replacing bytes loses information, so the ciphertext
    // cannot be recovered from this text and no decryption is tried.
    EXPECT_NE(asText.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_EQ(asText, Util::Utf8Lossy::Decode(cipher));
    EXPECT_EQ(AESUtils::AESEncryptByBuff(AsBytes(text), false), asText);
}

TEST_F(AESUtilsTest, BundleFileIsReadWholeAndDecryptedAndAlwaysClosed) {
    testsupport::TempDir dir;
    AESUtils::SetKey(Wrap(RandomBytes(16)));
    Bytes bundle = RandomBytes(300000);
    auto good = dir / "good.ab";
    Bytes cipher = AESUtils::AESEncrypt(bundle);
    testsupport::WriteFile(good, std::string(cipher.begin(), cipher.end()));
    // Counted after the file is written and before the first read, so a later rise can only come
    // from a descriptor left open.
    const size_t filesBefore = OpenFileCount();

    EXPECT_EQ(AESUtils::AESDecryptAbBytes(good.string()), bundle);
    EXPECT_EQ(OpenFileCount(), filesBefore);

    auto odd = dir / "odd.ab";
    // One block and one byte: the file opens and reads normally and fails only in decryption, so
    // this checks that the file is closed when an exception leaves the call.
    testsupport::WriteFile(odd, std::string(cipher.begin(), cipher.begin() + 17));
    ExpectThrowWithText<engine::CryptographicException>([&] { AESUtils::AESDecryptAbBytes(odd.string()); },
                                                        AESUtils::kIncompleteBlockText, "17-byte file");
    EXPECT_EQ(OpenFileCount(), filesBefore);

    // A missing file, a missing directory and a directory given as the file each have their own
    // exception type, and none may leave a descriptor open.
    EXPECT_THROW(AESUtils::AESDecryptAbBytes((dir / "missing.ab").string()), engine::FileNotFoundException);
    EXPECT_THROW(AESUtils::AESDecryptAbBytes((dir / "no" / "such.ab").string()), engine::DirectoryNotFoundException);
    EXPECT_THROW(AESUtils::AESDecryptAbBytes(dir.str()), engine::UnauthorizedAccessException);
    EXPECT_EQ(OpenFileCount(), filesBefore);
}

TEST_F(AESUtilsTest, BundleFileReadSharesWithReadersButRespectsAnExclusiveWriter) {
    testsupport::TempDir dir;
    AESUtils::SetKey(Wrap(RandomBytes(16)));
    const Bytes bundle = RandomBytes(1000);
    const Bytes cipher = AESUtils::AESEncrypt(bundle);
    const auto path = (dir / "held.ab").string();
    testsupport::WriteFile(path, std::string(cipher.begin(), cipher.end()));
    {
        // This stream lets others read but not write, so the bundle read succeeds only if it asks
        // for read access alone.
        engine::FileStream reader(path, engine::FileMode::Open, engine::FileAccess::Read, engine::FileShare::Read);
        EXPECT_EQ(AESUtils::AESDecryptAbBytes(path), bundle);
    }
    {
        // FileShare::None refuses other openings until the stream is destroyed at the closing
        // brace, so the block's extent matters.
        engine::FileStream writer(path, engine::FileMode::Open, engine::FileAccess::ReadWrite, engine::FileShare::None);
        EXPECT_THROW(AESUtils::AESDecryptAbBytes(path), engine::IOException);
    }
    // The same path can be read again once the writer is gone, and its content is unchanged.
    EXPECT_EQ(AESUtils::AESDecryptAbBytes(path), bundle);
}

TEST_F(AESUtilsTest, SettingsAreReadUnderTheirDocumentedKeys) {
    // The table holds the accessors themselves, not their results, so each call reads the setting
    // anew.
    const std::pair<const char*, std::function<std::string()>> accessors[] = {
        {"aes_iv", Util::CryptoSettings::AesIv},
        {"header_key", Util::CryptoSettings::HeaderKey},
        {"rsa_public_key_blob", Util::CryptoSettings::RsaPublicKeyBlob},
        {"rsa_private_key_blob", Util::CryptoSettings::RsaPrivateKeyBlob},
        {"rsa_xml_public_key", Util::CryptoSettings::RsaXmlPublicKey},
    };
    for (const auto& [key, read] : accessors) {
        DeploymentSettings::Set(key, std::string("value of ") + key);
        EXPECT_EQ(read(), std::string("value of ") + key);
        // Unsetting the key after a successful read shows that the accessor does not keep the
        // earlier value: the next read must throw.
        DeploymentSettings::Set(key, std::nullopt);
        try {
            read();
            ADD_FAILURE() << key << " read while unset";
        } catch (const engine::InvalidOperationException& e) {
            // The message must name the missing setting, so that whoever deploys the program can
            // tell which one to supply.
            EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
        }
    }
}

}  // namespace
