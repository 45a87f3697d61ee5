// Small builders shared by the UI tests: a screen of a given size, canvases and elements.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineTest.h"

namespace uitest {

// The folder of a source file named by __FILE__, which the build gives relative to the build
// folder (the parent of the test executable's folder).
inline std::filesystem::path SourceFolder(const char* file) {
    std::filesystem::path p(file);
    if (p.is_relative()) p = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / p;
    return p.lexically_normal().parent_path();
}

struct Layout {
    engine::Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    engine::Vector2 size{100, 100}, position{};
};

class UiTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::SetResolution(1280, 720, true);
    }

    static engine::Ref<engine::ui::Canvas> MakeCanvas(const std::string& name = "Canvas") {
        auto go = engine::SceneObject::Create(name);
        return go->AddComponent<engine::ui::Canvas>();
    }

    static engine::Ref<engine::ui::RectTransform> MakeElement(const engine::Ref<engine::SceneObject>& parent,
                                                             const std::string& name, const Layout& l = {}) {
        auto go = engine::SceneObject::Create(name);
        auto rt = go->AddComponent<engine::ui::RectTransform>();
        rt->SetParent(parent->transform(), false);
        rt->SetAnchorMin(l.anchorMin);
        rt->SetAnchorMax(l.anchorMax);
        rt->SetPivot(l.pivot);
        rt->SetSizeDelta(l.size);
        rt->SetAnchoredPosition(l.position);
        return rt;
    }
};

inline void ExpectNear(engine::Vector3 actual, engine::Vector2 expected, const char* what, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps) << what;
    EXPECT_NEAR(actual.y, expected.y, eps) << what;
}

}  // namespace uitest
