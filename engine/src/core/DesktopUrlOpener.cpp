/*
 * Builds a URL opener that starts a desktop program with the URL as its argument. Each call checks
 * for a URL scheme, looks the program up in the search folders, spawns it and leaves a detached
 * thread to collect its exit status. Failures are logged and not reported to the caller.
 */
#include "engine/core/DesktopUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Console.h"

extern char** environ;

namespace engine {

namespace {

// The first executable file named `program` in the folders of `searchPath`.
std::string FindProgram(const std::string& program, const std::string& searchPath) {
    // A name containing a slash is taken as a path and not searched for.
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0 ? program : "";
    std::stringstream folders(searchPath);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry would otherwise turn into "/" plus the program name, a path in the root
        // folder.
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

bool HasUrlScheme(const std::string& text) {
    // The cast matters because isalpha is undefined for negative char values.
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (size_t i = 1; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ':') return true;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

Application::UrlOpener DesktopUrlOpener(std::string program, std::string searchPath) {
    return [program = std::move(program), searchPath = std::move(searchPath)](const std::string& url) {
        if (!HasUrlScheme(url)) {
            Debug::LogWarning("[platform] not opened, no URL scheme: " + url);
            return;
        }
        const char* path = std::getenv("PATH");
        // PATH is read on each call and only when no search path was given; it may be unset.
        const std::string found = FindProgram(program, searchPath.empty() ? std::string(path ? path : "") : searchPath);
        if (found.empty()) {
            Debug::Log("[platform] no " + program + " on this desktop to open the URL: " + url);
            return;
        }
        // The URL is a separate argument with no shell involved, so it needs no quoting. The list
        // must end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = -1;
        const int rc = ::posix_spawn(&pid, found.c_str(), nullptr, nullptr, argv.data(), environ);
        // posix_spawn returns the error number itself, so errno is not consulted.
        if (rc != 0) {
            Debug::LogWarning("[platform] " + found + " did not start (" + std::strerror(rc) + "): " + url);
            return;
        }
        Debug::Log("[platform] open URL with " + program + ": " + url);
        // Reaped without holding up the frame loop.
        std::thread([pid] {
            int status = 0;
            // A signal can interrupt the wait, which is then repeated; an uncollected child would
            // remain as a zombie.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    };
}

}  // namespace engine
