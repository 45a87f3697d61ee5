/*
 * Checks an nginx fixture by fetching files from a temporary folder, first over plain HTTP and
 * then over HTTPS with a certificate issued during the test. Get sends each request and pumps
 * frames until its result has arrived. The trusted certificates are installed only before the
 * HTTPS request and cleared in TearDown.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/net/HttpCertificates.h"
#include "engine/net/HttpClient.h"
#include "support/EngineTest.h"
#include "support/FramePump.h"
#include "support/NginxServer.h"
#include "support/TestCertificates.h"

using testsupport::NginxServer;

namespace {

class NginxFixtureTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // The skip returns from SetUp, so the engine is not started and the test body does not
        // run.
        if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
        EngineTest::SetUp();
    }
    void TearDown() override {
        engine::HttpCertificates::ClearTrustedCertificates();
        EngineTest::TearDown();
    }

    engine::HttpResult Get(const std::string& url) {
        std::optional<engine::HttpResult> result;
        engine::HttpRequest::Create(url)->Send([&](engine::HttpResult r) { result = std::move(r); });
        EXPECT_TRUE(testsupport::PumpFramesUntil([&] { return result.has_value(); }));
        return result ? std::move(*result) : engine::HttpResult{};
    }
};

// The fixture the update tests stand on: nginx serves the test's folder, sees files published
// while it runs, answers 404 for missing ones, and speaks HTTPS with the test's certificate.
TEST_F(NginxFixtureTest, ServesTheFolderOverHttpAndHttps) {
    testsupport::TempDir www;
    testsupport::WriteFile(www / "Header.bin", "header bytes");
    NginxServer plain(www.str());
    plain.Start();
    auto first = Get(plain.url("/Header.bin"));
    EXPECT_EQ(first.response.statusCode, 200);
    EXPECT_EQ(std::string(first.response.body.begin(), first.response.body.end()), "header bytes");
    // Written after nginx was started, so the next request shows that new files are served without
    // a restart.
    testsupport::WriteFile(www / "x/later.ab", "published later");
    EXPECT_EQ(Get(plain.url("/x/later.ab")).response.statusCode, 200);
    EXPECT_EQ(Get(plain.url("/missing.ab")).response.statusCode, 404);

    testsupport::TestCa ca("Fixture CA");
    auto cert = ca.Issue("127.0.0.1");
    NginxServer tls(www.str(), {cert.certPem, cert.keyPem});
    tls.Start();
    // Without this the client would not know the issuer and the secure request would fail.
    engine::HttpCertificates::InstallTrustedCertificates(engine::X509Certificate::ParsePem(ca.certificate().certPem));
    auto secure = Get(tls.url("/Header.bin"));
    EXPECT_EQ(secure.response.statusCode, 200);
    EXPECT_EQ(std::string(secure.response.body.begin(), secure.response.body.end()), "header bytes");
    tls.Stop();
    EXPECT_FALSE(tls.running());
}

}  // namespace
