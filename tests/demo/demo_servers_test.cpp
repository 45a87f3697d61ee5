// demo/servers.sh: the CDN's nginx on a random port tries another port when a program holds the
// one it guessed, rather than taking that program for itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/NginxServer.h"
#include "support/SourceDir.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "tools/localcdn/LocalCdnProcess.h"

namespace fs = std::filesystem;

namespace {

// Holds the port of nginx's first guess with a localcdn (trying a few seeds until one is free),
// seeds RANDOM again so that demo_servers_start guesses that port first, and prints what it got.
constexpr const char* kScript = R"(
set -u
source "$1/demo/servers.sh"
tools=$2 out=$3
held="" squat=""
for seed in 11 12 13 14 15 16 17 18; do
    RANDOM=$seed
    demo_port_guess
    "$tools/localcdn/localcdn" --root "$out/cdn" --update-info "$out/none.json" --port "$DEMO_PORT_GUESS" \
        > "$out/squat.log" 2>&1 &
    squat=$!
    for _ in $(seq 200); do
        grep -q "listening on" "$out/squat.log" && break
        kill -0 "$squat" 2>/dev/null || break
        sleep 0.05
    done
    if grep -q "listening on" "$out/squat.log"; then held=$DEMO_PORT_GUESS; break; fi
    wait "$squat" 2>/dev/null
done
[ -n "$held" ] || { echo "no port to hold"; exit 1; }
RANDOM=$seed
demo_servers_start "$tools" "$out" > /dev/null
echo "started $?"
echo "held $held"
echo "cdn ${DEMO_CDN_ORIGIN:-none}"
kill -0 "${DEMO_SERVER_PIDS[1]:-0}" 2>/dev/null && echo "nginx alive" || echo "nginx gone"
demo_servers_stop
kill "$squat"
wait "$squat" 2>/dev/null
exit 0
)";

TEST(DemoServers, NginxSkipsAPortAnotherProgramHolds) {
    if (!testsupport::NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
    testsupport::TempDir out;
    fs::create_directories(out / "cdn");
    fs::create_directories(out / "tls");
    const testsupport::TestCa ca{"Demo servers test CA"};
    const auto server = ca.Issue("127.0.0.1");
    testsupport::WriteFile(out / "tls" / "server.pem", server.certPem);
    testsupport::WriteFile(out / "tls" / "server.key", server.keyPem);
    testsupport::WriteFile(out / "none.json", "{}");
    const char* tools = std::getenv("SHELL_TEST_TOOLS_DIR");
    testsupport::ChildProcess run(
        {"/bin/bash", "-c", kScript, "bash", SHELL_SOURCE_DIR, tools ? tools : ".", out.str()});
    const std::string output = run.AllOutput();
    ASSERT_EQ(run.Wait(), 0) << output;
    EXPECT_NE(output.find("started 0\n"), std::string::npos) << output;
    EXPECT_NE(output.find("nginx alive\n"), std::string::npos) << output;
    const size_t held = output.find("held ");
    ASSERT_NE(held, std::string::npos) << output;
    const std::string port = output.substr(held + 5, output.find('\n', held) - held - 5);
    EXPECT_EQ(output.find("cdn https://127.0.0.1:" + port + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("cdn https://127.0.0.1:"), std::string::npos) << output;
}

}  // namespace
