// The immediate-mode GUI's shared state: the components with an OnGUI, the passes that call
// them (repaint from the renderer, pointer events from the event system), the state of the
// running pass, the control that holds the pointer, and a cache of text heights. Internal to
// engine/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gui/GUI.h"
#include "engine/gui/GuiBehaviour.h"
#include "engine/ui/PointerInput.h"

namespace engine::gui::internal {

struct ControlId {
    int64_t owner = 0;  // instance id of the component whose OnGUI made it; 0 for none
    int index = 0;      // its place among that pass's controls
    friend bool operator==(const ControlId&, const ControlId&) = default;
};

// One vertical layout group: an area, or the screen outside every area.
struct LayoutGroup {
    Rect inner;            // the area less its style's padding
    float cursor = 0;      // y of the bottom of the last row
    float lastMargin = 0;  // bottom margin of the last row
    bool empty = true;
    bool area = false;
};

struct PassState {
    Event event;
    ui::ScreenDrawList* list = nullptr;  // set in Repaint passes only
    const GUISkin* skin = nullptr;
    std::optional<GUISkin> ownSkin;      // a skin set by SetSkin during this OnGUI
    Color color = Color::white(), backgroundColor = Color::white(), contentColor = Color::white();
    Matrix2D matrix;
    int64_t owner = 0;
    int nextControl = 0;
    std::vector<LayoutGroup> groups;
};

class GuiSystem {
public:
    static GuiSystem& Get();

    void Register(GuiBehaviour* behaviour);
    void Unregister(GuiBehaviour* behaviour);

    // The running pass, or null outside OnGUI.
    PassState* pass() noexcept { return mPass; }
    // The running pass; InvalidOperationException outside OnGUI.
    PassState& RequirePass();

    ControlId NextControl();
    const ControlId& hotControl() const noexcept { return mHot; }
    int hotPointer() const noexcept { return mHotPointer; }
    void SetHotControl(ControlId id, int pointerId) {
        mHot = id;
        mHotPointer = pointerId;
    }

    // Height of a text laid out in a style at a width, from the cache.
    float TextHeight(const ui::TextStyle& style, std::string_view text, float maxWidth);

    // The hooks: a frame's repaint into the renderer's draw list, and one pointer event (true
    // when a control used it).
    void Repaint(ui::ScreenDrawList& list);
    bool HandlePointer(const ui::PointerInputEvent& e);

private:
    GuiSystem();
    // True when a component used the (input) event.
    bool RunPass(const Event& event, ui::ScreenDrawList* list, bool topmostFirst);

    std::vector<GuiBehaviour*> mBehaviours;  // creation order; each removes itself when destroyed
    PassState* mPass = nullptr;
    ControlId mHot;
    int mHotPointer = 0;
    // The pointer of the last event, for the hover look (none after a finger lifts).
    Vector2 mPointer{-1e9f, -1e9f};
    std::vector<int> mPressedPointers;

    struct Measured {
        float height;
        uint64_t used;
    };
    std::unordered_map<std::string, Measured> mHeights;
    uint64_t mRepaints = 0;
};

}  // namespace engine::gui::internal
