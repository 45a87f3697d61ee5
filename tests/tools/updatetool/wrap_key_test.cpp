// updatetool wrap-key: the update-info reply's "tt_key" for a session key, checked against
// OpenSSL's own RSA decryption with the private half of the pair.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/Core/Util/CryptoTestKeys.h"
#include "support/TempDir.h"

namespace {

std::string Tool() {
    const char* dir = std::getenv("SHELL_TEST_TOOLS_DIR");
    return dir ? std::string(dir) + "/updatetool/updatetool" : std::string("updatetool");
}

int RunTool(const std::string& args, std::string* output) {
    FILE* pipe = popen((Tool() + " " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe) return -1;
    output->clear();
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) output->append(buf, n);
    return WEXITSTATUS(pclose(pipe));
}

}  // namespace

TEST(UpdateToolWrapKeyTest, WrapsTheSessionKeyForThePrivateHalf) {
    const auto& keys = cryptotest::TestKeys::Get();
    testsupport::TempDir dir;
    const std::string deployment = (dir / "deployment.json").string();
    testsupport::WriteFile(dir / "deployment.json", "{\"rsa_public_key_blob\": \"" +
                                                        cryptotest::B64(cryptotest::PublicKeyBlob(keys.sessionPair)) + "\"}");
    const auto sessionKey = cryptotest::RandomBytes(16);
    testsupport::WriteFile(dir / "session.key", cryptotest::B64(sessionKey) + "\n");

    std::string out;
    ASSERT_EQ(RunTool("wrap-key --deployment " + deployment + " --key-file " + (dir / "session.key").string(), &out), 0);
    ASSERT_FALSE(out.empty());
    ASSERT_EQ(out.back(), '\n');
    out.pop_back();
    const auto cipher = cryptotest::DecodeB64(out);
    EXPECT_EQ(cipher.size(), 128u);
    EXPECT_EQ(cryptotest::OpenSslRsaDecrypt(keys.sessionPair, cipher), sessionKey);

    // A key of a size AES does not take, a missing key file or public key, and bad usage.
    testsupport::WriteFile(dir / "short.key", cryptotest::B64(cryptotest::RandomBytes(15)));
    EXPECT_EQ(RunTool("wrap-key --deployment " + deployment + " --key-file " + (dir / "short.key").string(), &out), 1);
    EXPECT_EQ(RunTool("wrap-key --deployment " + deployment + " --key-file " + (dir / "none.key").string(), &out), 1);
    testsupport::WriteFile(dir / "empty.json", "{}");
    EXPECT_EQ(RunTool("wrap-key --deployment " + (dir / "empty.json").string() + " --key-file " +
                          (dir / "session.key").string(),
                      &out),
              1);
    EXPECT_EQ(RunTool("wrap-key --key-file " + (dir / "session.key").string(), &out), 2);
    EXPECT_TRUE(out.empty());
}
