// The system clipboard's text. On this desktop platform the clipboard belongs to the process:
// it starts empty and keeps its text across engine restarts, as a device clipboard outlives the
// app. Any thread.
#pragma once

#include <string>

namespace engine {

class Clipboard {
public:
    static std::string text();
    static void SetText(std::string text);
};

}  // namespace engine
