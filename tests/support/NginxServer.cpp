/*
 * Runs the nginx binary as a child process, with its configuration, certificate files and logs in
 * a temporary folder made anew for each try. Start repeats TryStart, which picks a port, writes
 * the files, forks, and then watches both the child's exit and the port until one of them settles
 * the try. The child's pid doubles as the running state: positive while there is a child to stop,
 * -1 otherwise. Stop ends the child and waits for it, but leaves the folder until the next try or
 * destruction.
 */
#include "support/NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/LoopbackHttpServer.h"

namespace testsupport {
namespace {

const char* const kCandidates[] = {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"};

// The first executable candidate wins; an empty string means there is none.
std::string NginxBinary() {
    for (const char* c : kCandidates)
        if (::access(c, X_OK) == 0) return c;
    return {};
}

bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

NginxServer::NginxServer(std::string root) : NginxServer(std::move(root), Options{}) {}

// nginx resolves a relative root against its prefix, here the temporary folder, so the path is
// made absolute against the test's working directory.
NginxServer::NginxServer(std::string root, Options options)
    : mRoot(std::filesystem::absolute(root).string()), mOptions(std::move(options)) {}

NginxServer::~NginxServer() { Stop(); }

bool NginxServer::Available() { return !NginxBinary().empty(); }

std::string NginxServer::url(const std::string& path) const {
    return std::string(mOptions.certPem.empty() ? "http" : "https") + "://127.0.0.1:" + std::to_string(mPort) + path;
}

void NginxServer::Start() {
    if (running()) return;
    std::string error;
    // The port is picked free, then bound by nginx: another process may take it in between,
    // so a failed bind is tried again on a new port.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (TryStart(&error)) return;
    throw std::runtime_error("nginx did not start: " + error);
}

bool NginxServer::TryStart(std::string* error) {
    // Also removes the folder of an earlier try, together with its log.
    mWork = std::make_unique<TempDir>();
    const std::string work = mWork->str();
    std::filesystem::create_directories(*mWork / "tmp");
    mPort = UnusedLoopbackPort();
    std::ostringstream conf;
    // With the daemon mode off the master stays the direct child, so the pid from fork is the one
    // to signal and wait for.
    conf << "daemon off;\nmaster_process on;\nworker_processes 1;\n"
         // As root, workers would otherwise run as an unprivileged user that cannot read the
         // test's private temporary folders.
         << (::geteuid() == 0 ? "user root;\n" : "") << "pid " << work << "/nginx.pid;\n"
         << "error_log " << work << "/error.log warn;\n"
         << "events { worker_connections 256; }\n"
         << "http {\n  access_log off;\n  sendfile on;\n  keepalive_requests 100000;\n"
         << "  client_body_temp_path " << work << "/tmp/body;\n  proxy_temp_path " << work << "/tmp/proxy;\n"
         << "  fastcgi_temp_path " << work << "/tmp/fastcgi;\n  uwsgi_temp_path " << work << "/tmp/uwsgi;\n"
         << "  scgi_temp_path " << work << "/tmp/scgi;\n"
         << "  types { }\n  default_type application/octet-stream;\n"
         << "  server {\n    listen 127.0.0.1:" << mPort << (mOptions.certPem.empty() ? "" : " ssl") << ";\n"
         << "    root " << mRoot << ";\n";
    if (!mOptions.certPem.empty()) {
        WriteFile(*mWork / "cert.pem", mOptions.certPem);
        WriteFile(*mWork / "key.pem", mOptions.keyPem);
        conf << "    ssl_certificate " << work << "/cert.pem;\n    ssl_certificate_key " << work << "/key.pem;\n";
    }
    if (mOptions.limitRate > 0) conf << "    limit_rate " << mOptions.limitRate << ";\n";
    conf << "  }\n}\n";
    WriteFile(*mWork / "nginx.conf", conf.str());

    const std::string binary = NginxBinary();
    if (binary.empty()) {
        *error = "nginx is not installed";
        return false;
    }
    // Built before the fork, so the child only has to exec or exit. In a process with several
    // threads, allocating after fork could block on a lock that another thread held.
    const std::string confPath = work + "/nginx.conf", errorLog = work + "/error.log";
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::execl(binary.c_str(), "nginx", "-p", work.c_str(), "-e", errorLog.c_str(), "-c", confPath.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    mPid = pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // An early exit, such as a failed bind or exec, shows up here without waiting for the
        // deadline. The child is then already reaped, so mPid is reset to keep Stop from
        // signalling a pid the system may have reused.
        if (::waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            *error = ReadFile(*mWork / "error.log");
            return false;
        }
        if (Accepts(mPort)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Stop waits for the child, so nothing from its master is still being added to the log read
    // below.
    Stop();
    *error = "no connection accepted within 10 s: " + ReadFile(*mWork / "error.log");
    return false;
}

void NginxServer::Stop() {
    // Makes repeated calls harmless, and matters for kill, where a pid of -1 means every process
    // the user may signal.
    if (mPid <= 0) return;
    ::kill(mPid, SIGTERM);  // fast shutdown: the master stops its workers, then exits
    int status = 0;
    // A signal can interrupt the wait; it is repeated so that the child does not stay behind as a
    // zombie.
    while (::waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
    }
    mPid = -1;
}

}  // namespace testsupport
