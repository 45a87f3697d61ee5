// Where pointer input comes from: sources that the event system polls once per frame. A source
// hands over the pointer events that happened since its last poll, in order: presses, moves and
// releases of a pointer (a mouse button or a finger) and wheel steps. Positions are screen
// pixels, origin bottom-left. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine::ui {

// Pointer ids: the mouse buttons are negative, fingers count from 0.
inline constexpr int kMouseLeft = -1;
inline constexpr int kMouseRight = -2;
inline constexpr int kMouseMiddle = -3;

struct PointerInputEvent {
    enum class Kind { Press, Move, Release, Scroll };
    Kind kind = Kind::Move;
    // For a mouse move, any mouse id moves the mouse (every held button drags with it).
    int pointerId = kMouseLeft;
    Vector2 position;
    Vector2 scrollDelta;  // Scroll: wheel steps, y up
};

class PointerInputSource {
public:
    virtual ~PointerInputSource() = default;
    // Appends the events since the previous call.
    virtual void Poll(std::vector<PointerInputEvent>& out) = 0;
};

// A script of pointer events for tests and demos. Frames count the source's polls: the first
// poll is frame 0. Events of one frame come out in the order they were added.
class ScriptedInput final : public PointerInputSource {
public:
    ScriptedInput& Press(int frame, Vector2 position, int pointerId = kMouseLeft);
    ScriptedInput& Move(int frame, Vector2 position, int pointerId = kMouseLeft);
    ScriptedInput& Release(int frame, Vector2 position, int pointerId = kMouseLeft);
    ScriptedInput& Scroll(int frame, Vector2 position, Vector2 delta);

    // A script from JSON: [{"frame": 0, "press": [x, y]}, {"frame": 3, "move": [x, y]},
    // {"frame": 5, "release": [x, y]}, {"frame": 6, "scroll": [x, y], "delta": [0, 1]}], each
    // with an optional "pointer" id. Throws ArgumentException naming the bad entry.
    static std::shared_ptr<ScriptedInput> FromJson(const std::string& text);

    void Poll(std::vector<PointerInputEvent>& out) override;
    // The frame the next poll is; true once every scripted event has been handed out.
    int frame() const noexcept { return mFrame; }
    bool finished() const noexcept { return mNext >= mEvents.size(); }

private:
    ScriptedInput& Add(int frame, PointerInputEvent e);
    struct Timed {
        int frame;
        PointerInputEvent event;
    };
    std::vector<Timed> mEvents;  // sorted by frame, stable
    size_t mNext = 0;
    int mFrame = 0;
};

}  // namespace engine::ui
