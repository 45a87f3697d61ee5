/*
 * Turns host names into address texts, through the system's getaddrinfo or a resolver installed in
 * its place. GetHostAddresses picks the way on each call and returns the addresses without
 * repeats, in the order found. The replacement is process-wide state, read and changed under
 * ResolverMutex.
 */
#include "engine/net/Dns.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <mutex>

namespace engine {

namespace {

std::mutex& ResolverMutex() {
    static std::mutex m;
    return m;
}

Dns::Resolver& Override() {
    static Dns::Resolver r;
    return r;
}

// Gives an empty text for other address families and failed conversions, which SystemResolve then
// skips. A scope id of 2 adds "%2".
std::string AddressText(const sockaddr* sa) {
    char buf[INET6_ADDRSTRLEN + IF_NAMESIZE + 2] = {};
    if (sa->sa_family == AF_INET) {
        const auto* in4 = reinterpret_cast<const sockaddr_in*>(sa);
        if (!inet_ntop(AF_INET, &in4->sin_addr, buf, sizeof buf)) return {};
        return buf;
    }
    if (sa->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        if (!inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof buf)) return {};
        std::string text = buf;
        // A scoped (link-local) address carries its scope, as the class library writes it.
        if (in6->sin6_scope_id != 0) text += "%" + std::to_string(in6->sin6_scope_id);
        return text;
    }
    return {};
}

}  // namespace

std::string Dns::GetHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The last byte is withheld from the call, so the name ends in a zero even when it is cut
    // short.
    if (gethostname(name, sizeof name - 1) != 0) throw SocketException("The host name could not be read.", errno);
    return name;
}

std::vector<std::string> Dns::SystemResolve(const std::string& hostNameOrAddress) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
    addrinfo* result = nullptr;
    const int rc = getaddrinfo(hostNameOrAddress.c_str(), nullptr, &hints, &result);
    if (rc != 0) throw SocketException(gai_strerror(rc), rc);
    // Frees the list on every way out, also when building a string below throws.
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(result, &freeaddrinfo);
    std::vector<std::string> out;
    for (const addrinfo* ai = result; ai; ai = ai->ai_next) {
        if (!ai->ai_addr) continue;
        std::string text = AddressText(ai->ai_addr);
        if (!text.empty() && std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
    }
    return out;
}

std::vector<std::string> Dns::GetHostAddresses(const std::string& hostNameOrAddress) {
    Resolver resolver;
    {
        std::lock_guard lock(ResolverMutex());
        // Copied so that the call below runs without the lock: a slow resolver blocks no other
        // caller, and one that calls SetResolver does not deadlock. A resolver just replaced may
        // therefore still be running.
        resolver = Override();
    }
    if (!resolver) return SystemResolve(hostNameOrAddress);
    std::vector<std::string> found = resolver(hostNameOrAddress);
    std::vector<std::string> out;
    for (auto& a : found)
        if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(std::move(a));
    return out;
}

// An empty resolver brings the system lookup back; the returned one lets the caller restore the
// former state.
Dns::Resolver Dns::SetResolver(Resolver resolver) {
    std::lock_guard lock(ResolverMutex());
    Resolver previous = std::move(Override());
    Override() = std::move(resolver);
    return previous;
}

}  // namespace engine
