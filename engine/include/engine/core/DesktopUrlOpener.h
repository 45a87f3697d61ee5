// The desktop's URL opener for Application::SetUrlOpener: hands each URL to the desktop's
// handler program (xdg-open) found on the search path, as its one argument, without a shell,
// and does not wait for it. Where the program is missing, or the text does not start with a
// URL scheme ("https:", "file:", ...; so that nothing can pass for an option of the program),
// one console line says so and nothing is started. Main thread; the started program is reaped
// on a thread of its own.
#pragma once

#include <string>

#include "engine/core/Application.h"

namespace engine {

// `searchPath` is a PATH-style list of folders; empty means the process's PATH.
Application::UrlOpener DesktopUrlOpener(std::string program = "xdg-open", std::string searchPath = {});

// True when the text starts with a scheme: a letter, then letters, digits, '+', '-' or '.', then ':'.
bool HasUrlScheme(const std::string& text);

}  // namespace engine
