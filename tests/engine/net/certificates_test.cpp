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

TEST(X509ChainTest, BuildsAgainstTheInstalledListAreRememberedOnlyForThatList) {
    TestCa root("Installed Root");
    TestCa other("Other Installed Root");
    TestCa intermediate = root.IssueIntermediate("Installed Intermediate");
    const auto leaf = Cert(intermediate.Issue("leaf"));
    const std::vector<X509Certificate> extra{Cert(intermediate.certificate())};
    HttpCertificates::InstallTrustedCertificates({Cert(root.certificate())});
    const auto installed = *HttpCertificates::TrustedCertificates();
    X509Chain chain;
    for (int i = 0; i < 2; ++i) {  // the second answer comes from what the first one found
        EXPECT_TRUE(chain.Build(leaf, {installed, extra})) << i;
        ASSERT_EQ(chain.elements().size(), 3u);
        EXPECT_EQ(chain.elements().back(), installed[0]);
    }
    EXPECT_FALSE(chain.Build(leaf, {installed, {}}));  // other intermediates, another chain
    // A new list is judged afresh, also for the same chain.
    HttpCertificates::InstallTrustedCertificates({Cert(other.certificate())});
    EXPECT_FALSE(chain.Build(leaf, {*HttpCertificates::TrustedCertificates(), extra}));
    EXPECT_TRUE(chain.Build(leaf, {installed, extra}));  // the old list as a list of its own
    HttpCertificates::ClearTrustedCertificates();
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

TEST_F(TlsTest, ProcessRuleDecidesTheChainButNeverTheHostName) {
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

}

TEST_F(TlsTest, WebRequestCertificateHandlerDecidesAndCanRefuse) {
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
    EXPECT_EQ(calls.load(), 5);  // a handler without a rule key shares no connection

    // The base handler refuses.
    auto plain = engine::WebRequest::Create(mGood->url(), "GET");
    plain->SetCertificateHandler(std::make_shared<engine::CertificateHandler>());
    auto op = plain->SendWebRequest();
    ASSERT_TRUE(PumpFramesUntil([&] { return op->isDone(); }));
    EXPECT_EQ(plain->result(), engine::WebRequestResult::ConnectionError);
}

#endif

#ifdef TESTS_HAVE_HTTPLIB

namespace {

// Full and resumed TLS handshakes the server has completed.
std::atomic<int> gFullHandshakes{0}, gResumedHandshakes{0};

void CountHandshakes(const SSL* ssl, int where, int) {
    if (where & SSL_CB_HANDSHAKE_DONE) ++(SSL_session_reused(const_cast<SSL*>(ssl)) ? gResumedHandshakes : gFullHandshakes);
}

// A handler of a named rule that counts the chains it judges.
struct RuleHandler : engine::CertificateHandler {
    RuleHandler(std::string rule, bool answer, std::atomic<int>* calls) : rule(std::move(rule)), answer(answer), calls(calls) {}
    bool ValidateCertificate(const std::vector<uint8_t>&) override {
        ++*calls;
        return answer;
    }
    std::string TrustRuleKey() const override { return rule; }
    std::string rule;
    bool answer;
    std::atomic<int>* calls;
};

// Sends `count` web requests at once under one rule; gives how many succeeded.
int SendAtOnce(const std::string& url, const std::string& rule, bool answer, std::atomic<int>* calls, int count) {
    std::vector<std::shared_ptr<engine::WebRequest>> requests;
    std::vector<std::shared_ptr<engine::WebRequestAsyncOperation>> ops;
    for (int i = 0; i < count; ++i) {
        auto req = engine::WebRequest::Create(url, "GET");
        req->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
        req->SetCertificateHandler(std::make_shared<RuleHandler>(rule, answer, calls));
        ops.push_back(req->SendWebRequest());
        requests.push_back(std::move(req));
    }
    EXPECT_TRUE(PumpFramesUntil([&] {
        for (auto& op : ops)
            if (!op->isDone()) return false;
        return true;
    }));
    int ok = 0;
    for (auto& r : requests) ok += r->result() == engine::WebRequestResult::Success;
    return ok;
}

}  // namespace

TEST_F(TlsTest, EveryNewConnectionIsJudgedAndNoneIsLentAcrossRules) {
    SSL_CTX_set_info_callback(dynamic_cast<httplib::SSLServer&>(mGood->server()).ssl_context(), CountHandshakes);
    gFullHandshakes = gResumedHandshakes = 0;
    auto web = [&](const std::string& rule, bool answer, std::atomic<int>* calls, int count) {
        return SendAtOnce(mGood->url(), rule, answer, calls, count);
    };
    const auto handshakes = [] { return gFullHandshakes + gResumedHandshakes; };

    // One rule, twelve exchanges one after another, then eight at once: connections are
    // reused (the server closes one after five exchanges), and the handler judged exactly the
    // chains of the full handshakes; a resumed session was judged when it was made.
    std::atomic<int> ruleA{0};
    for (int i = 0; i < 12; ++i) ASSERT_EQ(web("A", true, &ruleA, 1), 1);
    EXPECT_EQ(web("A", true, &ruleA, 8), 8);
    EXPECT_LT(handshakes(), 20);
    EXPECT_GE(ruleA.load(), 1);
    EXPECT_EQ(ruleA.load(), gFullHandshakes.load());

    // Another rule that refuses: it gets a handshake of its own and no connection or session
    // that rule A accepted, so it fails.
    std::atomic<int> ruleB{0};
    EXPECT_EQ(web("B", false, &ruleB, 1), 0);
    EXPECT_EQ(ruleB.load(), 1);

    // Rule A again: its own pool still serves, the handler is not asked again.
    const int aBefore = ruleA;
    EXPECT_EQ(web("A", true, &ruleA, 1), 1);
    EXPECT_EQ(ruleA.load(), aBefore);

    // The process rule of the class library client is a rule of its own, and a new rule
    // starts fresh connections.
    std::atomic<int> processCalls{0};
    HttpClient::SetServerCertificateValidationCallback([&](const engine::ServerCertificateContext&) {
        ++processCalls;
        return true;
    });
    for (int i = 0; i < 3; ++i) ASSERT_FALSE(Fetch(mGood->url()).failed());
    EXPECT_EQ(processCalls.load(), 1);
    std::atomic<int> refusals{0};
    HttpClient::SetServerCertificateValidationCallback([&](const engine::ServerCertificateContext&) {
        ++refusals;
        return false;
    });
    EXPECT_EQ(Fetch(mGood->url()).failure, engine::HttpFailure::Certificate);
    EXPECT_EQ(refusals.load(), 1);
    EXPECT_EQ(processCalls.load(), 1);
}

// Exchanges started together on a cold pool wait for its first handshake and resume that
// session: one full handshake (and one judgement) instead of one per exchange.
TEST_F(TlsTest, ExchangesStartedTogetherWaitForTheFirstHandshake) {
    SSL_CTX* server = dynamic_cast<httplib::SSLServer&>(mGood->server()).ssl_context();
    SSL_CTX_set_info_callback(server, CountHandshakes);
    // Under TLS 1.3 the session ticket comes after the handshake, so whether a waiting exchange
    // finds it when it connects is a race; TLS 1.2 keeps the session as the handshake completes.
    SSL_CTX_set_max_proto_version(server, TLS1_2_VERSION);
    gFullHandshakes = gResumedHandshakes = 0;
    std::atomic<int> calls{0};
    constexpr int kCount = 8;
    EXPECT_EQ(SendAtOnce(mGood->url(), "together", true, &calls, kCount), kCount);
    // Usually one full handshake; on a loaded machine an exchange can still go on before the
    // session is kept (up to three seen under the sanitizers). Without the wait: eight.
    EXPECT_GE(gFullHandshakes.load(), 1);
    EXPECT_LE(gFullHandshakes.load(), kCount / 2);
    EXPECT_EQ(calls.load(), gFullHandshakes.load());  // every full handshake judged, once
    EXPECT_GE(gResumedHandshakes.load(), 1);          // the others did open connections of their own
}

// More rules than idle pools are kept, one after another: the pool a new rule opens is in use
// from the start, so it is never the one closed to make room. Each rule judges its own
// connection once, and a refusing rule never gets a connection another rule accepted.
TEST_F(TlsTest, ANewRulesPoolIsNeverClosedToMakeRoom) {
    auto fetch = [&](const std::string& rule, bool answer, std::atomic<int>* calls) {
        auto req = engine::WebRequest::Create(mGood->url(), "GET");
        req->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
        req->SetCertificateHandler(std::make_shared<RuleHandler>(rule, answer, calls));
        auto op = req->SendWebRequest();
        EXPECT_TRUE(PumpFramesUntil([&] { return op->isDone(); }));
        return req->result();
    };
    constexpr int kRules = 12;
    std::atomic<int> accepting[kRules] = {}, refusing[kRules] = {};
    for (int i = 0; i < kRules; ++i) {
        const std::string yes = "yes" + std::to_string(i), no = "no" + std::to_string(i);
        EXPECT_EQ(fetch(yes, true, &accepting[i]), engine::WebRequestResult::Success) << yes;
        EXPECT_EQ(fetch(yes, true, &accepting[i]), engine::WebRequestResult::Success) << yes;
        EXPECT_EQ(accepting[i].load(), 1) << yes;
        EXPECT_EQ(fetch(no, false, &refusing[i]), engine::WebRequestResult::ConnectionError) << no;
        EXPECT_EQ(refusing[i].load(), 1) << no;
    }
}

#endif
