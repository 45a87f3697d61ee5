#include "engine/gui/GUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Console.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUILayout.h"
#include "gui/GuiSystem.h"

namespace engine::gui {

using internal::GuiSystem;
using internal::PassState;

// ---- styles ----

ui::TextStyle GUIStyle::TextStyleOf(const GUIStyleState& state) const {
    ui::TextStyle ts;
    ts.font = font;
    ts.fontSize = static_cast<float>(fontSize > 0 ? fontSize : kDefaultGuiFontSize);
    ts.fontStyle = fontStyle;
    ts.alignment = alignment;
    ts.richText = richText;
    ts.horizontalOverflow = wordWrap ? ui::HorizontalWrapMode::Wrap : ui::HorizontalWrapMode::Overflow;
    // A control shows its text even where it is too low for it, as a plate with a larger font.
    ts.verticalOverflow = ui::VerticalWrapMode::Overflow;
    ts.color = state.textColor;
    return ts;
}

Vector2 GUIStyle::CalcSize(std::string_view text) const {
    const ui::TextMetrics m = ui::MeasureText(TextStyleOf(normal), text, 0);
    return {m.width + padding.horizontal(), m.height + padding.vertical()};
}

float GUIStyle::CalcHeight(std::string_view text, float width) const {
    return GuiSystem::Get().TextHeight(TextStyleOf(normal), text, std::max(0.0f, width - padding.horizontal())) +
           padding.vertical();
}

const GUISkin& GUISkin::Default() {
    static const GUISkin skin = [] {
        GUISkin s;
        s.box.normal = {{0.08f, 0.09f, 0.11f, 0.78f}, {0.62f, 0.66f, 0.72f, 0.55f}, {0.86f, 0.86f, 0.86f, 1}};
        s.box.hover = s.box.active = s.box.normal;
        s.box.borderWidth = 1;
        s.box.padding = {6, 6, 6, 6};
        s.box.margin = {4, 4, 4, 4};
        s.box.alignment = ui::TextAnchor::UpperCenter;

        s.label.normal.textColor = {0.92f, 0.92f, 0.92f, 1};
        s.label.hover = s.label.active = s.label.normal;
        s.label.padding = {2, 2, 1, 1};
        s.label.margin = {4, 4, 1, 1};
        s.label.wordWrap = true;

        s.button.normal = {{0.42f, 0.43f, 0.46f, 1}, {0.70f, 0.71f, 0.74f, 1}, {0.96f, 0.96f, 0.96f, 1}};
        s.button.hover = {{0.52f, 0.53f, 0.57f, 1}, {0.85f, 0.86f, 0.88f, 1}, {1, 1, 1, 1}};
        s.button.active = {{0.27f, 0.28f, 0.30f, 1}, {0.60f, 0.61f, 0.64f, 1}, {0.88f, 0.88f, 0.88f, 1}};
        s.button.borderWidth = 1;
        s.button.padding = {6, 6, 3, 3};
        s.button.margin = {4, 4, 4, 4};
        s.button.alignment = ui::TextAnchor::MiddleCenter;
        return s;
    }();
    return skin;
}

// ---- events ----

namespace {

// The inverse of an affine map; a map that flattens the plane sends every point far away, so
// that nothing drawn through it takes the pointer.
Vector2 Unapply(const Matrix2D& m, Vector2 p) {
    const float det = m.xx * m.yy - m.xy * m.yx;
    if (std::abs(det) < 1e-12f) return {-1e9f, -1e9f};
    const float x = p.x - m.x0, y = p.y - m.y0;
    return {(m.yy * x - m.xy * y) / det, (m.xx * y - m.yx * x) / det};
}

}  // namespace

Event& Event::current() {
    static Event idle;
    if (PassState* p = GuiSystem::Get().pass()) return p->event;
    idle = Event();
    return idle;
}

Vector2 Event::mousePosition() const {
    const PassState* p = GuiSystem::Get().pass();
    return p ? Unapply(p->matrix, mPosition) : mPosition;
}

// ---- drawing ----

namespace {

const GUIStyleState& StateOf(const GUIStyle& style, bool hover, bool active) {
    return active ? style.active : hover ? style.hover : style.normal;
}

// The style's plate and text in a Repaint pass, tinted by the pass's colours.
void DrawStyled(PassState& p, const Rect& r, std::string_view text, const GUIStyle& style, bool hover, bool active) {
    if (!p.list || p.event.type() != EventType::Repaint) return;
    const GUIStyleState& state = StateOf(style, hover, active);
    p.list->SetMatrix(p.matrix);
    const Color plate = p.color * p.backgroundColor;
    const Color fill = state.background * plate, border = state.border * plate;
    const bool outlined = style.borderWidth > 0 && border.a > 0;
    if (fill.a > 0 || outlined) p.list->Box(r, fill, outlined ? border : Color::clear(), outlined ? style.borderWidth : 0);
    if (text.empty()) return;
    ui::TextStyle ts = style.TextStyleOf(state);
    ts.color = ts.color * p.color * p.contentColor;
    p.list->Label(style.padding.Remove(r), std::string(text), ts);
}

}  // namespace

const GUISkin& GUI::skin() { return *GuiSystem::Get().RequirePass().skin; }
void GUI::SetSkin(const GUISkin& skin) {
    PassState& p = GuiSystem::Get().RequirePass();
    p.ownSkin = skin;
    p.skin = &*p.ownSkin;
}
Color GUI::color() { return GuiSystem::Get().RequirePass().color; }
void GUI::SetColor(Color c) { GuiSystem::Get().RequirePass().color = c; }
Color GUI::backgroundColor() { return GuiSystem::Get().RequirePass().backgroundColor; }
void GUI::SetBackgroundColor(Color c) { GuiSystem::Get().RequirePass().backgroundColor = c; }
Color GUI::contentColor() { return GuiSystem::Get().RequirePass().contentColor; }
void GUI::SetContentColor(Color c) { GuiSystem::Get().RequirePass().contentColor = c; }
const Matrix2D& GUI::matrix() { return GuiSystem::Get().RequirePass().matrix; }
void GUI::SetMatrix(const Matrix2D& m) { GuiSystem::Get().RequirePass().matrix = m; }

void GUI::Box(const Rect& position, std::string_view text) { Box(position, text, skin().box); }
void GUI::Box(const Rect& position, std::string_view text, const GUIStyle& style) {
    DrawStyled(GuiSystem::Get().RequirePass(), position, text, style, false, false);
}

void GUI::Label(const Rect& position, std::string_view text) { Label(position, text, skin().label); }
void GUI::Label(const Rect& position, std::string_view text, const GUIStyle& style) {
    DrawStyled(GuiSystem::Get().RequirePass(), position, text, style, false, false);
}

bool GUI::Button(const Rect& position, std::string_view text) { return Button(position, text, skin().button); }
bool GUI::Button(const Rect& position, std::string_view text, const GUIStyle& style) {
    GuiSystem& system = GuiSystem::Get();
    PassState& p = system.RequirePass();
    const internal::ControlId id = system.NextControl();
    Event& e = p.event;
    const bool hot = system.hotControl() == id;
    switch (e.type()) {
        case EventType::MouseDown:
            if (e.button() == 0 && position.Contains(e.mousePosition())) {
                system.SetHotControl(id, e.pointerId());
                e.Use();
            }
            return false;
        case EventType::MouseDrag:
            if (hot && e.pointerId() == system.hotPointer()) e.Use();
            return false;
        case EventType::MouseUp:
            if (!hot || e.pointerId() != system.hotPointer()) return false;
            system.SetHotControl({}, 0);
            e.Use();
            return position.Contains(e.mousePosition());
        case EventType::Repaint: {
            const bool over = position.Contains(e.mousePosition());
            const bool free = system.hotControl().owner == 0;
            DrawStyled(p, position, text, style, over && (free || hot), over && hot);
            return false;
        }
        default: return false;
    }
}

void GUI::DrawTexture(const Rect& position, const Ref<ui::Sprite>& texture) {
    PassState& p = GuiSystem::Get().RequirePass();
    if (!p.list || p.event.type() != EventType::Repaint || !texture) return;
    p.list->SetMatrix(p.matrix);
    // The draw list fills a rectangle for a texture without pixels: crisper than stretching one.
    p.list->Texture(position, SameObject(texture, whiteTexture()) ? Ref<ui::Sprite>() : texture, p.color);
}

const Ref<ui::Sprite>& GUI::whiteTexture() {
    static const Ref<ui::Sprite>* white = new Ref<ui::Sprite>(ui::Sprite::Create("white", ui::UiImage(1, 1, 0xFFFFFFFFu)));
    return *white;
}

void GUIUtility::RotateAroundPivot(float degrees, Vector2 pivot) {
    PassState& p = GuiSystem::Get().RequirePass();
    p.matrix = p.matrix * Matrix2D::RotateAround(degrees, pivot);
}

// ---- layout ----

namespace {

internal::LayoutGroup& CurrentGroup(PassState& p) {
    if (p.groups.empty()) {
        internal::LayoutGroup screen;
        screen.inner = {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        p.groups.push_back(screen);
    }
    return p.groups.back();
}

}  // namespace

Rect GUILayout::GetRect(std::string_view text, const GUIStyle& style, Options options) {
    internal::LayoutGroup& g = CurrentGroup(GuiSystem::Get().RequirePass());
    float width = style.fixedWidth > 0 ? style.fixedWidth : g.inner.width - style.margin.horizontal();
    float height = style.fixedHeight;
    bool heightGiven = style.fixedHeight > 0;
    for (const GUILayoutOption& o : options) {
        if (o.kind == GUILayoutOption::Kind::Width) width = o.value;
        if (o.kind == GUILayoutOption::Kind::Height) {
            height = o.value;
            heightGiven = true;
        }
    }
    width = std::max(0.0f, width);
    if (!heightGiven) height = style.CalcHeight(text, width);
    const float gap = g.empty ? style.margin.top : std::max(g.lastMargin, style.margin.top);
    const Rect r{g.inner.x + style.margin.left, g.cursor + gap, width, std::max(0.0f, height)};
    g.cursor = r.yMax();
    g.lastMargin = style.margin.bottom;
    g.empty = false;
    return r;
}

void GUILayout::BeginArea(const Rect& screenRect) { BeginArea(screenRect, GUIStyle()); }

void GUILayout::BeginArea(const Rect& screenRect, const GUIStyle& style) {
    PassState& p = GuiSystem::Get().RequirePass();
    DrawStyled(p, screenRect, {}, style, false, false);
    internal::LayoutGroup area;
    area.inner = style.padding.Remove(screenRect);
    area.cursor = area.inner.y;
    area.area = true;
    p.groups.push_back(area);
}

void GUILayout::EndArea() {
    PassState& p = GuiSystem::Get().RequirePass();
    if (p.groups.empty() || !p.groups.back().area) {
        Debug::LogError("GUILayout: EndArea without BeginArea");
        return;
    }
    p.groups.pop_back();
}

void GUILayout::Space(float pixels) {
    internal::LayoutGroup& g = CurrentGroup(GuiSystem::Get().RequirePass());
    g.cursor += (g.empty ? 0 : g.lastMargin) + pixels;
    g.lastMargin = 0;
    g.empty = false;
}

void GUILayout::Label(std::string_view text, Options options) { Label(text, GUI::skin().label, options); }
void GUILayout::Label(std::string_view text, const GUIStyle& style, Options options) {
    GUI::Label(GetRect(text, style, options), text, style);
}

void GUILayout::Box(std::string_view text, Options options) { Box(text, GUI::skin().box, options); }
void GUILayout::Box(std::string_view text, const GUIStyle& style, Options options) {
    GUI::Box(GetRect(text, style, options), text, style);
}

bool GUILayout::Button(std::string_view text, Options options) { return Button(text, GUI::skin().button, options); }
bool GUILayout::Button(std::string_view text, const GUIStyle& style, Options options) {
    return GUI::Button(GetRect(text, style, options), text, style);
}

}  // namespace engine::gui
