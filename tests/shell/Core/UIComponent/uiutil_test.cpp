/*
 * Checks that the parent search starts at the given transform itself, climbs to the nearest object
 * holding the component type, and gives an empty reference when there is none or the transform is
 * null.
 */
#include <gtest/gtest.h>

#include "Core/UIComponent/UIUtil.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
using UIUtilTest = testsupport::EngineTest;
class Marker : public GameComponent {};
class Other : public GameComponent {};
}  // namespace

TEST_F(UIUtilTest, FindsOnSelfOrNearestAncestor) {
    auto root = SceneObject::Create("root");
    auto middle = SceneObject::Create("middle");
    auto leaf = SceneObject::Create("leaf");
    middle->transform()->SetParent(root->transform());
    leaf->transform()->SetParent(middle->transform());
    auto rootMarker = root->AddComponent<Marker>();

    EXPECT_EQ(UIUtil::FindCommponentInParent<Marker>(leaf->transform()), rootMarker);
    // Markers are added from the root towards the leaf, so each new one is nearer and must win.
    auto middleMarker = middle->AddComponent<Marker>();
    EXPECT_EQ(UIUtil::FindCommponentInParent<Marker>(leaf->transform()), middleMarker);
    auto leafMarker = leaf->AddComponent<Marker>();
    EXPECT_EQ(UIUtil::FindCommponentInParent<Marker>(leaf->transform()), leafMarker);
    EXPECT_FALSE(UIUtil::FindCommponentInParent<Other>(leaf->transform()));
    EXPECT_FALSE(UIUtil::FindCommponentInParent<Marker>(nullptr));
}
