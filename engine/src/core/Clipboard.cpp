/*
 * Holds the clipboard text in process memory behind a mutex; readers get a copy, which later
 * writes do not change.
 */
#include "engine/core/Clipboard.h"

#include <mutex>

namespace engine {

namespace {

struct ClipboardState {
    std::mutex mutex;
    std::string text;
};

ClipboardState& TheClipboard() {
    // Never deleted, so it stays usable during process exit.
    static ClipboardState* c = new ClipboardState();
    return *c;
}

}  // namespace

std::string Clipboard::text() {
    ClipboardState& c = TheClipboard();
    std::lock_guard lock(c.mutex);
    return c.text;
}

void Clipboard::SetText(std::string text) {
    ClipboardState& c = TheClipboard();
    std::lock_guard lock(c.mutex);
    c.text = std::move(text);
}

}  // namespace engine
