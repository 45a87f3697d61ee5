// A data-only component: holds the animator the scene sets, for the game logic to find.
#pragma once

#include "engine/core/Animator.h"
#include "engine/core/SceneObject.h"

class AnimatorBind : public engine::GameComponent {
public:
    engine::Ref<engine::Animator> mAnimator;
};
