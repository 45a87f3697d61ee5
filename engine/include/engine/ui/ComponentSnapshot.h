// A copy of an object's component list, for code that calls out while it walks the list (the
// callees may add or remove components). Lists of usual length stay on the stack, so that
// walks made for every pointer event and layout change allocate nothing. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine::ui {

class ComponentSnapshot {
public:
    explicit ComponentSnapshot(const SceneObject& object) {
        const auto& list = object.components();
        mSize = list.size();
        if (mSize <= kInline)
            std::copy(list.begin(), list.end(), mInline.begin());
        else
            mMore = list;
    }
    ComponentSnapshot(const ComponentSnapshot&) = delete;
    ComponentSnapshot& operator=(const ComponentSnapshot&) = delete;

    const std::shared_ptr<Component>* begin() const { return mSize <= kInline ? mInline.data() : mMore.data(); }
    const std::shared_ptr<Component>* end() const { return begin() + mSize; }

private:
    static constexpr size_t kInline = 12;
    std::array<std::shared_ptr<Component>, kInline> mInline;
    std::vector<std::shared_ptr<Component>> mMore;
    size_t mSize = 0;
};

}  // namespace engine::ui
