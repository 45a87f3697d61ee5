// tools/localcdn as a process on a free loopback port: files served by GET and nothing outside
// its folder, the update-info POST, a taken port and the stop signals, many connections at once,
// idle connections closed, request bodies bounded, HTTPS with its own certificate and the event
// reports.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "LocalCdnProcess.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace {

using testsupport::ChildProcess;
using testsupport::LocalCdn;

constexpr const char* kValidRequest = R"({"ver":100,"channel":"common","platform":"ANDROID_SMALLPKG","pkg":"com.example"})";

// A plain TCP connection to the server, for what an HTTP client library will not send.
class RawConnection {
public:
    explicit RawConnection(int port) : mFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        if (mFd < 0 || connect(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("cannot connect");
    }
    ~RawConnection() { close(mFd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void Send(const std::string& bytes) {
        for (size_t sent = 0; sent < bytes.size();) {
            ssize_t n = send(mFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;  // the server may close early; what it answered is still read
            sent += static_cast<size_t>(n);
        }
    }
    // What arrives until the server closes the connection or `ms` pass without a byte.
    std::string ReadUntilQuiet(int ms = 20000) {
        std::string out;
        char buf[4096];
        for (;;) {
            pollfd p{mFd, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0) return out;
            ssize_t n = recv(mFd, buf, sizeof buf, 0);
            if (n <= 0) return out;
            out.append(buf, static_cast<size_t>(n));
            if (out.find("\r\n\r\n") != std::string::npos && ms > 200) ms = 200;  // the rest of a reply comes at once
        }
    }
    // True once the server has closed the connection (an end of stream is waiting), without waiting.
    bool ClosedByServer() {
        char c;
        ssize_t n = recv(mFd, &c, 1, MSG_DONTWAIT | MSG_PEEK);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    // Waits up to `ms` for the server to close the connection (reading what it sends before);
    // true when it did.
    bool WaitForClose(int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        char buf[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{mFd, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            if (recv(mFd, buf, sizeof buf, 0) <= 0) return true;
        }
    }

private:
    int mFd;
};

class LocalCdnTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "root" / "sub");
        testsupport::WriteFile(dir / "root" / "sub" / "data.bin", std::string("\x00\x01\xff bundle", 10));
        testsupport::WriteFile(dir / "secret.txt", "secret outside the folder");
        std::filesystem::create_symlink("../secret.txt", dir / "root" / "link.txt");
        testsupport::WriteFile(dir / "reply.json", R"({"cdn":"http://127.0.0.1:7000/android/101","hotUpdate":1})");
    }

    httplib::Client Client(const LocalCdn& cdn) {
        httplib::Client client("127.0.0.1", cdn.port());
        client.set_url_encode(false);  // the paths go out exactly as written
        return client;
    }

    testsupport::TempDir dir;
};

}  // namespace

TEST_F(LocalCdnTest, ServesFilesOfItsFolderOnly) {
    LocalCdn cdn((dir / "root").string(), (dir / "reply.json").string());
    auto client = Client(cdn);

    auto ok = client.Get("/sub/data.bin");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, std::string("\x00\x01\xff bundle", 10));
    EXPECT_EQ(client.Get("/sub/./data.bin")->status, 200);
    for (const char* missing : {"/sub/none.bin", "/sub", "/"}) EXPECT_EQ(client.Get(missing)->status, 404) << missing;

    // Every way out of the folder is refused before anything is read.
    for (const char* escape : {"/../secret.txt", "/sub/../../secret.txt", "/%2e%2e/secret.txt",
                               "/sub/%2E%2E/%2e%2e/secret.txt", "/..%2fsecret.txt", "/sub/..", "/link.txt",
                               "/sub%5c..%5c..%5csecret.txt", "/sub/data.bin%00.txt"}) {
        auto res = client.Get(escape);
        ASSERT_TRUE(res) << escape;
        EXPECT_EQ(res->status, 403) << escape;
        EXPECT_EQ(res->body.find("secret"), std::string::npos) << escape;
    }
    // The server writes a line per request.
    const std::string log = cdn.process().OutputSoFar();
    EXPECT_NE(log.find("localcdn: GET /sub/data.bin -> 200 (10 bytes)"), std::string::npos) << log;
    EXPECT_NE(log.find("localcdn: GET /../secret.txt -> 403"), std::string::npos) << log;
}

TEST_F(LocalCdnTest, AnswersTheUpdateInfoPostWithTheReplyFile) {
    LocalCdn cdn((dir / "root").string(), (dir / "reply.json").string());
    auto client = Client(cdn);

    auto res = client.Post("/update_info", kValidRequest, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, testsupport::ReadFile(dir / "reply.json"));
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");

    // Read afresh for every request.
    testsupport::WriteFile(dir / "reply.json", R"({"hotUpdate":0})");
    EXPECT_EQ(client.Post("/update_info", kValidRequest, "application/json")->body, R"({"hotUpdate":0})");

    for (const char* bad : {"", "not json", "[]", R"({"ver":"100","channel":"c","platform":"p","pkg":"k"})",
                            R"({"ver":100,"channel":"c","platform":"p"})", R"({"ver":1.5,"channel":"c","platform":"p","pkg":"k"})"}) {
        auto refused = client.Post("/update_info", bad, "application/json");
        ASSERT_TRUE(refused) << bad;
        EXPECT_EQ(refused->status, 400) << bad;
    }
    EXPECT_EQ(client.Post("/other", kValidRequest, "application/json")->status, 404);
    EXPECT_EQ(client.Get("/update_info")->status, 404);  // not a file of the folder

    std::filesystem::remove(dir / "reply.json");
    EXPECT_EQ(client.Post("/update_info", kValidRequest, "application/json")->status, 500);
}

TEST_F(LocalCdnTest, ReportsATakenPortAndStopsOnSignals) {
    const std::string root = (dir / "root").string(), reply = (dir / "reply.json").string();
    LocalCdn first(root, reply);

    ChildProcess second({testsupport::BuiltToolPath("localcdn"), "--root", root, "--update-info", reply, "--port",
                         std::to_string(first.port())});
    EXPECT_EQ(second.Wait(), 1);
    const std::string refused = second.AllOutput();
    EXPECT_NE(refused.find("cannot listen on 127.0.0.1:" + std::to_string(first.port()) + ": address already in use"),
              std::string::npos)
        << refused;
    EXPECT_TRUE(Client(first).Get("/sub/data.bin"));  // the first one still serves

    EXPECT_EQ(first.process().Stop(SIGTERM), 0);
    EXPECT_NE(first.process().AllOutput().find("localcdn: stopped"), std::string::npos);
    LocalCdn third(root, reply);
    EXPECT_EQ(third.process().Stop(SIGINT), 0);

    for (std::vector<std::string> usage : {std::vector<std::string>{"--root", root},
                                           {"--root", root, "--update-info", reply, "--port", "70000"},
                                           {"--root", (dir / "none").string(), "--update-info", reply},
                                           {"--root", root, "--update-info", reply, "--bind", "0.0.0.0"}}) {
        usage.insert(usage.begin(), testsupport::BuiltToolPath("localcdn"));
        ChildProcess bad(usage);
        EXPECT_EQ(bad.Wait(), 2) << usage.back();
    }
}

TEST_F(LocalCdnTest, ServesARequestWhileManyConnectionsSitIdle) {
    LocalCdn cdn((dir / "root").string(), (dir / "reply.json").string());
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 64; ++i) idle.push_back(std::make_unique<RawConnection>(cdn.port()));
    idle.back()->Send("GET /sub/data.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n");  // and one that stops half-way

    auto client = Client(cdn);
    client.set_read_timeout(30, 0);
    auto res = client.Get("/sub/data.bin");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Served beside them, not after the idle ones were given up.
    for (auto& c : idle) EXPECT_FALSE(c->ClosedByServer());
}

TEST_F(LocalCdnTest, ClosesAConnectionThatStaysSilentForTheIdleTime) {
    LocalCdn cdn((dir / "root").string(), (dir / "reply.json").string(), {"--idle-seconds", "1"});
    RawConnection silent(cdn.port()), halfway(cdn.port()), afterRequest(cdn.port());
    halfway.Send("GET /sub/data.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    afterRequest.Send("GET /sub/data.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(afterRequest.ReadUntilQuiet().find("HTTP/1.1 200"), std::string::npos);
    EXPECT_TRUE(silent.WaitForClose(30000));
    EXPECT_TRUE(halfway.WaitForClose(30000));
    EXPECT_TRUE(afterRequest.WaitForClose(30000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

    for (const char* bad : {"0", "x", "3601"}) {
        ChildProcess usage({testsupport::BuiltToolPath("localcdn"), "--root", (dir / "root").string(), "--update-info",
                            (dir / "reply.json").string(), "--idle-seconds", bad});
        EXPECT_EQ(usage.Wait(), 2) << bad;
    }
}

TEST_F(LocalCdnTest, RefusesRequestBodiesOverTheLimitWith413) {
    LocalCdn cdn((dir / "root").string(), (dir / "reply.json").string());
    auto client = Client(cdn);
    // A valid request padded with blanks to the limit is served, one byte more is refused.
    const std::string request = kValidRequest;
    const size_t limit = 64 * 1024;
    auto atLimit = client.Post("/update_info", request + std::string(limit - request.size(), ' '), "application/json");
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->status, 200);
    auto over = client.Post("/update_info", request + std::string(limit + 1 - request.size(), ' '), "application/json");
    ASSERT_TRUE(over);
    EXPECT_EQ(over->status, 413);
    EXPECT_EQ(client.Post("/other", std::string(limit + 1, 'x'), "text/plain")->status, 413);

    // A declared 256 MB body is refused at once, before a byte of it is sent, and so is one that
    // asks to continue first.
    for (const char* expect : {"", "Expect: 100-continue\r\n"}) {
        RawConnection c(cdn.port());
        c.Send(std::string("POST /update_info HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 268435456\r\n") + expect +
               "\r\n");
        EXPECT_EQ(c.ReadUntilQuiet().rfind("HTTP/1.1 413", 0), 0u) << expect;
    }

    // A chunked body is cut off as soon as it passes the limit; a small one is read.
    auto chunked = [](const std::string& body) {
        std::string out = "POST /update_info HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
        for (size_t at = 0; at < body.size(); at += 16384) {
            const std::string part = body.substr(at, 16384);
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", part.size());
            out += size + part + "\r\n";
        }
        return out + "0\r\n\r\n";
    };
    {
        RawConnection c(cdn.port());
        c.Send(chunked(request + std::string(5 * limit, ' ')));
        EXPECT_EQ(c.ReadUntilQuiet().rfind("HTTP/1.1 413", 0), 0u);
    }
    {
        RawConnection c(cdn.port());
        c.Send(chunked(request));
        const std::string reply = c.ReadUntilQuiet();
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    }
    {
        RawConnection c(cdn.port());
        c.Send("PUT /sub/data.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1\r\n\r\nx");
        EXPECT_EQ(c.ReadUntilQuiet().rfind("HTTP/1.1 405", 0), 0u);
    }
    const std::string log = cdn.process().OutputSoFar();
    EXPECT_NE(log.find("localcdn: POST /update_info -> 413 (body over 65536 bytes)"), std::string::npos) << log;
}

TEST_F(LocalCdnTest, SpeaksHttpsWithItsCertificateAndTakesEventReports) {
    testsupport::TestCa ca("localcdn test CA");
    const auto server = ca.Issue("127.0.0.1");
    testsupport::WriteFile(dir / "cert.pem", server.certPem);
    testsupport::WriteFile(dir / "key.pem", server.keyPem);
    testsupport::WriteFile(dir / "ca.pem", ca.certificate().certPem);
    LocalCdn cdn((dir / "root").string(), (dir / "reply.json").string(),
                 {"--tls-cert", (dir / "cert.pem").string(), "--tls-key", (dir / "key.pem").string()});
    EXPECT_EQ(cdn.url("/x"), "https://127.0.0.1:" + std::to_string(cdn.port()) + "/x");
    httplib::SSLClient client("127.0.0.1", cdn.port());
    client.set_ca_cert_path((dir / "ca.pem").c_str());
    client.enable_server_certificate_verification(true);
    auto file = client.Get("/sub/data.bin");
    ASSERT_TRUE(file) << httplib::to_string(file.error());
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(client.Post("/update_info", kValidRequest, "application/json")->body, testsupport::ReadFile(dir / "reply.json"));
    auto report = client.Post("/api/data/report", R"({"func":"abort_load","action":"crash"})", "application/json");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, 200);
    EXPECT_EQ(report->body, R"({"code":1000})");
    const std::string log = cdn.process().OutputSoFar();
    EXPECT_NE(log.find(R"(localcdn: POST /api/data/report {"func":"abort_load","action":"crash"} -> 200)"), std::string::npos)
        << log;

    // A plain-HTTP client gets nothing from it.
    httplib::Client plain("127.0.0.1", cdn.port());
    auto refused = plain.Get("/sub/data.bin");
    EXPECT_TRUE(!refused || refused->status != 200);
}

TEST_F(LocalCdnTest, RefusesUnusableCertificateFiles) {
    testsupport::WriteFile(dir / "cert.pem", "not a certificate");
    ChildProcess bad({testsupport::BuiltToolPath("localcdn"), "--root", (dir / "root").string(), "--update-info",
                      (dir / "reply.json").string(), "--port", "0", "--tls-cert", (dir / "cert.pem").string(), "--tls-key",
                      (dir / "cert.pem").string()});
    const std::string output = bad.AllOutput();
    EXPECT_EQ(bad.Wait(), 1);
    EXPECT_NE(output.find("cannot be used"), std::string::npos) << output;
    ChildProcess half({testsupport::BuiltToolPath("localcdn"), "--root", (dir / "root").string(), "--update-info",
                       (dir / "reply.json").string(), "--tls-cert", (dir / "cert.pem").string()});
    EXPECT_EQ(half.Wait(), 2);
}
