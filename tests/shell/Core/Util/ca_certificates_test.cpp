#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Component/ObjectMgr.h"
#include "Core/Util/Utils.h"
#include "Plugins/ZUrerodevu/XWebRequest.h"
#include "engine/core/Console.h"
#include "engine/net/HttpCertificates.h"
#include "engine/net/HttpClient.h"
#include "support/EngineTest.h"
#include "support/FramePump.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificates.h"

#ifdef TESTS_HAVE_HTTPLIB

using ZUrerodevu::WWWResponse;
using ZUrerodevu::XWebRequest;

namespace {

// HTTPS servers with a certificate from the packaged CA, from another CA, from the packaged CA
// for another host name, and one whose chain goes through an intermediate.
class CACertificatesTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ObjectMgr::sInstance.reset();
        mgr = engine::SceneObject::Create("Main")->AddComponent<ObjectMgr>();
        testsupport::IssueOptions wrongHost;
        wrongHost.dnsNames = {"elsewhere.invalid"};
        wrongHost.ipAddresses = {"10.1.2.3"};
        auto good = packaged.Issue("good");
        auto foreign = other.Issue("foreign");
        auto wrong = packaged.Issue("wrong", wrongHost);
        auto chained = sub.Issue("chained");
        Serve(good.certPem, good.keyPem);
        Serve(foreign.certPem, foreign.keyPem);
        Serve(wrong.certPem, wrong.keyPem);
        Serve(chained.certPem + sub.certificate().certPem, chained.keyPem);
    }
    void TearDown() override {
        engine::HttpClient::SetServerCertificateValidationCallback(nullptr);
        engine::HttpCertificates::ClearTrustedCertificates();
        EngineTest::TearDown();
    }

    void Serve(const std::string& cert, const std::string& key) {
        servers.push_back(std::make_unique<testsupport::LoopbackHttpServer>(cert, key));
        servers.back()->server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("trusted", "text/plain"); });
        servers.back()->Start();
    }
    void Package(const std::string& pem) {
        testsupport::WriteFile(dir() / "packaged" / "Resources" / "cacert.pem", pem);
    }
    // The response of a system request (the class library's client) to one of the servers.
    std::shared_ptr<WWWResponse> SystemGet(size_t server) {
        std::shared_ptr<WWWResponse> got;
        XWebRequest::CreateSystemRequest(servers[server]->url("/"), "", [&](std::shared_ptr<WWWResponse> r) { got = r; })->Get();
        EXPECT_TRUE(testsupport::PumpFramesUntil([&] { return got != nullptr; }));
        return got;
    }
    std::shared_ptr<WWWResponse> EngineGet(size_t server) {
        std::shared_ptr<WWWResponse> got;
        XWebRequest::CreateEngineRequest(servers[server]->url("/"), "", [&](std::shared_ptr<WWWResponse> r) { got = r; })->Get();
        EXPECT_TRUE(testsupport::PumpFramesUntil([&] { return got != nullptr; }));
        return got;
    }

    enum { kGood, kForeign, kWrongHost, kChained };
    engine::ScopedConsoleCapture console;
    engine::Ref<ObjectMgr> mgr;
    testsupport::TestCa packaged{"Packaged CA"}, other{"Other CA"};
    testsupport::TestCa sub = packaged.IssueIntermediate("Packaged Sub CA");
    std::vector<std::unique_ptr<testsupport::LoopbackHttpServer>> servers;
};

}  // namespace

TEST_F(CACertificatesTest, MissingResourceLogsTheErrorAndKeepsTheDefaultTrust) {
    Utils::UpdateCACertificates();
    EXPECT_TRUE(console.Contains(engine::LogType::Error, "Failed to load cacert.pem file."));
    EXPECT_FALSE(engine::HttpClient::HasServerCertificateValidationCallback());
    EXPECT_EQ(engine::HttpCertificates::TrustedCertificates(), nullptr);
    // The system's store knows nothing of the test CA.
    EXPECT_TRUE(SystemGet(kGood)->error->starts_with("网络请求失败，错误信息: "));
}

TEST_F(CACertificatesTest, PackagedListDecidesEverySystemRequest) {
    Package(packaged.certificate().certPem);
    Utils::UpdateCACertificates();
    EXPECT_TRUE(console.Contains(engine::LogType::Log, "加载成功"));
    EXPECT_FALSE(console.Contains(engine::LogType::Error, "Failed to load cacert.pem file."));
    ASSERT_TRUE(engine::HttpCertificates::TrustedCertificates());
    EXPECT_EQ(engine::HttpCertificates::TrustedCertificates()->size(), 1u);
    EXPECT_TRUE(engine::HttpClient::HasServerCertificateValidationCallback());

    auto good = SystemGet(kGood);
    EXPECT_FALSE(good->IsError()) << good->error.value_or("");
    EXPECT_EQ(good->mResponseContent, "trusted");
    EXPECT_EQ(SystemGet(kChained)->mResponseContent, "trusted");
    for (size_t refused : {kForeign, kWrongHost}) {
        auto r = SystemGet(refused);
        ASSERT_TRUE(r->IsError());
        EXPECT_TRUE(r->error->starts_with("网络请求失败，错误信息: ")) << *r->error;
        EXPECT_FALSE(r->mResponseContent.has_value());
    }
    // The engine requests use the same list.
    EXPECT_EQ(EngineGet(kGood)->mResponseContent, "trusted");
    EXPECT_EQ(EngineGet(kForeign)->error, "ConnectionError");
    EXPECT_EQ(EngineGet(kWrongHost)->error, "ConnectionError");
}

TEST_F(CACertificatesTest, EveryCertificateOfTheResourceIsAnAnchorAndASecondCallReplacesThem) {
    Package(other.certificate().certPem + "\n" + sub.certificate().certPem);
    Utils::UpdateCACertificates();
    EXPECT_EQ(engine::HttpCertificates::TrustedCertificates()->size(), 2u);
    EXPECT_FALSE(SystemGet(kForeign)->IsError());
    EXPECT_FALSE(SystemGet(kChained)->IsError());  // ends in the installed intermediate
    EXPECT_TRUE(SystemGet(kGood)->IsError());       // its root is not in the list

    Package(packaged.certificate().certPem);
    Utils::UpdateCACertificates();
    EXPECT_FALSE(SystemGet(kGood)->IsError());
    EXPECT_TRUE(SystemGet(kForeign)->IsError());
}

TEST_F(CACertificatesTest, EmptyResourceInstallsAnEmptyListThatTrustsNoServer) {
    Package("");
    Utils::UpdateCACertificates();
    EXPECT_TRUE(console.Contains(engine::LogType::Log, "加载成功"));
    ASSERT_TRUE(engine::HttpCertificates::TrustedCertificates());
    EXPECT_TRUE(engine::HttpCertificates::TrustedCertificates()->empty());
    EXPECT_TRUE(engine::HttpClient::HasServerCertificateValidationCallback());
    EXPECT_TRUE(SystemGet(kGood)->error->starts_with("网络请求失败，错误信息: "));
    EXPECT_EQ(EngineGet(kGood)->error, "ConnectionError");
}

#endif
