// Automatic layout for the immediate-mode GUI (GUI.h): controls placed one below the other in an
// area, so that a tool names only its rows. An area is a rectangle with an optional style drawn
// behind it (its padding insets the rows); each control takes the area's inner width less its
// margins and the height its text needs (or a fixed one), and neighbours keep the larger of their
// facing margins between them. Outside any area, rows start at the screen's top-left corner.
// Areas do not clip what overflows them. Everything is computed within one pass, so a layout
// looks the same in every pass of a frame. Main thread, inside OnGUI.
#pragma once

#include <initializer_list>
#include <string_view>

#include "engine/gui/GUI.h"

namespace engine::gui {

struct GUILayoutOption {
    enum class Kind { Width, Height };
    Kind kind;
    float value;
};

class GUILayout {
public:
    using Options = std::initializer_list<GUILayoutOption>;

    static GUILayoutOption Width(float width) { return {GUILayoutOption::Kind::Width, width}; }
    static GUILayoutOption Height(float height) { return {GUILayoutOption::Kind::Height, height}; }

    static void BeginArea(const Rect& screenRect);
    static void BeginArea(const Rect& screenRect, const GUIStyle& style);
    // Closing an area that was not begun writes one error line and does nothing else; areas
    // left open at the end of OnGUI are closed with one error line.
    static void EndArea();

    static void Label(std::string_view text, Options options = {});
    static void Label(std::string_view text, const GUIStyle& style, Options options = {});
    static void Box(std::string_view text, Options options = {});
    static void Box(std::string_view text, const GUIStyle& style, Options options = {});
    static bool Button(std::string_view text, Options options = {});
    static bool Button(std::string_view text, const GUIStyle& style, Options options = {});
    // Empty room of `pixels` below the previous row.
    static void Space(float pixels);

    // The rectangle a control of this style and text gets next (and takes it).
    static Rect GetRect(std::string_view text, const GUIStyle& style, Options options = {});
};

}  // namespace engine::gui
