#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "engine/core/Exceptions.h"
#include "engine/net/HttpCertificates.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"
#include "support/EngineTest.h"
#include "support/FramePump.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificates.h"

using engine::HttpCertificates;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResult;
using engine::X509Certificate;
using engine::X509Chain;
using engine::X509ChainPolicy;
using testsupport::PumpFramesUntil;
using testsupport::TestCa;

namespace {

X509Certificate Cert(const testsupport::TestCertificate& c) { return X509Certificate::ParsePem(c.certPem).at(0); }

}  // namespace

TEST(X509CertificateTest, ParsesDerAndEveryPemCertificate) {
    TestCa ca("Parse CA");
    auto leaf = ca.Issue("leaf");
    auto fromDer = X509Certificate::FromDer(leaf.der);
    ASSERT_TRUE(fromDer);
    EXPECT_EQ(fromDer->der(), leaf.der);
    EXPECT_EQ(fromDer->subject(), "CN=leaf");
    EXPECT_EQ(fromDer->issuer(), "CN=Parse CA");

    std::vector<uint8_t> trailing = leaf.der;
    trailing.push_back(0);
    EXPECT_FALSE(X509Certificate::FromDer(trailing));
    EXPECT_FALSE(X509Certificate::FromDer(std::vector<uint8_t>{0x30, 0x03, 0x01, 0x02}));
    EXPECT_FALSE(X509Certificate::FromDer({}));

    const std::string bundle = "comment line\n" + ca.certificate().certPem + leaf.keyPem + leaf.certPem;
    auto all = X509Certificate::ParsePem(bundle);
    ASSERT_EQ(all.size(), 2u);  // the key block is not a certificate
    EXPECT_EQ(all[1].der(), leaf.der);
    EXPECT_TRUE(X509Certificate::ParsePem("").empty());
    EXPECT_TRUE(X509Certificate::ParsePem(std::string_view()).empty());  // no buffer at all
    EXPECT_THROW(X509Certificate::ParsePem("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"),
                 engine::CryptographicException);
}

TEST(X509ChainTest, BuildsOnlyToTheGivenAnchorsWithinValidity) {
    TestCa root("Chain Root");
    TestCa other("Other Root");
    TestCa intermediate = root.IssueIntermediate("Chain Intermediate");
    const auto leaf = Cert(intermediate.Issue("leaf"));
    const auto direct = Cert(root.Issue("direct"));
    testsupport::IssueOptions expiredOptions;
    expiredOptions.notBeforeOffsetSeconds = -7200;
    expiredOptions.notAfterOffsetSeconds = -3600;
    const auto expired = Cert(root.Issue("expired", expiredOptions));
    const std::vector<X509Certificate> rootOnly{Cert(root.certificate())};

    X509Chain chain;
    EXPECT_TRUE(chain.Build(direct, {rootOnly, {}}));
    ASSERT_EQ(chain.elements().size(), 2u);
    EXPECT_EQ(chain.elements().back(), rootOnly[0]);
    EXPECT_TRUE(chain.statusText().empty());

    EXPECT_FALSE(chain.Build(direct, {std::vector<X509Certificate>{Cert(other.certificate())}, {}}));
    EXPECT_FALSE(chain.statusText().empty());
    EXPECT_FALSE(chain.Build(leaf, {rootOnly, {}}));  // the intermediate is missing
    EXPECT_TRUE(chain.Build(leaf, {rootOnly, {Cert(intermediate.certificate())}}));
    EXPECT_EQ(chain.elements().size(), 3u);
    // An intermediate in the list is an anchor of its own.
    EXPECT_TRUE(chain.Build(leaf, {std::vector<X509Certificate>{Cert(intermediate.certificate())}, {}}));
    EXPECT_FALSE(chain.Build(expired, {rootOnly, {}}));
    EXPECT_FALSE(chain.Build(direct, {std::vector<X509Certificate>{}, {}}));
    // The system store knows nothing of a test CA.
    EXPECT_FALSE(chain.Build(direct, X509ChainPolicy{}));
}

#ifdef TESTS_HAVE_HTTPLIB

namespace {

// Three HTTPS servers on loopback: one with a certificate from the installed CA, one from
// another CA, one from the installed CA for another host name.
class TlsTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        testsupport::IssueOptions wrongHost;
        wrongHost.dnsNames = {"elsewhere.invalid"};
        wrongHost.ipAddresses = {"10.9.8.7"};
        mGoodCert = mCa.Issue("good");
        auto bad = mOtherCa.Issue("bad");
        auto wrong = mCa.Issue("wrong", wrongHost);
        mGood = std::make_unique<testsupport::LoopbackHttpServer>(mGoodCert.certPem, mGoodCert.keyPem);
        mForeign = std::make_unique<testsupport::LoopbackHttpServer>(bad.certPem, bad.keyPem);
        mWrongHost = std::make_unique<testsupport::LoopbackHttpServer>(wrong.certPem, wrong.keyPem);
        for (auto* s : {mGood.get(), mForeign.get(), mWrongHost.get()}) {
            s->server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
            s->Start();
        }
        HttpCertificates::InstallTrustedCertificates({Cert(mCa.certificate())});
    }
    void TearDown() override {
        HttpClient::SetServerCertificateValidationCallback(nullptr);
        HttpCertificates::ClearTrustedCertificates();
        EngineTest::TearDown();
    }

    HttpResult Fetch(const std::string& url) {
        std::optional<HttpResult> result;
        HttpRequest::Create(url)->Send([&](HttpResult r) { result = std::move(r); });
        EXPECT_TRUE(PumpFramesUntil([&] { return result.has_value(); }));
        return result ? std::move(*result) : HttpResult{};
    }

    TestCa mCa{"Installed Test CA"};
    TestCa mOtherCa{"Other Test CA"};
    testsupport::TestCertificate mGoodCert;
    std::unique_ptr<testsupport::LoopbackHttpServer> mGood, mForeign, mWrongHost;
};

}  // namespace

TEST_F(TlsTest, DefaultValidationTrustsExactlyTheInstalledList) {
    HttpResult ok = Fetch(mGood->url());
    ASSERT_FALSE(ok.failed()) << ok.failureMessage;
    EXPECT_EQ(ok.response.ReadAsText(), "secure");
    EXPECT_EQ(Fetch(mGood->localhostUrl()).response.statusCode, 200);

    EXPECT_EQ(Fetch(mForeign->url()).failure, engine::HttpFailure::Certificate);
    EXPECT_EQ(Fetch(mWrongHost->url()).failure, engine::HttpFailure::Certificate);

    HttpCertificates::InstallTrustedCertificates({Cert(mOtherCa.certificate())});
    EXPECT_EQ(Fetch(mGood->url()).failure, engine::HttpFailure::Certificate);
    EXPECT_FALSE(Fetch(mForeign->url()).failed());
}

TEST_F(TlsTest, ProcessRuleDecidesEveryExchangeButNeverTheHostName) {
    std::atomic<int> calls{0};
    std::vector<unsigned> seenErrors;
    std::mutex mutex;
    HttpClient::SetServerCertificateValidationCallback([&](const engine::ServerCertificateContext& c) {
        std::lock_guard lock(mutex);
        ++calls;
        seenErrors.push_back(c.sslPolicyErrors);
        return c.certificate.subject() != "CN=good";  // refuse the good one, accept the others
    });
    EXPECT_EQ(Fetch(mGood->url()).failure, engine::HttpFailure::Certificate);
    EXPECT_FALSE(Fetch(mForeign->url()).failed());  // the rule overrides the chain decision
    HttpResult wrong = Fetch(mWrongHost->url());
    EXPECT_EQ(wrong.failure, engine::HttpFailure::Certificate);  // accepted by the rule, refused by name
    ASSERT_EQ(seenErrors.size(), 3u);
    EXPECT_EQ(seenErrors[0], engine::SslPolicyNone);
    EXPECT_EQ(seenErrors[1], engine::SslPolicyRemoteCertificateChainErrors);
    EXPECT_EQ(seenErrors[2], engine::SslPolicyRemoteCertificateNameMismatch);

    // No connection or TLS session is reused behind the rule's back.
    for (int i = 0; i < 3; ++i) Fetch(mForeign->url());
    EXPECT_EQ(calls.load(), 6);
}

TEST_F(TlsTest, WebRequestCertificateHandlerSeesEveryHandshakeAndCanRefuse) {
    struct Recorder : engine::CertificateHandler {
        std::atomic<int>* calls;
        std::vector<uint8_t>* der;
        bool answer;
        Recorder(std::atomic<int>* c, std::vector<uint8_t>* d, bool a) : calls(c), der(d), answer(a) {}
        bool ValidateCertificate(const std::vector<uint8_t>& certificateData) override {
            ++*calls;
            *der = certificateData;
            return answer;
        }
    };
    std::atomic<int> calls{0};
    std::vector<uint8_t> der;
    auto run = [&](const std::string& url, bool answer) {
        auto req = engine::WebRequest::Create(url, "GET");
        req->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
        req->SetCertificateHandler(std::make_shared<Recorder>(&calls, &der, answer));
        auto op = req->SendWebRequest();
        EXPECT_TRUE(PumpFramesUntil([&] { return op->isDone(); }));
        return req;
    };
    auto ok = run(mGood->url(), true);
    EXPECT_EQ(ok->result(), engine::WebRequestResult::Success);
    EXPECT_EQ(ok->downloadHandler()->text(), "secure");
    EXPECT_EQ(der, mGoodCert.der);

    EXPECT_EQ(run(mGood->url(), false)->result(), engine::WebRequestResult::ConnectionError);
    EXPECT_EQ(run(mForeign->url(), true)->result(), engine::WebRequestResult::Success);
    EXPECT_EQ(run(mWrongHost->url(), true)->result(), engine::WebRequestResult::ConnectionError);
    EXPECT_EQ(calls.load(), 4);
    run(mGood->url(), true);
    EXPECT_EQ(calls.load(), 5);  // a second exchange with the same server shakes hands again

    // The base handler refuses.
    auto plain = engine::WebRequest::Create(mGood->url(), "GET");
    plain->SetCertificateHandler(std::make_shared<engine::CertificateHandler>());
    auto op = plain->SendWebRequest();
    ASSERT_TRUE(PumpFramesUntil([&] { return op->isDone(); }));
    EXPECT_EQ(plain->result(), engine::WebRequestResult::ConnectionError);
}

#endif
