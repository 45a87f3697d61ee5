#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <vector>

#include "Core/UIComponent/ButtonBase.h"
#include "KQFramework/Tools/ButtonExt.h"
#include "KQFramework/Tools/ButtonExt2.h"
#include "KQFramework/Tools/DragHander.h"
#include "KQFramework/Tools/DragSlider.h"
#include "KQFramework/Tools/IgnoreRayCast.h"
#include "KQFramework/Tools/PointerDownHander.h"
#include "KQFramework/Tools/PointerUpHander.h"
#include "KQFramework/Tools/ToggleExt.h"
#include "engine/ui/SceneDescription.h"
#include "shell/Core/UIComponent/UiComponentTest.h"

using namespace engine;
using namespace engine::ui;

using ToolTypesTest = uicomp::UiComponentTest;

TEST_F(ToolTypesTest, ScenesPlaceTheForwardersAndWireClicksToThem) {
    // Screen-pixel rectangles: "r" stands for the lower-left anchored layout of each element.
    auto description = nlohmann::json::parse(R"({"objects": [{"name": "UI",
      "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, "children": [
      {"name": "Press", "r": [0, 0, 100, 100], "components": [{"component": "Image"}, {"component": "ButtonBase",
         "OnClickEvent": [{"target": "UI/Relay", "component": "ButtonExt", "method": "Click"}]}]},
      {"name": "Relay", "components": [{"component": "ButtonBase"}, {"component": "ButtonExt"}]},
      {"name": "Plain", "r": [100, 0, 100, 100], "components": [{"component": "Image"}, {"component": "Button"},
         {"component": "ButtonExt2"}]},
      {"name": "Check", "r": [200, 0, 100, 100], "components": [{"component": "Image"},
         {"component": "ToggleExt", "isOn": false, "graphic": {"ref": "./Mark"}}],
       "children": [{"name": "Mark", "rect": {}, "components": [{"component": "Image"}]}]},
      {"name": "Volume", "r": [300, 0, 200, 100], "components": [{"component": "Image"}, {"component": "Slider"},
         {"component": "DragSlider"}, {"component": "DragHander"}]},
      {"name": "Pad", "r": [0, 200, 200, 200], "components": [{"component": "Image"},
         {"component": "PointerDownHander"}, {"component": "PointerUpHander"}]},
      {"name": "Veil", "r": [0, 200, 100, 100], "components": [{"component": "Image"},
         {"component": "PointerDownHander"}, {"component": "IgnoreRayCast"}]}]}]})");
    for (auto& child : description["objects"][0]["children"])
        if (child.contains("r")) {
            const auto r = child["r"];
            child["rect"] = {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {0, 0}},
                             {"sizeDelta", {r[2], r[3]}}, {"anchoredPosition", {r[0], r[1]}}};
            child.erase("r");
        }
    auto roots = SceneReader().BuildUnder(description, canvas->transform());
    ASSERT_EQ(roots.size(), 1u);
    auto ui = roots[0]->transform();
    auto find = [&](const char* name) { return ui->Find(name)->sceneObject(); };
    Frame();

    std::vector<std::string> log;
    find("Relay")->GetComponent<ButtonExt>()->onClick = [&] { log.push_back("relay"); };
    find("Plain")->GetComponent<ButtonExt2>()->onClick = [&] { log.push_back("plain"); };
    find("Check")->GetComponent<ToggleExt>()->OnValueChange = [&](bool on) { log.push_back(on ? "on" : "off"); };
    find("Volume")->GetComponent<DragSlider>()->mAction = [&] { log.push_back("volume"); };
    find("Volume")->GetComponent<DragHander>()->mAction = [&](PointerEventData&, int phase) {
        log.push_back("drag" + std::to_string(phase));
    };
    find("Pad")->GetComponent<PointerDownHander>()->mAction = [&](PointerEventData&) { log.push_back("pad down"); };
    find("Pad")->GetComponent<PointerUpHander>()->mAction = [&](PointerEventData&) { log.push_back("pad up"); };
    find("Veil")->GetComponent<PointerDownHander>()->mAction = [&](PointerEventData&) { log.push_back("veil"); };

    Tap({50, 50});
    Tap({150, 50});
    Tap({250, 50});
    // The slider and the drag forwarder share the element: the slider drags (value changes), and
    // the forwarder hears the same drag.
    Press({320, 50});
    Move({400, 50});
    Release({400, 50});
    Tap({50, 250});  // through the veil onto the pad
    EXPECT_EQ(log, (std::vector<std::string>{"relay", "plain", "on", "volume", "drag0", "volume", "drag1", "drag2",
                                             "pad down", "pad up"}));
}
