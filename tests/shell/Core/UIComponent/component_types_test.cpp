/*
 * Builds one canvas scene from JSON and checks that six component types come out with their
 * fields, curves and object references filled in. The fields are read straight after the build.
 * Only then do frames run, so that the language labels, the click and the text animation act on
 * those values. The tap comes last because its listener replaces the title text checked before it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Core/UIComponent/ButtonMove.h"
#include "Core/UIComponent/ButtonScaleAlpha.h"
#include "Core/UIComponent/Joystick.h"
#include "Core/UIComponent/TextChangeScale.h"
#include "Core/UIComponent/TextLanguage.h"
#include "Core/UIComponent/TextMeshLanguage.h"
#include "UiComponentTest.h"
#include "engine/ui/SceneDescription.h"

using namespace engine;
using namespace engine::ui;

using ComponentTypesTest = uicomp::UiComponentTest;

TEST_F(ComponentTypesTest, ScenesPlaceTheComponentsWithTheirEditorFields) {
    const auto description = nlohmann::json::parse(R"({"objects": [{"name": "UI",
      "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, "children": [
      {"name": "Alpha", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [100, 100]},
       "components": [{"component": "Image"}, {"component": "ButtonScaleAlpha",
         "DownCure": [[0, 1], [0.1, 0.9]], "UpCure": [[0, 0.9], [0.1, 1]], "ControlRoot": {"ref": "./Face"},
         "ClickImmediate": false, "ResponseTime": 0.1, "ClickAlphaCurve": [[0, 1], [0.1, 0]],
         "mTargetImage": {"ref": "./Glow"}}],
       "children": [{"name": "Face", "rect": {}}, {"name": "Glow", "rect": {}, "components": [{"component": "Image"}]}]},
      {"name": "Move", "components": [{"component": "Image"}, {"component": "ButtonMove",
         "ControlRoot": {"ref": "./Face"}, "DownTargetPos": [0, -4, 0]}], "children": [{"name": "Face", "rect": {}}]},
      {"name": "Title", "components": [{"component": "Text"}, {"component": "TextLanguage",
         "mLanguageTextLst": ["Start", "開始", "开始"]},
         {"component": "TextChangeScale", "mText": {"ref": "."}, "mCurve": [[0, 1], [0.4, 1.2, 0, 0], [0.8, 1]],
          "mChangeTime": 0.4}]},
      {"name": "Rich", "components": [{"component": "RichTextLabel"},
         {"component": "TextMeshLanguage", "mLanguageTextLst": ["a", "b", "<b>c</b>"]}]},
      {"name": "Stick", "components": [{"component": "Image"}, {"component": "Joystick",
         "mHander": {"ref": "./Knob"}, "mBack": {"ref": "./Back"}}],
       "children": [{"name": "Back", "rect": {"sizeDelta": [100, 100]}}, {"name": "Knob", "rect": {}}]}]}]})");

    auto roots = SceneReader().BuildUnder(description, canvas->transform());
    ASSERT_EQ(roots.size(), 1u);
    auto ui = roots[0]->transform();
    // Reference paths in the JSON start at the object that holds the component: "./Face" is a
    // child of Alpha, and "." is the object itself.
    auto alpha = ui->Find("Alpha")->GetComponent<ButtonScaleAlpha>();
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->DownCure.length(), 2);
    // The time 0.1 is the last key of the curve, [0.1, 0], so the value is exactly 0.
    EXPECT_EQ(alpha->ClickAlphaCurve.Evaluate(0.1f), 0.0f);
    EXPECT_FALSE(alpha->ClickImmediate);
    EXPECT_FLOAT_EQ(alpha->ResponseTime, 0.1f);
    EXPECT_EQ(alpha->ControlRoot, ui->Find("Alpha")->Find("Face")->sceneObject());
    EXPECT_EQ(alpha->mTargetImage, ui->Find("Alpha")->Find("Glow")->GetComponent<Image>());
    EXPECT_FALSE(alpha->mTargetImage->sceneObject()->activeSelf()) << "its enable hook ran with the fields in place";

    auto move = ui->Find("Move")->GetComponent<ButtonMove>();
    EXPECT_EQ(move->DownTargetPos, (Vector3{0, -4, 0}));
    auto title = ui->Find("Title");
    auto scaler = title->GetComponent<TextChangeScale>();
    EXPECT_EQ(scaler->mText, title->GetComponent<Text>());
    EXPECT_FLOAT_EQ(scaler->mChangeTime, 0.4f);
    // The middle key is written with four numbers and the others with two; each still counts as
    // one key.
    EXPECT_EQ(scaler->mCurve.length(), 3);
    auto stick = ui->Find("Stick")->GetComponent<Joystick>();
    EXPECT_EQ(stick->mBack, ui->Find("Stick")->Find("Back")->GetComponent<RectTransform>());

    // The language components write their labels during this frame, and both show the third list
    // entry, index 2.
    Frame();
    EXPECT_EQ(title->GetComponent<Text>()->text(), "开始");
    EXPECT_EQ(ui->Find("Rich")->GetComponent<RichTextLabel>()->text(), "<b>c</b>");

    // The placed button clicks; its click can drive a placed text animation.
    int clicks = 0;
    alpha->OnClickEvent.AddListener([&] {
        ++clicks;
        scaler->ChangeScale("Go");
    });
    // Alpha has its anchors and pivot at (0, 0) and a size of 100 x 100, so this point is its
    // centre.
    Tap({50, 50}, 0.05f);
    // Four frames of 0.05 s make 0.2 s, past the ResponseTime of 0.1 s, before the click is
    // counted.
    Frames(4, 0.05f);
    EXPECT_EQ(clicks, 1);
    // Ten frames of 0.1 s make 1 s, past both the text swap at 0.4 s and the curve's end at 0.8 s.
    Frames(10, 0.1f);
    EXPECT_EQ(title->GetComponent<Text>()->text(), "Go");
}
