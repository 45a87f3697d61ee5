/*
 * Tests host lookup with the built-in resolver and with a scoped override. While a ScopedResolver
 * lives, each lookup goes to its callback, and its answers and exceptions come back through
 * GetHostAddresses. When it is destroyed, the built-in lookup answers again.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/net/Dns.h"

using namespace engine;

namespace {

TEST(DnsTest, AddressLiteralsAndLocalhostResolveWithoutAnOverride) {
    EXPECT_EQ(Dns::GetHostAddresses("127.0.0.1"), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(Dns::GetHostAddresses("::1"), std::vector<std::string>{"::1"});
    // Literals come back in their shortest form, so the run of zero groups collapses to "::".
    EXPECT_EQ(Dns::GetHostAddresses("fe80:0:0:0::1"), std::vector<std::string>{"fe80::1"});

    const auto local = Dns::GetHostAddresses("localhost");
    ASSERT_FALSE(local.empty());
    for (const auto& a : local) EXPECT_TRUE(a == "127.0.0.1" || a == "::1") << a;
    EXPECT_EQ(std::count(local.begin(), local.end(), local.front()), 1);  // one entry per address
    EXPECT_FALSE(Dns::GetHostName().empty());
}

TEST(DnsTest, OverrideAnswersFailsAndIsRestored) {
    std::vector<std::string> asked;
    {
        ScopedResolver scoped([&asked](const std::string& host) -> std::vector<std::string> {
            asked.push_back(host);
            if (host == "no.such.host") throw SocketException("Name or service not known", -2);
            return {"10.0.0.7", "10.0.0.7", "2001:db8::5"};
        });
        EXPECT_EQ(Dns::GetHostAddresses("game.test"), (std::vector<std::string>{"10.0.0.7", "2001:db8::5"}));
        try {
            Dns::GetHostAddresses("no.such.host");
            FAIL() << "no error";
        } catch (const SocketException& e) {
            EXPECT_EQ(e.Message(), "Name or service not known");
            EXPECT_EQ(e.ErrorCode(), -2);
        }
        // Even an address literal goes to the override, so a test sees every question.
        Dns::GetHostAddresses("127.0.0.1");
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"game.test", "no.such.host", "127.0.0.1"}));
    EXPECT_EQ(Dns::GetHostAddresses("127.0.0.1"), std::vector<std::string>{"127.0.0.1"});
    // Still three: the lookup just made, after the scope ended, did not reach the callback.
    EXPECT_EQ(asked.size(), 3u);
}

}  // namespace
