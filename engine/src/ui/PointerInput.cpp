/*
 * Plays back pointer events from a script, frame by frame. Events come from the builder calls or
 * from FromJson, and both end in Add, which keeps the pending ones sorted by frame. Poll then
 * hands over those that are due and counts the frame, so it has to be called once per frame for
 * the script's numbers to hold.
 */
#include "engine/ui/PointerInput.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Exceptions.h"

namespace engine::ui {

// The search starts at mNext, so events already handed out are left alone. With 2, 5 and 5
// pending, a new 5 goes last and a 3 goes between 2 and 5. An event for a past frame is sent by
// the next Poll.
ScriptedInput& ScriptedInput::Add(int frame, PointerInputEvent e) {
    // Stable insertion after every event of the same or an earlier frame.
    auto at = std::upper_bound(mEvents.begin() + static_cast<std::ptrdiff_t>(mNext), mEvents.end(), frame,
                               [](int f, const Timed& t) { return f < t.frame; });
    mEvents.insert(at, Timed{frame, e});
    return *this;
}

ScriptedInput& ScriptedInput::Press(int frame, Vector2 position, int pointerId) {
    return Add(frame, {PointerInputEvent::Kind::Press, pointerId, position, {}});
}
ScriptedInput& ScriptedInput::Move(int frame, Vector2 position, int pointerId) {
    return Add(frame, {PointerInputEvent::Kind::Move, pointerId, position, {}});
}
ScriptedInput& ScriptedInput::Release(int frame, Vector2 position, int pointerId) {
    return Add(frame, {PointerInputEvent::Kind::Release, pointerId, position, {}});
}
ScriptedInput& ScriptedInput::Scroll(int frame, Vector2 position, Vector2 delta) {
    return Add(frame, {PointerInputEvent::Kind::Scroll, kMouseLeft, position, delta});
}

void ScriptedInput::Poll(std::vector<PointerInputEvent>& out) {
    while (mNext < mEvents.size() && mEvents[mNext].frame <= mFrame) out.push_back(mEvents[mNext++].event);
    ++mFrame;
}

std::shared_ptr<ScriptedInput> ScriptedInput::FromJson(const std::string& text) {
    using nlohmann::json;
    // With exceptions turned off, bad JSON gives a discarded value, which is not an array and so
    // fails the same check.
    const json doc = json::parse(text, nullptr, false);
    if (!doc.is_array()) throw ArgumentException("pointer script: not a JSON array");
    auto script = std::make_shared<ScriptedInput>();
    auto point = [](const json& v, size_t index, const char* key) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            throw ArgumentException("pointer script entry " + std::to_string(index) + ": \"" + key +
                                    "\" must be [x, y]");
        return Vector2{v[0].get<float>(), v[1].get<float>()};
    };
    for (size_t i = 0; i < doc.size(); ++i) {
        const json& e = doc[i];
        if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_integer() || e["frame"].get<int>() < 0)
            throw ArgumentException("pointer script entry " + std::to_string(i) + ": needs a \"frame\" (0 or more)");
        const int frame = e["frame"].get<int>();
        // A pointer id that is missing or not an integer falls back to the left mouse button.
        const int pointer = e.contains("pointer") && e["pointer"].is_number_integer() ? e["pointer"].get<int>() : kMouseLeft;
        // One entry yields one event: if it holds several of these keys, the first in this order
        // wins.
        if (e.contains("press"))
            script->Press(frame, point(e["press"], i, "press"), pointer);
        else if (e.contains("move"))
            script->Move(frame, point(e["move"], i, "move"), pointer);
        else if (e.contains("release"))
            script->Release(frame, point(e["release"], i, "release"), pointer);
        else if (e.contains("scroll"))
            script->Scroll(frame, point(e["scroll"], i, "scroll"),
                           e.contains("delta") ? point(e["delta"], i, "delta") : Vector2{0, 1});
        else
            throw ArgumentException("pointer script entry " + std::to_string(i) +
                                    ": needs \"press\", \"move\", \"release\" or \"scroll\"");
    }
    return script;
}

}  // namespace engine::ui
