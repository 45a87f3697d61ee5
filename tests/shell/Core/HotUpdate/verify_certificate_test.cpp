#include <gtest/gtest.h>

#include "Core/HotUpdate/VerifyCertificate.h"
#include "engine/net/HttpCertificates.h"
#include "support/TestCertificates.h"

namespace {

class VerifyCertificateTest : public ::testing::Test {
protected:
    void TearDown() override { engine::HttpCertificates::ClearTrustedCertificates(); }

    static void Install(const testsupport::TestCa& ca) {
        engine::HttpCertificates::InstallTrustedCertificates(engine::X509Certificate::ParsePem(ca.certificate().certPem));
    }

    VerifyCertificate handler;
};

}  // namespace

TEST_F(VerifyCertificateTest, TrustsOnlyChainsToTheInstalledListWithinValidity) {
    testsupport::TestCa installed("Installed CA"), other("Other CA");
    testsupport::IssueOptions expired;
    expired.notBeforeOffsetSeconds = -7200;
    expired.notAfterOffsetSeconds = -60;
    testsupport::IssueOptions notYet;
    notYet.notBeforeOffsetSeconds = 3600;
    Install(installed);

    EXPECT_TRUE(handler.ValidateCertificate(installed.Issue("server").der));
    EXPECT_TRUE(handler.ValidateCertificate(installed.certificate().der));  // an anchor itself
    EXPECT_FALSE(handler.ValidateCertificate(other.Issue("server").der));
    EXPECT_FALSE(handler.ValidateCertificate(installed.Issue("old", expired).der));
    EXPECT_FALSE(handler.ValidateCertificate(installed.Issue("early", notYet).der));
    // An intermediate the server would have to present is not there: no chain.
    EXPECT_FALSE(handler.ValidateCertificate(installed.IssueIntermediate("Sub CA").Issue("leaf").der));
}

TEST_F(VerifyCertificateTest, BytesThatAreNoCertificateAreRefused) {
    testsupport::TestCa installed("Installed CA");
    Install(installed);
    auto der = installed.Issue("server").der;
    std::vector<uint8_t> cut(der.begin(), der.begin() + static_cast<std::ptrdiff_t>(der.size() / 2));
    std::vector<uint8_t> tampered(der.begin(), der.end());
    tampered[tampered.size() - 10] ^= 0xFF;  // inside the signature
    EXPECT_FALSE(handler.ValidateCertificate({}));
    EXPECT_FALSE(handler.ValidateCertificate(cut));
    EXPECT_FALSE(handler.ValidateCertificate({'n', 'o', 't'}));
    EXPECT_FALSE(handler.ValidateCertificate(tampered));
}

TEST_F(VerifyCertificateTest, WithoutAnInstalledListTheSystemStoreDecides) {
    testsupport::TestCa ca("Unknown CA");
    EXPECT_EQ(engine::HttpCertificates::TrustedCertificates(), nullptr);
    EXPECT_FALSE(handler.ValidateCertificate(ca.Issue("server").der));
}
