// Copies of scene objects, such as an item template copied into the live views of a list.
// Main thread only.
//
// A copy holds the object and everything below it: names, active flags, local positions and
// scales, rectangles (anchors, pivot, size delta, anchored position) as they are now, and the
// components that a scene description built on them, with that description's fields set again
// on the copy. References that named objects inside the copied tree name their copies;
// references to objects outside it stay. Components added by code are not copied: one console
// warning per copy names them. Fields that no longer resolve (an outside object was destroyed)
// are left at their defaults, each with one console error.
//
// The copy is made below the original's parent and then moved to `parent` as SetParent(parent,
// worldPositionStays) moves an object (for a UI element: without worldPositionStays its anchors,
// size delta and anchored position are kept). Its creation and enable hooks run at the end, with
// every field in place, when the copy is active.
#pragma once

#include "engine/core/SceneObject.h"

namespace engine::ui {

// Throws ArgumentNullException("original") for a missing or destroyed original.
Ref<SceneObject> Instantiate(const Ref<SceneObject>& original, const Ref<Transform>& parent,
                             bool worldPositionStays = true);

}  // namespace engine::ui
