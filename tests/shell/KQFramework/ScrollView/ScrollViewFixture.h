// A list placed by a scene description, as game scenes place it: a canvas at scale 1 on a
// 1280x720 screen, the list centred on it with a viewport that fills it, and an item template
// of an image with a label. Pointer input comes from scripted drags and wheel steps through
// the event system; frames are stepped by hand at 60 per second.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "KQFramework/Tools/ScrollView.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SceneDescription.h"
#include "engine/ui/UiTestSupport.h"

namespace scrolltest {

struct ListOptions {
    std::string motion = "Vertical";
    std::string movement = "Elastic";
    engine::Vector2 view{300, 500};
    engine::Vector2 item{300, 100};
    engine::Vector2 space{0, 0};
    engine::ui::RectOffset margin{};
    unsigned int items = 1000;
    unsigned int fixed = 1;
    bool loop = false;
    bool inertia = true;
    bool autoAttach = false;
    bool scaleCurve = false;
    float decelerationRate = 0.135f;
    float elasticity = 0.1f;
    float scrollSensitivity = 1;
    // Extra fields of the ScrollView entry and extra objects below the list.
    nlohmann::json fields = nlohmann::json::object();
    nlohmann::json children = nlohmann::json::array();
};

struct Render {
    int index;
    int64_t view;  // instance id of the view that was filled
};

class ScrollViewTest : public uitest::UiTest {
protected:
    static constexpr float kDt = 1.0f / 60;
    static constexpr engine::Vector2 kCentre{640, 360};

    nlohmann::json Description(const ListOptions& o) const {
        using nlohmann::json;
        json list = {{"component", "ScrollView"},
                     {"m_Content", {{"ref", "Canvas/List/Viewport/Content"}}},
                     {"m_Prefab", {{"ref", "Canvas/List/Viewport/Content/Item"}}},
                     {"m_NumItems", o.items},
                     {"m_MotionType", o.motion},
                     {"m_MovementType", o.movement},
                     {"m_Elasticity", o.elasticity},
                     {"m_Inertia", o.inertia},
                     {"m_DecelerationRate", o.decelerationRate},
                     {"m_ScrollSensitivity", o.scrollSensitivity},
                     {"m_Margin", {o.margin.left, o.margin.right, o.margin.top, o.margin.bottom}},
                     {"m_FixedCount", o.fixed},
                     {"m_Space", {o.space.x, o.space.y}},
                     {"m_Loop", o.loop},
                     {"m_AutoAttach", o.autoAttach},
                     {"m_ScaleCurve", o.scaleCurve}};
        list.update(o.fields);
        auto rect = [](engine::Vector2 anchorMin, engine::Vector2 anchorMax, engine::Vector2 size) {
            return json{{"anchorMin", {anchorMin.x, anchorMin.y}},
                        {"anchorMax", {anchorMax.x, anchorMax.y}},
                        {"sizeDelta", {size.x, size.y}}};
        };
        json label = {{"name", "Label"}, {"rect", rect({0, 0}, {1, 1}, {0, 0})}};
        label["components"] = json::array({json{{"component", "Text"}, {"text", "?"}}});
        json item = {{"name", "Item"}, {"rect", rect({0.5f, 0.5f}, {0.5f, 0.5f}, o.item)}};
        item["components"] = json::array({json{{"component", "Image"}, {"color", "#3366CC"}}});
        item["children"] = json::array({label});
        json contentNode = {{"name", "Content"}, {"rect", rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0})}};
        contentNode["children"] = json::array({item});
        json viewport = {{"name", "Viewport"}, {"rect", rect({0, 0}, {1, 1}, {0, 0})}};
        viewport["children"] = json::array({contentNode});
        json listNode = {{"name", "List"}, {"rect", rect({0.5f, 0.5f}, {0.5f, 0.5f}, o.view)}};
        listNode["components"] = json::array({json{{"component", "Image"}, {"color", "#202020"}}, list});
        listNode["children"] = json::array({viewport});
        for (const auto& c : o.children) listNode["children"].push_back(c);
        json canvas = {{"name", "Canvas"}};
        canvas["components"] = json::array({json{{"component", "Canvas"}}});
        canvas["children"] = json::array({listNode});
        json eventSystem = {{"name", "EventSystem"}};
        eventSystem["components"] = json::array({json{{"component", "EventSystem"}}});
        return json{{"objects", json::array({canvas, eventSystem})}};
    }

    // A scrollbar below the list: along its right edge (vertical) or bottom edge, 20 thick.
    static nlohmann::json ScrollbarNode(const std::string& name, bool vertical) {
        using nlohmann::json;
        json handle = {{"name", "Handle"},
                       {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
                       {"components", json::array({json{{"component", "Image"}}})}};
        json area = {{"name", "Area"},
                     {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
                     {"children", json::array({handle})}};
        json bar = {{"component", "Scrollbar"},
                    {"direction", vertical ? "BottomToTop" : "LeftToRight"},
                    {"handleRect", {{"ref", "Canvas/List/" + name + "/Area/Handle"}}}};
        json rect = vertical ? json{{"anchorMin", {1, 0}}, {"anchorMax", {1, 1}}, {"pivot", {1, 0.5}}, {"sizeDelta", {20, 0}}}
                             : json{{"anchorMin", {0, 0}}, {"anchorMax", {1, 0}}, {"pivot", {0.5, 0}}, {"sizeDelta", {0, 20}}};
        return {{"name", name},
                {"rect", rect},
                {"components", json::array({json{{"component", "Image"}}, bar})},
                {"children", json::array({area})}};
    }

    // Builds the list and steps the frames its build takes.
    void Build(const ListOptions& o = {}) {
        options = o;
        engine::ui::SceneReader().Build(Description(o));
        auto go = engine::SceneObject::Find("List");
        ASSERT_TRUE(go);
        list = go->GetComponent<ScrollView>();
        ASSERT_TRUE(list);
        events = engine::SceneObject::Find("EventSystem")->GetComponent<engine::ui::EventSystem>();
        input = std::make_shared<engine::ui::ScriptedInput>();
        events->AddInputSource(input);
        list->SetOnItemRender([this](int index, const engine::Ref<engine::ui::RectTransform>& view) {
            renders.push_back({index, view->sceneObject()->GetInstanceID()});
        });
        Frames(3, kDt);
    }

    engine::Ref<engine::ui::RectTransform> content() const { return list->content(); }
    float Axis(engine::Vector2 v) const { return options.motion == "Vertical" ? v.y : v.x; }
    float Position() const { return Axis(content()->anchoredPosition()); }
    void SetPosition(float p) const {
        engine::Vector2 ap = content()->anchoredPosition();
        (options.motion == "Vertical" ? ap.y : ap.x) = p;
        content()->SetAnchoredPosition(ap);
    }

    // The views below the content (the template itself stays where it is, inactive).
    std::vector<engine::Ref<engine::SceneObject>> Views() const {
        std::vector<engine::Ref<engine::SceneObject>> out;
        for (const auto& c : content()->sceneObject()->children())
            if (!c->IsDestroyed() && c->GetName() != "Item") out.emplace_back(c);
        return out;
    }
    std::set<int64_t> ViewIds() const {
        std::set<int64_t> out;
        for (const auto& v : Views()) out.insert(v->GetInstanceID());
        return out;
    }
    // Item index (the view's name) of every active view.
    std::multiset<int> ShownIndices() const {
        std::multiset<int> out;
        for (const auto& v : Views())
            if (v->activeSelf()) out.insert(std::stoi(v->GetName()));
        return out;
    }

    // A drag of `delta` screen pixels over `frames` frames from `from`, starting at input frame
    // `at` (the next frame by default); the content follows the pointer from the move that
    // crosses the drag threshold. The release comes with the last move, so the drag's speed
    // carries on. Returns the frame count the script takes.
    int ScriptDrag(engine::Vector2 delta, int frames, engine::Vector2 from = kCentre, int at = -1) {
        const int f = at < 0 ? input->frame() : at;
        const float length = delta.magnitude();
        const engine::Vector2 unit = length > 0 ? delta * (1 / length) : engine::Vector2{0, 1};
        const engine::Vector2 begin = from + unit * 11;  // past the 10-pixel threshold, rounding included
        input->Press(f, from).Move(f, begin);
        for (int i = 1; i <= frames; ++i) input->Move(f + i, begin + delta * (static_cast<float>(i) / frames));
        input->Release(f + frames, begin + delta);
        return frames + 1;
    }
    void Drag(engine::Vector2 delta, int frames) { Frames(ScriptDrag(delta, frames), kDt); }
    void Wheel(engine::Vector2 steps, engine::Vector2 at = kCentre) {
        input->Scroll(input->frame(), at, steps);
        Frame(kDt);
    }

    ListOptions options;
    engine::Ref<ScrollView> list;
    engine::Ref<engine::ui::EventSystem> events;
    std::shared_ptr<engine::ui::ScriptedInput> input;
    std::vector<Render> renders;
};

}  // namespace scrolltest
