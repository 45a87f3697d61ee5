/*
 * Runs the OnGUI methods of the registered components, once per frame to draw and once for each
 * pointer event passed on to them. The renderer and the event system enter through two hooks,
 * which both lead to RunPass; it sets up a fresh PassState for each component and points mPass at
 * it while that component's OnGUI runs. GUI calls reach that state through RequirePass, so they
 * work only inside a pass. Between passes the system keeps the control that holds the pointer, the
 * pointers now pressed, the last pointer position and a cache of measured text heights.
 */
#include "gui/GuiSystem.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRenderer.h"

namespace engine::gui {

// Registers before any shared_ptr owns the object; RunPass locks a weak reference and so passes
// over a component that is still being built.
GuiBehaviour::GuiBehaviour() { internal::GuiSystem::Get().Register(this); }
GuiBehaviour::~GuiBehaviour() { internal::GuiSystem::Get().Unregister(this); }

namespace internal {

namespace {
// Where the pointer is when none is known (a lifted finger): outside every control.
constexpr Vector2 kNowhere{-1e9f, -1e9f};
// Cap on cached text heights when no repaint prunes them (input passes without frames).
constexpr size_t kMaxCachedHeights = 1024;
}  // namespace

GuiSystem& GuiSystem::Get() {
    // Never destroyed: components released during the process's exit still unregister.
    static GuiSystem* system = new GuiSystem();
    return *system;
}

// The hooks go in when the first Get() creates the system, which the first component's constructor
// brings about at the latest.
GuiSystem::GuiSystem() {
    ui::UiRenderer::SetOverlayPass([](ui::ScreenDrawList& list) { GuiSystem::Get().Repaint(list); });
    ui::EventSystem::SetPointerEventFilter(
        [](const ui::PointerInputEvent& e) { return GuiSystem::Get().HandlePointer(e); });
}

void GuiSystem::Register(GuiBehaviour* behaviour) { mBehaviours.push_back(behaviour); }

// A pass walks its own list of strong references, so erasing here in the middle of one does not
// disturb its loop. An unknown pointer is ignored.
void GuiSystem::Unregister(GuiBehaviour* behaviour) {
    auto it = std::find(mBehaviours.begin(), mBehaviours.end(), behaviour);
    if (it != mBehaviours.end()) mBehaviours.erase(it);
}

PassState& GuiSystem::RequirePass() {
    if (!mPass) throw InvalidOperationException("You can only call GUI functions from inside OnGUI.");
    return *mPass;
}

// An id is the component plus the count of controls made before it in this pass. It matches from
// one pass to the next only while OnGUI makes the same controls in the same order: leave out the
// second of three and the third gets index 1 instead of 2.
ControlId GuiSystem::NextControl() {
    PassState& p = RequirePass();
    return {p.owner, p.nextControl++};
}

float GuiSystem::TextHeight(const ui::TextStyle& style, std::string_view text, float maxWidth) {
    const bool wraps = style.horizontalOverflow == ui::HorizontalWrapMode::Wrap;
    std::string key = style.font;
    char numbers[64];
    // The width counts only for wrapping text; otherwise 0 goes into the key, so one unwrapped
    // text asked for at widths 200 and 300 shares a single entry.
    const int n = std::snprintf(numbers, sizeof numbers, "|%g|%d|%d|%g|", style.fontSize, static_cast<int>(style.fontStyle),
                                style.richText ? 1 : 0, wraps ? maxWidth : 0.0f);
    key.append(numbers, static_cast<size_t>(n)).append(text);
    if (auto it = mHeights.find(key); it != mHeights.end()) {
        it->second.used = mRepaints;
        return it->second.height;
    }
    const float height = ui::MeasureText(style, text, wraps ? maxWidth : 0).height;
    if (mHeights.size() >= kMaxCachedHeights) mHeights.clear();
    mHeights.emplace(std::move(key), Measured{height, mRepaints});
    return height;
}

bool GuiSystem::RunPass(const Event& event, ui::ScreenDrawList* list, bool topmostFirst) {
    if (mBehaviours.empty()) return false;
    // Strong references for the pass: an OnGUI may destroy components, its own included.
    std::vector<std::shared_ptr<GuiBehaviour>> order;
    order.reserve(mBehaviours.size());
    for (GuiBehaviour* b : mBehaviours)
        if (auto strong = b->weak_from_this().lock()) order.push_back(std::static_pointer_cast<GuiBehaviour>(strong));
    // Repaint goes in creation order and input in reverse, so the component that draws last is
    // asked first.
    if (topmostFirst) std::reverse(order.begin(), order.end());

    for (const auto& b : order) {
        // Checked at each turn, not when the list is built, because an earlier OnGUI in this pass
        // may have destroyed or disabled this component.
        if (b->IsDestroyed() || !b->isActiveAndEnabled()) continue;
        PassState state;
        state.event = event;
        state.list = list;
        state.skin = &GUISkin::Default();
        state.owner = b->GetInstanceID();
        // The previous state is put back afterwards, so a pass started from within an OnGUI
        // returns to the right one.
        PassState* outer = mPass;
        mPass = &state;
        try {
            b->OnGUI();
        } catch (const std::exception& ex) {
            Debug::LogException(ex);
        }
        mPass = outer;
        // A matrix set by this OnGUI must not carry over to the next component's drawing.
        if (list) list->SetMatrix({});
        if (std::any_of(state.groups.begin(), state.groups.end(), [](const LayoutGroup& g) { return g.area; }))
            Debug::LogError("GUILayout: an area begun in OnGUI of '" + b->sceneObject()->GetName() + "' was not ended");
        // Each component gets its own copy of the event, so use shows in state.event and not in
        // the parameter. The first one to use an input event ends the pass; a repaint visits them
        // all.
        if (event.type() != EventType::Repaint && state.event.type() == EventType::Used) return true;
    }
    return false;
}

void GuiSystem::Repaint(ui::ScreenDrawList& list) {
    if (mBehaviours.empty()) return;
    RunPass(Event(EventType::Repaint, mPointer), &list, false);
    // With the counter raised, an entry last used in repaint 4 is kept when the count becomes 5 (4
    // + 1 < 5 is false) and dropped when it becomes 6.
    ++mRepaints;
    // Heights no repaint asked for since the previous one are dropped.
    for (auto it = mHeights.begin(); it != mHeights.end();)
        it = it->second.used + 1 < mRepaints ? mHeights.erase(it) : std::next(it);
}

bool GuiSystem::HandlePointer(const ui::PointerInputEvent& e) {
    using Kind = ui::PointerInputEvent::Kind;
    // The y axis is turned over: on a screen 1080 high, y 1000 becomes 80. The scroll delta below
    // changes sign for the same reason.
    const Vector2 at{e.position.x, static_cast<float>(Screen::height()) - e.position.y};
    const bool mouse = e.pointerId < 0;
    auto buttonOf = [](int id) { return id == ui::kMouseRight ? 1 : id == ui::kMouseMiddle ? 2 : 0; };
    const int button = buttonOf(e.pointerId);
    auto pressed = [this](int id) { return std::find(mPressedPointers.begin(), mPressedPointers.end(), id) != mPressedPointers.end(); };

    Event event;
    switch (e.kind) {
        case Kind::Press:
            // An id is held once at most, even if a press repeats without a release. The order of
            // pressing is kept, which decides the button of a mouse drag.
            if (!pressed(e.pointerId)) mPressedPointers.push_back(e.pointerId);
            event = Event(EventType::MouseDown, at, button, e.pointerId);
            break;
        case Kind::Release:
            std::erase(mPressedPointers, e.pointerId);
            event = Event(EventType::MouseUp, at, button, e.pointerId);
            break;
        case Kind::Move:
            if (mouse) {
                // A mouse move drags with the first button held, if any.
                auto held = std::find_if(mPressedPointers.begin(), mPressedPointers.end(), [](int id) { return id < 0; });
                if (held != mPressedPointers.end()) {
                    event = Event(EventType::MouseDrag, at, buttonOf(*held), *held);
                } else {
                    event = Event(EventType::MouseMove, at, 0, e.pointerId);
                }
            } else if (pressed(e.pointerId)) {
                event = Event(EventType::MouseDrag, at, 0, e.pointerId);
            } else {
                // A finger that moves without a recorded press runs no pass and leaves mPointer as
                // it was.
                return false;
            }
            break;
        case Kind::Scroll: event = Event(EventType::ScrollWheel, at, 0, e.pointerId, {e.scrollDelta.x, -e.scrollDelta.y}); break;
    }
    mPointer = at;
    // The pass comes before the hot control is cleared, so that the control holding this pointer
    // can still see its own release.
    const bool used = RunPass(event, nullptr, true);
    if (e.kind == Kind::Release) {
        // The control that held this pointer lets go even when it is gone.
        if (mHot.owner != 0 && mHotPointer == e.pointerId) mHot = {};
        if (!mouse) mPointer = kNowhere;
    }
    // Moves always go on too, so that the UI's pointer records stay where the pointer is.
    return used && e.kind != Kind::Move;
}

}  // namespace internal
}  // namespace engine::gui
