// Scene-description names of the layout components.
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

// Accepts an object with named sides, or an array in the order left, right, top, bottom, so [1, 2,
// 3, 4] sets left to 1 and bottom to 4. Sides absent from an object keep the defaults of
// RectOffset. An array of any other length is reported as a failure.
RectOffset RectOffsetFrom(const FieldValue& value) {
    const auto& j = value.json();
    RectOffset out;
    // The two arrays run in parallel, so index i must stand for the same side in both.
    int* fields[] = {&out.left, &out.right, &out.top, &out.bottom};
    const char* names[] = {"left", "right", "top", "bottom"};
    const auto read = [&](const nlohmann::json& v, size_t i) {
        if (!v.is_number()) value.Fail("[left, right, top, bottom] as numbers is expected");
        return value.Sub(v, names[i]).As<int>();
    };
    if (j.is_array() && j.size() == 4) {
        for (size_t i = 0; i < 4; ++i) *fields[i] = read(j[i], i);
    } else if (j.is_object()) {
        for (size_t i = 0; i < 4; ++i)
            if (j.contains(names[i])) *fields[i] = read(j[names[i]], i);
    } else {
        value.Fail("[left, right, top, bottom] or {\"left\", \"right\", \"top\", \"bottom\"} is expected");
    }
    return out;
}

namespace internal {

// The strings below are the names used in scene descriptions, so renaming one breaks the
// descriptions that contain it.
void RegisterLayoutTypes() {
    using R = ComponentRegistry;
    using Fit = ContentSizeFitter::FitMode;
    const std::vector<std::pair<std::string, Fit>> fits{
        {"Unconstrained", Fit::Unconstrained}, {"MinSize", Fit::MinSize}, {"PreferredSize", Fit::PreferredSize}};
    R::Register<ContentSizeFitter>("ContentSizeFitter")
        .Enum("horizontalFit", &ContentSizeFitter::SetHorizontalFit, fits)
        .Enum("verticalFit", &ContentSizeFitter::SetVerticalFit, fits);
    // Padding goes through a custom setter because it can be written in two shapes. The vertical
    // and horizontal groups extend this entry instead of repeating its fields.
    R::Register<LayoutGroup>("LayoutGroup")
        .Setter("padding", [](LayoutGroup& g, const FieldValue& v) { g.SetPadding(RectOffsetFrom(v)); })
        .Property("spacing", &LayoutGroup::SetSpacing);
    R::Register<VerticalLayoutGroup>("VerticalLayoutGroup").Extends("LayoutGroup");
    R::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup").Extends("LayoutGroup");
}

}  // namespace internal
}  // namespace engine::ui
