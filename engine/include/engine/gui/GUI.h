// The immediate-mode GUI: tools draw their controls anew in every pass of OnGUI
// (GuiBehaviour.h) instead of keeping UI objects. A pass is one event:
//   Repaint      each time a UiRenderer draws a frame (so in the window and in PNG frames): the
//                controls add boxes, labels and textures to the renderer's screen draw list,
//                which draws them over the canvases
//   MouseDown, MouseUp, MouseDrag, MouseMove, ScrollWheel
//                each pointer event the current event system handles (engine/ui/EventSystem.h),
//                before the UI sees it; an event a control used (Event::Use) goes no further
// so OnGUI runs several times per frame and must draw the same controls in the same order in
// every pass. Coordinates are GUI pixels: the screen's, origin at the top-left corner, y down.
//
// State of a pass (reset before each component's OnGUI): the skin, the colours (color tints
// everything, backgroundColor the controls' plates, contentColor their text) and the matrix,
// an affine map applied to everything drawn and, inverted, to the pointer positions. Every
// function of GUI, GUIUtility and GUILayout but whiteTexture() throws InvalidOperationException
// outside OnGUI. Main thread only.
#pragma once

#include <string_view>

#include "engine/gui/GUIStyle.h"
#include "engine/ui/ScreenDrawList.h"
#include "engine/ui/Sprite.h"

namespace engine::gui {

using ui::Matrix2D;

enum class EventType { MouseDown, MouseUp, MouseDrag, MouseMove, ScrollWheel, Repaint, Used };

class Event {
public:
    // The event of the running pass (a Used event outside OnGUI).
    static Event& current();

    EventType type() const noexcept { return mType; }
    // The pointer in the current GUI space (the inverse of GUI::matrix() applied).
    Vector2 mousePosition() const;
    // 0 the left mouse button or a finger, 1 the right button, 2 the middle one.
    int button() const noexcept { return mButton; }
    int pointerId() const noexcept { return mPointerId; }
    // Wheel steps of a ScrollWheel event, y down (positive scrolls the content up).
    Vector2 delta() const noexcept { return mDelta; }
    // Marks the event as taken: later controls and the UI below no longer see it.
    void Use() noexcept { mType = EventType::Used; }

    Event() = default;
    Event(EventType type, Vector2 position, int button = 0, int pointerId = -1, Vector2 delta = {})
        : mType(type), mPosition(position), mButton(button), mPointerId(pointerId), mDelta(delta) {}

private:
    EventType mType = EventType::Used;
    Vector2 mPosition;  // GUI pixels, untransformed
    int mButton = 0;
    int mPointerId = -1;
    Vector2 mDelta;
};

class GUI {
public:
    static const GUISkin& skin();
    static void SetSkin(const GUISkin& skin);

    static Color color();
    static void SetColor(Color c);
    static Color backgroundColor();
    static void SetBackgroundColor(Color c);
    static Color contentColor();
    static void SetContentColor(Color c);
    static const Matrix2D& matrix();
    static void SetMatrix(const Matrix2D& m);

    static void Box(const Rect& position, std::string_view text = {});
    static void Box(const Rect& position, std::string_view text, const GUIStyle& style);
    static void Label(const Rect& position, std::string_view text);
    static void Label(const Rect& position, std::string_view text, const GUIStyle& style);
    // True in the pass of the release that completes a click on it (press and release inside,
    // left button or a finger).
    static bool Button(const Rect& position, std::string_view text);
    static bool Button(const Rect& position, std::string_view text, const GUIStyle& style);
    // The picture stretched over the rectangle, tinted by color(); a null one draws nothing.
    static void DrawTexture(const Rect& position, const Ref<ui::Sprite>& texture);
    // A plain white picture, for lines and fills tinted by color().
    static const Ref<ui::Sprite>& whiteTexture();
};

class GUIUtility {
public:
    // Rotates what is drawn next by `degrees` (clockwise on the screen) around `pivot`, a point
    // in the current GUI space: GUI::matrix() becomes matrix() * rotation.
    static void RotateAroundPivot(float degrees, Vector2 pivot);
};

}  // namespace engine::gui
