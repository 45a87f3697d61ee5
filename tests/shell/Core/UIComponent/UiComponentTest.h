// Fixture of the UI component tests: a 1280x720 screen with one overlay canvas (canvas units are
// screen pixels), an event system fed by a scripted pointer, and elements placed by screen
// rectangles. Pointer helpers queue one event for the next frame and step that frame, so every
// event goes through the event system's hit test and dispatch.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiTestSupport.h"  // tests/engine/ui: the engine UI tests' screen and elements

namespace uicomp {

class UiComponentTest : public uitest::UiTest {
protected:
    static constexpr float kDt = 1.0f / 60;

    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        // Created before the components under test, so that a frame's pointer events are handled
        // before their per-frame steps.
        events = engine::SceneObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        input = std::make_shared<engine::ui::ScriptedInput>();
        events->AddInputSource(input);
    }

    // A UI element over the rectangle r of its parent (from the parent's lower-left corner; the
    // canvas's is the screen's). Inactive when `active` is false, so that fields can be set
    // before its components wake.
    engine::Ref<engine::SceneObject> Element(const std::string& name, engine::ui::Rect r,
                                             engine::Ref<engine::SceneObject> parent = {}, bool active = true) {
        auto go = MakeElement(parent ? parent : canvas->sceneObject(), name,
                              {{0, 0}, {0, 0}, {0, 0}, r.size(), r.position()})->sceneObject();
        go->SetActive(active);
        return go;
    }
    // An element that takes pointer hits.
    engine::Ref<engine::SceneObject> HitBox(const std::string& name, engine::ui::Rect r,
                                            engine::Ref<engine::SceneObject> parent = {}, bool active = true) {
        auto go = Element(name, r, parent, active);
        go->AddComponent<engine::ui::Image>();
        return go;
    }

    void Press(engine::Vector2 p, float dt = kDt) {
        input->Press(input->frame(), p);
        Frame(dt);
    }
    void Move(engine::Vector2 p, float dt = kDt) {
        input->Move(input->frame(), p);
        Frame(dt);
    }
    void Release(engine::Vector2 p, float dt = kDt) {
        input->Release(input->frame(), p);
        Frame(dt);
    }
    void Tap(engine::Vector2 p, float dt = kDt) {
        Press(p, dt);
        Release(p, dt);
    }
    // The record of the scripted mouse pointer, as the event system keeps it.
    const engine::ui::PointerEventData* Pointer() const { return events->GetPointerEventData(engine::ui::kMouseLeft); }

    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::EventSystem> events;
    std::shared_ptr<engine::ui::ScriptedInput> input;
};

}  // namespace uicomp
