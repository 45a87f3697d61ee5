// Host-name resolution of the class library: the local host name and the addresses of a name,
// as text (dotted decimal for IPv4, the standard text form for IPv6). The platform's resolver
// (getaddrinfo) answers unless an override is installed: tests install one so that they can
// make failures and empty answers without looking up any real name. Any thread; the override is
// process-wide and should be set while nothing resolves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"

namespace engine {

// A failed resolution. ErrorCode is the resolver's own code (getaddrinfo's EAI_* value on this
// platform, or what an override chose).
class SocketException : public Exception {
public:
    SocketException(std::string message, int errorCode) : Exception(std::move(message)), mErrorCode(errorCode) {}
    int ErrorCode() const noexcept { return mErrorCode; }
    const char* KindName() const noexcept override { return "SocketException"; }

private:
    int mErrorCode;
};

class Dns {
public:
    // Resolves a name to its addresses in text form; throws SocketException (or anything else)
    // to fail. May return an empty list.
    using Resolver = std::function<std::vector<std::string>(const std::string& hostName)>;

    // The local machine's host name.
    static std::string GetHostName();
    // The addresses of a host name or address literal, in the resolver's order, without
    // duplicates. An address literal gives itself.
    static std::vector<std::string> GetHostAddresses(const std::string& hostNameOrAddress);

    // Installs an override and returns the previous one; an empty function restores the
    // platform's resolver.
    static Resolver SetResolver(Resolver resolver);
    // The platform's own resolver (getaddrinfo), whatever override is installed.
    static std::vector<std::string> SystemResolve(const std::string& hostNameOrAddress);
};

// Installs a resolver override for the lifetime of the object and restores the previous one.
class ScopedResolver {
public:
    explicit ScopedResolver(Dns::Resolver resolver) : mPrevious(Dns::SetResolver(std::move(resolver))) {}
    ~ScopedResolver() { Dns::SetResolver(std::move(mPrevious)); }
    ScopedResolver(const ScopedResolver&) = delete;
    ScopedResolver& operator=(const ScopedResolver&) = delete;

private:
    Dns::Resolver mPrevious;
};

}  // namespace engine
