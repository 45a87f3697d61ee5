/*
 * Shows a long list through a small pool of views cloned from a template and laid on a content
 * rectangle that moves behind a viewport. Drags, the wheel, scrollbars, inertia and timed scrolls
 * all work by moving that content; LateUpdate then compares its place with the last frame and has
 * UpdatePosition hand views that left the window to the lines that entered it. RebuildList must
 * have run first, since it measures the template, fixes the pool size and sets m_HasInit. The view
 * and content bounds are shared state in the viewport's space, so they have to be refreshed after
 * a move and before an offset is taken from them.
 */
#include "KQFramework/Tools/ScrollView.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Instantiate.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/SmoothDamp.h"

using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using engine::ui::Bounds;
using engine::ui::RectTransform;

namespace {

// Reserved index that asks for the line nearest to the present position; CalculateClosestPosition
// tests for it before it treats the value as an item.
constexpr int kNearestLine = INT_MAX;

// Axis 0 is x and any other value is y, the numbering that the per-axis scrollbar arrays use too.
float Of(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
float& On(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Of(Vector3 v, int axis) { return axis == 0 ? v.x : v.y; }
float SqrMagnitude(Vector2 v) { return v.x * v.x + v.y * v.y; }
// Vectors count as equal when their squared difference is below 1e-10.
bool IsZero(Vector2 v) { return SqrMagnitude(v) < 1e-10f; }

// A flat box in the rectangle's own space. It can be compared with the result of GetBounds only
// when the rectangle is the viewport's, because GetBounds converts into that space.
Bounds RectBounds(const engine::ui::Rect& r) { return Bounds::MinMax({r.xMin(), r.yMin(), 0}, {r.xMax(), r.yMax(), 0}); }

// Maps 0..1 onto 0..1, slow at both ends: 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives 0.9375.
// The two halves meet at u = 1.
float EaseInOutCubic(float t) {
    const float u = 2 * t;
    if (u < 1) return 0.5f * u * u * u;
    const float w = u - 2;
    return 0.5f * (w * w * w + 2);
}

// Pulls a drag beyond the edge back so that it gives way less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    const float sign = overStretching > 0 ? 1.0f : (overStretching < 0 ? -1.0f : 0.0f);
    // The result has the sign of the overshoot and approaches viewSize without growing past it.
    // For a view of 400, an overshoot of 100 gives (1 - 1/1.1375) * 400, about 48, and one of 400
    // gives about 142.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// The non-negative remainder (0 for an empty list).
int Wrap(int64_t index, unsigned int count) {
    if (count == 0) return 0;
    const int64_t n = count;
    // The C++ remainder takes the sign of the dividend, hence the second step: for 5 items, index
    // -1 gives -1, then 4, and index 12 gives 2.
    return static_cast<int>(((index % n) + n) % n);
}

}  // namespace

engine::Routine RebuildList(Ref<ScrollView> self);

// ---- ItemInfo ----

ScrollView::ItemInfo::ItemInfo(Ref<RectTransform> view) : transform(std::move(view)) {
    // Anchored to the content's top left corner, so places count from there with y negative
    // downwards. The pivot in the middle is why PlaceItem adds half an item. The view stays hidden
    // until UpdateActive shows it.
    transform->SetAnchorMin({0, 1});
    transform->SetAnchorMax({0, 1});
    transform->SetPivot({0.5f, 0.5f});
    transform->sceneObject()->SetActive(false);
}

void ScrollView::ItemInfo::position(Vector2 anchoredPosition) { transform->SetAnchoredPosition(anchoredPosition); }

void ScrollView::ItemInfo::scale(float value) { transform->SetLocalScale(Vector3{1, 1, 1} * value); }

// Applies the wish that UpdatePosition left in active. Because this happens after the window is
// settled, a view that leaves and is reused in the same pass is not switched off and on again.
void ScrollView::ItemInfo::UpdateActive() {
    auto go = transform->sceneObject();
    if (go && go->activeSelf() != active) go->SetActive(active);
}

// virtualIndex is the place in the sequence, which in a looping list may be negative or beyond the
// count; actualIndex is the item shown there. The scene object is named after the latter.
void ScrollView::ItemInfo::UpdateIndex(int index, unsigned int count) {
    virtualIndex = index;
    actualIndex = Wrap(index, count);
    // An int needs at most 11 characters, so the conversion always fits.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, actualIndex).ptr;
    transform->sceneObject()->SetName(std::string(digits, end));
}

// Leaves the record itself in place, so the caller has to drop it from the pool afterwards, as
// SetPrefab does.
void ScrollView::ItemInfo::Destroy() {
    if (transform) engine::Destroy(transform->sceneObject());
}

// ---- properties ----

const Ref<RectTransform>& ScrollView::rectTransform() {
    if (!m_Rect) m_Rect = RectTransform::Of(*this);
    return m_Rect;
}

void ScrollView::SetViewport(const Ref<RectTransform>& v) {
    m_ViewPort = v;
    SetDirtyCaching();
}

void ScrollView::SetHorizontalScrollbar(const Ref<engine::ui::Scrollbar>& s) {
    // The old listener has to go first: AddScrollbarListener does nothing while one is recorded
    // for the axis. A disabled list subscribes later, in OnEnable.
    RemoveScrollbarListener(0);
    m_HorizontalScrollbar = s;
    if (isActiveAndEnabled()) AddScrollbarListener(0);
    SetDirtyCaching();
}

void ScrollView::SetVerticalScrollbar(const Ref<engine::ui::Scrollbar>& s) {
    RemoveScrollbarListener(1);
    m_VerticalScrollbar = s;
    if (isActiveAndEnabled()) AddScrollbarListener(1);
    SetDirtyCaching();
}

void ScrollView::SetHorizontalScrollbarVisibility(ScrollbarVisibility v) {
    m_HorizontalScrollbarVisibility = v;
    // The expand flags are derived from the visibility in UpdateCachedData, so marking the layout
    // alone would leave them outdated.
    SetDirtyCaching();
}

void ScrollView::SetVerticalScrollbarVisibility(ScrollbarVisibility v) {
    m_VerticalScrollbarVisibility = v;
    SetDirtyCaching();
}

void ScrollView::SetHorizontalScrollbarSpacing(float v) {
    m_HorizontalScrollbarSpacing = v;
    // The layout code reads the spacing straight from the field and caches nothing from it, so the
    // plain mark is enough.
    SetDirty();
}

void ScrollView::SetVerticalScrollbarSpacing(float v) {
    m_VerticalScrollbarSpacing = v;
    SetDirty();
}

void ScrollView::AddScrollbarListener(int axis) {
    const auto& bar = axis == 0 ? m_HorizontalScrollbar : m_VerticalScrollbar;
    // The recorded bar also keeps a second call, for instance from OnEnable, from subscribing
    // twice.
    if (!bar || m_ListenedScrollbar[axis]) return;
    // Weak: the scrollbar may outlive the list, and a strong handle would be a cycle.
    std::weak_ptr<engine::Object> weak = weak_from_this();
    m_ScrollbarListener[axis] = bar->onValueChanged().AddListener([weak, axis](float value) {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        // While UpdateScrollbars writes to the bars, their change events are only an echo of the
        // content's place. Acting on them would move the content again and clear its velocity.
        if (!self || self->Object::IsDestroyed() || self->m_UpdatingScrollbars) return;
        self->SetNormalizedPosition(value, axis);
    });
    m_ListenedScrollbar[axis] = bar;
}

void ScrollView::RemoveScrollbarListener(int axis) {
    // Goes by the bar recorded when listening began, so it does not depend on the field still
    // holding that bar.
    if (m_ListenedScrollbar[axis].IsSet()) m_ListenedScrollbar[axis]->onValueChanged().RemoveListener(m_ScrollbarListener[axis]);
    m_ListenedScrollbar[axis].reset();
    m_ScrollbarListener[axis] = 0;
}

// ---- lifecycle ----

bool ScrollView::IsActive() const { return UIBehaviour::IsActive() && m_Content; }

void ScrollView::OnEnable() {
    AddScrollbarListener(0);
    AddScrollbarListener(1);
    // Without a viewport set, a child named "Viewport" is taken, and failing that the list's own
    // rectangle, so the later code has something to measure against.
    if (!m_ViewPort) {
        auto child = Component::transform()->Find("Viewport");
        m_ViewPort = child ? RectTransform::Of(*child->sceneObject()) : Ref<RectTransform>();
        if (!m_ViewPort) m_ViewPort = rectTransform();
    }
    // Registered directly because SetDirty does nothing without content. The registration brings
    // the Rebuild stages and then LayoutComplete, which starts the first build.
    engine::ui::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
    SetDirty();
}

void ScrollView::OnDisable() {
    engine::ui::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    RemoveScrollbarListener(0);
    RemoveScrollbarListener(1);
    // Makes the next EnsureLayoutHasRebuilt force a canvas update after the list is enabled again,
    // as the bounds may be outdated by then.
    m_HasRebuiltLayout = false;
    m_Tracker.Clear();
    m_Velocity = {};
    // Marked directly, since SetDirty returns early when IsActive is false.
    engine::ui::LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void ScrollView::OnDestroy() { Destroy(); }

void ScrollView::OnRectTransformDimensionsChange() { SetDirty(); }

// Asks for a new layout only. Use SetDirtyCaching when the viewport, a scrollbar or a visibility
// mode changed.
void ScrollView::SetDirty() {
    if (!IsActive()) return;
    engine::ui::LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// Also registers for the canvas rebuild, whose Prelayout stage runs UpdateCachedData and so renews
// the scrollbar rectangles, their sizes and the expand flags.
void ScrollView::SetDirtyCaching() {
    if (!IsActive()) return;
    engine::ui::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
    engine::ui::LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// Lets go of both callbacks. LateUpdate and UpdatePosition test them before calling, so they can
// still run afterwards.
void ScrollView::Destroy() {
    m_OnItemRender = nullptr;
    m_OnValueChanged = nullptr;
}

// ---- building the list ----

float ScrollView::GetCellSize() const { return Vertical() ? m_ItemSize.y + m_Space.y : m_ItemSize.x + m_Space.x; }

// The viewport's length along the scroll axis, or 0 without a viewport; UpdateScale then does
// nothing and RebuildList counts no full lines.
float ScrollView::GetViewSize() const {
    if (!m_ViewPort) return 0;
    const auto r = m_ViewPort->rect();
    return Vertical() ? r.height : r.width;
}

bool ScrollView::ReadyToLayOut() const {
    // m_HasInit stands for a pool size that has been worked out: before RebuildList has run,
    // m_MaxInit says nothing about the viewport.
    return engine::Application::isPlaying() && m_HasInit && m_Content && m_Prefab && m_ViewPort;
}

void ScrollView::ResetList() { StartRebuild(); }

void ScrollView::StartRebuild() {
    // One build at a time: a new request replaces a build that is still waiting.
    if (m_Rebuild.IsRunning()) StopCoroutine(m_Rebuild);
    m_Rebuild = StartCoroutine(RebuildList(engine::RefTo(this)));
}

// The handle is taken by value so that the coroutine's frame holds its own copy across the waits;
// a reference could dangle by the time it resumes.
engine::Routine RebuildList(Ref<ScrollView> self) {
    // A list that was laid out before waits for the end of this frame. A first build, or one that
    // still lacks a part, goes on to the next frame and waits for the end of that one.
    if (self->ReadyToLayOut()) {
        co_await engine::WaitForEndOfFrame{};
    } else {
        co_await engine::NextFrame{};
        co_await engine::WaitForEndOfFrame{};
    }
    // The list may have been destroyed during the waits, so nothing of it may be touched before
    // this test.
    if (!self) co_return;
    if (self->m_Content) {
        // With anchors and pivot at the top left, an anchored position of zero shows the start of
        // the list. Scrolling on makes y grow or x fall, which GetLoopIndex counts on.
        self->m_Content->SetAnchorMin({0, 1});
        self->m_Content->SetAnchorMax({0, 1});
        self->m_Content->SetPivot({0, 1});
    }
    // Passing the list's own template again discards the old views and reads the item size anew.
    // It has to come before GetCellSize, which uses that size.
    self->SetPrefab(self->m_Prefab);
    const float cell = self->GetCellSize();
    // A view of 450 with cells of 100 gives 5 lines, plus one makes 6, so 18 views at three per
    // line. The extra line is needed because a view that cuts through a line at both ends shows
    // one more than fits.
    const int lines = cell > 0 ? static_cast<int>(std::ceil(self->GetViewSize() / cell)) : 0;
    self->m_MaxInit = static_cast<int>(self->FixedCount()) * (std::max(lines, 0) + 1);
    if (self->m_Content) {
        auto go = self->m_Content->sceneObject();
        // This class sets the content's size and the items' places itself; a fitter or layout
        // group left on would overwrite them.
        if (auto fitter = go->GetComponent<engine::ui::ContentSizeFitter>()) fitter->SetEnabled(false);
        if (auto group = go->GetComponent<engine::ui::LayoutGroup>()) group->SetEnabled(false);
    }
    // Has to be set before SetNumItems, which otherwise only stores the count. It also keeps
    // LayoutComplete from starting another build.
    self->m_HasInit = true;
    self->SetNumItems(self->m_NumItems);
}

void ScrollView::SetPrefab(const Ref<RectTransform>& prefab) {
    // Views cloned from the previous template are of no use for the new one, so the pool starts
    // again from empty.
    for (auto& item : m_VirtualItems) item.Destroy();
    m_VirtualItems.clear();
    m_Prefab = prefab;
    m_ItemSize = {};
    if (!m_Prefab) return;
    // The template is only a pattern to clone and must not appear in the list itself.
    m_Prefab->sceneObject()->SetActive(false);
    m_ItemSize = m_Prefab->sizeDelta();  // the item size is always the template's
}

// Needs both the template and the content; GrowPool checks them before it calls this.
Ref<RectTransform> ScrollView::CreateItem() {
    auto go = engine::ui::Instantiate(m_Prefab->sceneObject(), m_Content->transform(), false);
    go->transform()->SetLocalScale(Vector3::one());
    return RectTransform::Of(*go);  // copied from the template's
}

// Only ever adds views. When the list gets shorter, the surplus stays in the pool and
// UpdatePosition hides it.
void ScrollView::GrowPool(size_t count) {
    if (!m_Prefab || !m_Content) return;
    m_VirtualItems.reserve(count);
    while (m_VirtualItems.size() < count) m_VirtualItems.emplace_back(CreateItem());
    // Both scratch lists get their room here, so that UpdatePosition can refill them while
    // scrolling without allocating.
    tmpContains.reserve(count);
    tmpPool.reserve(count);
}

void ScrollView::SetNumItems(unsigned int n) {
    // Stored before the test, so a count given too early is not lost: RebuildList applies it at
    // the end of the build.
    m_NumItems = n;
    if (!ReadyToLayOut()) return;
    // A looping list needs the full pool even for few items, because they repeat: 3 items in a
    // window of 6 lines appear twice. Otherwise a short list gets one view per item.
    const size_t target = m_Loop || n >= static_cast<unsigned int>(m_MaxInit) ? static_cast<size_t>(m_MaxInit) : n;
    GrowPool(target);
    const unsigned int fixed = FixedCount();
    // Rounds up to whole lines: 10 items at 3 per line give (10 + 2) / 3 = 4. The sum is made in
    // 64 bits because a count near the top of its range would wrap around.
    m_TotalLine = static_cast<int>((static_cast<uint64_t>(n) + fixed - 1) / fixed);
    const float lines = static_cast<float>(m_TotalLine);
    // No spacing before the first line: an empty list is as big as its margins.
    const float gaps = static_cast<float>(std::max(m_TotalLine - 1, 0));
    const float columns = static_cast<float>(fixed);
    const auto view = m_ViewPort->rect();
    Vector2 size;
    // Along the scroll axis, 10 lines of 80 with a spacing of 10 and margins of 20 in all give 800
    // + 20 + 90 = 910. Across it the content is at least as large as the view.
    if (Vertical()) {
        size.x = std::max(m_ItemSize.x * columns + m_Margin.horizontal() + m_Space.x * (columns - 1), view.width);
        size.y = m_ItemSize.y * lines + m_Margin.vertical() + m_Space.y * gaps;
    } else {
        size.x = m_ItemSize.x * lines + m_Margin.horizontal() + m_Space.x * gaps;
        size.y = std::max(m_ItemSize.y * columns + m_Margin.vertical() + m_Space.y * (columns - 1), view.height);
    }
    // Both anchors lie on one point, so the size delta is the size itself.
    m_Content->SetSizeDelta(size);
    // Forced, because a new count can change what the views show even when the first line stays
    // the same.
    UpdatePosition(true);
}

void ScrollView::SetLoop(bool loop) {
    // A short list that did not loop has only as many views as items, too few for a window filled
    // with repeats, so the pool grows before the window is worked out again.
    if (loop && !m_Loop && ReadyToLayOut()) GrowPool(static_cast<size_t>(m_MaxInit));
    m_Loop = loop;
    UpdatePosition(true);
}

// Calls the render callback again for the items in the window, for data that changed while the
// count stayed the same.
void ScrollView::RefreshList() { UpdatePosition(true); }

// ---- the window ----

int ScrollView::GetLoopIndex(float shift) const {
    // Gives the first line of the window from the content's place. The shift moves the point that
    // is looked at; CalculateClosestPosition uses half a cell to get the nearest line instead.
    if (!m_Content) return 0;
    const float cell = GetCellSize();
    // Written as a negation so that a cell size that is not a number is refused too.
    if (!(cell > 0)) return 0;
    const Vector2 ap = m_Content->anchoredPosition();
    // Rounded half to even, as the positions are compared in whole units.
    const float p = std::nearbyint(Vertical() ? ap.y : ap.x) + shift;
    double line;
    if (m_Loop)
        line = std::floor((Vertical() ? p : -p) / cell);
    else if (Vertical())
        line = p < 0 ? 0 : std::floor(std::fabs(p - static_cast<float>(m_Margin.top)) / cell);
    else
        line = p >= 0 ? 0 : std::floor(std::fabs(p + static_cast<float>(m_Margin.left)) / cell);
    // Limited while still a double, as converting a value that does not fit an int is undefined.
    // Half the int range leaves room for the sums made with the line later.
    return static_cast<int>(std::clamp(line, static_cast<double>(INT_MIN / 2), static_cast<double>(INT_MAX / 2)));
}

int ScrollView::GetLoopPosition(int index, unsigned int count) { return Wrap(index, count); }

void ScrollView::PlaceItem(ItemInfo& item, int line, int column) const {
    const float l = static_cast<float>(line), k = static_cast<float>(column);
    const Vector2 size = m_ItemSize, space = m_Space;
    const float top = static_cast<float>(m_Margin.top), left = static_cast<float>(m_Margin.left);
    if (Vertical())
        item.position({left + (k + 0.5f) * size.x + k * space.x, -((l + 0.5f) * size.y + l * space.y + (m_Loop ? 0 : top))});
    else
        item.position({(l + 0.5f) * size.x + l * space.x + (m_Loop ? 0 : left), -((k + 0.5f) * size.y + k * space.y + top)});
}

void ScrollView::UpdatePosition(bool force) {
    const int line = GetLoopIndex(0);
    // The same first line means the same window, so the scroll within a line costs nothing here;
    // force gets past this after a change of count, loop mode or data.
    if (line == m_CurLine && !force) return;
    const int fixed = static_cast<int>(FixedCount());
    m_CurLine = line;
    // In 64 bits: far lines of a long looping drag must not overflow.
    const int64_t start = std::clamp<int64_t>(static_cast<int64_t>(fixed) * line, INT_MIN / 2, INT_MAX / 2);
    int64_t end = start + m_MaxInit;
    if (!m_Loop && end > static_cast<int64_t>(m_NumItems)) end = m_NumItems;
    // An empty list shows nothing, looping or not.
    if (m_NumItems == 0) end = start;
    m_StartIdx = static_cast<int>(start);
    // Scrolled far past its end, a plain list can have a start beyond the count. The window is
    // then empty rather than of negative length, which the size below could not express.
    m_EndIdx = static_cast<int>(std::max(end, start));
    if (m_VirtualItems.empty()) return;

    // One slot per index in the window, holding the number of the view that already shows it, or
    // -1. With one item per line and the window going from 2..7 to 3..8, the views for 3 to 7 are
    // kept, the one for 2 goes to the pool and then takes index 8.
    tmpContains.assign(static_cast<size_t>(m_EndIdx - m_StartIdx), -1);
    tmpPool.clear();
    tmpPoolHead = 0;
    for (size_t i = 0; i < m_VirtualItems.size(); ++i) {
        ItemInfo& item = m_VirtualItems[i];
        if (item.virtualIndex >= m_StartIdx && item.virtualIndex < m_EndIdx) {
            tmpContains[static_cast<size_t>(item.virtualIndex - m_StartIdx)] = static_cast<int>(i);
            item.active = true;
        } else {
            tmpPool.push_back(static_cast<int>(i));
            // Hidden for now; the second pass sets this again for each view it takes from the
            // pool.
            item.active = false;
        }
        item.renderable = false;
    }

    int index = m_StartIdx;
    for (int l = m_CurLine; index < m_EndIdx; ++l) {
        for (int k = 0; k < fixed && index < m_EndIdx; ++k, ++index) {
            const int mapped = tmpContains[static_cast<size_t>(index - m_StartIdx)];
            if (mapped >= 0) {
                ItemInfo& item = m_VirtualItems[static_cast<size_t>(mapped)];
                item.active = true;
                // A kept view already shows its item, so it is rendered again only on a forced
                // update.
                item.renderable = force;
                // The item count may have changed since the view got its index.
                if (force) item.UpdateIndex(index, m_NumItems);
                continue;
            }
            if (tmpPoolHead >= tmpPool.size()) break;  // cannot happen with a pool of m_MaxInit views
            // The head index walks through the pool instead of erasing from it, so each free view
            // is handed out at most once per pass.
            ItemInfo& item = m_VirtualItems[static_cast<size_t>(tmpPool[tmpPoolHead++])];
            PlaceItem(item, l, k);
            item.UpdateIndex(index, m_NumItems);
            item.active = true;
            item.renderable = true;
        }
    }

    // Runs after the assignment is complete. The view is switched on or off before the callback,
    // so the game logic fills a view that is already active.
    for (auto& item : m_VirtualItems) {
        item.UpdateActive();
        if (item.renderable && m_OnItemRender) m_OnItemRender(item.actualIndex, item.transform);
        item.renderable = false;
    }
}

// The curve is read at the distance of the item's centre from the origin of the viewport's space,
// divided by the view length: 100 away in a view of 400 reads it at 0.25. The items scale about
// their centre, so a new scale does not shift the distance measured next time.
void ScrollView::UpdateScale() {
    const float view = GetViewSize();
    if (!(view > 0)) return;
    const int axis = Vertical() ? 1 : 0;
    for (auto& item : m_VirtualItems) {
        if (!item.active) continue;
        const Bounds b = GetBounds(item.transform);
        item.scale(m_ScaleAnimation.Evaluate(std::fabs(Of(b.center(), axis)) / view));
    }
}

// ---- scrolling to a line ----

int ScrollView::GetClosestLoopIndex(int index) const {
    const int n = static_cast<int>(std::min<unsigned int>(m_NumItems, INT_MAX));
    const int i = GetLoopPosition(index, m_NumItems), cur = GetLoopPosition(m_CurLine, m_NumItems);
    int d = i - cur;
    // The short way round.
    if (std::abs(d) > n / 2) d = d > 0 ? d - n : d + n;
    return m_CurLine + d;
}

Vector2 ScrollView::CalculateClosestPosition(int index) const {
    const float cell = GetCellSize();
    int line;
    if (index == kNearestLine)
        line = GetLoopIndex(Vertical() ? cell / 2 : -cell / 2);
    else if (m_Loop)
        line = GetClosestLoopIndex(index);
    else
        line = GetLoopPosition(index, m_NumItems);
    const float l = static_cast<float>(line);
    if (Vertical())
        return {0, m_ItemSize.y * l + (m_Loop ? 0 : static_cast<float>(m_Margin.top)) + m_Space.y * (l - 1)};
    return {-(m_ItemSize.x * l + (m_Loop ? 0 : static_cast<float>(m_Margin.left)) + m_Space.x * (l - 1)), 0};
}

// Only notes the target; LateUpdate does the moving. A call during a running scroll replaces it
// and goes on from where the content is. Clearing the velocity keeps old inertia from resuming at
// the end, and unscaled time lets the scroll run while game time stands still.
void ScrollView::ScrollTo(int index, float duration) {
    m_Velocity = {};
    autoScrollState.Enable = true;
    autoScrollState.Duration = duration;
    autoScrollState.StartTime = engine::Time::unscaledTime();
    autoScrollState.EndScrollPosition = CalculateClosestPosition(index);
}

void ScrollView::BackTop() { ScrollTo(0, 0); }

// Ends inertia only; a scroll begun by ScrollTo keeps running.
void ScrollView::StopMovement() { m_Velocity = {}; }

// ---- the per-frame step ----

void ScrollView::LateUpdate() {
    if (!m_Content) return;
    // The order matters: the layout gives the sizes, UpdateBounds measures them, and
    // CalculateOffset reads those bounds. With no delta it tells how far the content is outside
    // its limits right now.
    EnsureLayoutHasRebuilt();
    UpdateScrollbarVisibility();
    UpdateBounds();
    const float dt = engine::Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({});

    // A running ScrollTo comes before spring and inertia, so these cannot pull against it.
    if (autoScrollState.Enable) {
        const double elapsed = engine::Time::unscaledTime() - autoScrollState.StartTime;
        // The tiny minimum avoids a division by zero for a duration of 0. Once the clock has moved
        // at all, the quotient is limited to 1 and the scroll ends in that step.
        const double span = std::max<double>(autoScrollState.Duration, std::numeric_limits<float>::denorm_min());
        const float t = static_cast<float>(std::clamp(elapsed / span, 0.0, 1.0));
        const Vector2 now = m_Content->anchoredPosition();
        // Only the scroll axis animates: across it the content stays where it is, or the
        // animation would never come within reach of its end.
        Vector2 end = autoScrollState.EndScrollPosition;
        const int across = Vertical() ? 0 : 1;
        On(end, across) = Of(now, across);
        // Starts from the present place, not from where the scroll began, so each frame covers the
        // eased share of what is left. At t = 1 the share is the full rest.
        SetContentAnchoredPosition(now + (end - now) * EaseInOutCubic(t));
        if ((m_Content->anchoredPosition() - end).magnitude() < 1) {
            // Set without SetContentAnchoredPosition, so the bounds have to be refreshed by hand
            // below.
            m_Content->SetAnchoredPosition(end);
            autoScrollState.Enable = false;
            UpdateBounds();
        }
    } else if (!m_Dragging && (!IsZero(offset) || !IsZero(m_Velocity))) {
        Vector2 position = m_Content->anchoredPosition();
        if (m_MovementType == MovementType::Elastic && !IsZero(offset)) {
            // Leaves the return to a timed scroll from the next frame on. ScrollTo has cleared the
            // velocity, so the move further down is skipped in this frame.
            if (m_AutoAttach) {
                ScrollTo(kNearestLine, m_AttachSnap.Duration);
            } else {
                Vector2 speed = m_Velocity;
                // The spring aims at the place inside the limits. The speed is kept from frame to
                // frame, which makes the return one smooth motion.
                position = engine::ui::SmoothDamp(position, position + offset, speed, m_Elasticity,
                                                  std::numeric_limits<float>::infinity(), dt);
                m_Velocity = speed;
            }
        } else if (m_Inertia) {
            // Raising the rate to the frame time makes the slowdown independent of the frame rate:
            // at a rate of 0.25, two steps of half a second halve the speed twice, the same as one
            // step of a second.
            m_Velocity.x *= std::pow(m_DecelerationRate, dt);
            m_Velocity.y *= std::pow(m_DecelerationRate, dt);
            // Compares the square, so the content stops once it is slower than about 3.2 units per
            // second instead of creeping on.
            if (SqrMagnitude(m_Velocity) < 10) m_Velocity = {};
            position = position + m_Velocity * dt;
            if (m_AutoAttach && m_Velocity.magnitude() < m_AttachSnap.VelocityThreshold)
                ScrollTo(kNearestLine, m_AttachSnap.Duration);
        } else {
            m_Velocity = {};
        }
        if (!IsZero(m_Velocity)) {
            if (m_MovementType == MovementType::Clamped) {
                // Measured for the move that is about to happen, so the content stops at the edge
                // instead of passing it and coming back. The scrollbars below use the same offset.
                offset = CalculateOffset(position - m_Content->anchoredPosition());
                position = position + offset;
            }
            SetContentAnchoredPosition(position);
        }
    }

    // A frame of zero length says nothing about speed.
    if (m_Dragging && m_Inertia && dt > 0) {
        // The speed that inertia continues with after the drag, smoothed against jitter. At dt =
        // 0.02 a move of 10 units means 500 per second, and t = 0.2 takes the velocity a fifth of
        // the way there.
        const Vector2 fresh = (m_Content->anchoredPosition() - m_PrevPosition) * (1 / dt);
        const float t = std::clamp(dt * 10, 0.0f, 1.0f);
        m_Velocity = m_Velocity + (fresh - m_Velocity) * t;
    }

    // A frame in which nothing moved or changed size skips the scrollbars, the callback and the
    // window update.
    if (!(m_ViewBounds == m_PrevViewBounds) || !(m_ContentBounds == m_PrevContentBounds) ||
        !(m_Content->anchoredPosition() == m_PrevPosition)) {
        UpdateScrollbars(offset);
        if (m_OnValueChanged) m_OnValueChanged(normalizedPosition());
        UpdatePrevData();
        UpdatePosition(false);
        if (m_ScaleCurve) UpdateScale();
    }
}

// ---- bounds and offsets ----

void ScrollView::EnsureLayoutHasRebuilt() {
    // Needed once after enabling, until Rebuild has seen PostLayout. Not done during a layout
    // pass, which would otherwise be entered again from within.
    if (!m_HasRebuiltLayout && !engine::ui::CanvasUpdateRegistry::IsRebuildingLayout()) engine::ui::Canvas::ForceUpdateCanvases();
}

Bounds ScrollView::GetBounds(const Ref<RectTransform>& rect) {
    if (!rect || !m_ViewPort) return {};
    m_Corners = rect->GetWorldCorners();
    // Corners are converted into the viewport's space, so content and view can be compared even if
    // they are scaled or rotated. Starting from the first corner keeps the origin from being
    // counted in.
    const Vector3 first = m_ViewPort->InverseTransformPoint(m_Corners[0]);
    Bounds b = Bounds::MinMax(first, first);
    for (size_t i = 1; i < m_Corners.size(); ++i) b.Encapsulate(m_ViewPort->InverseTransformPoint(m_Corners[i]));
    return b;
}

Bounds ScrollView::GetBounds() { return m_Content ? GetBounds(m_Content) : Bounds{}; }

void ScrollView::UpdateBounds() {
    if (!m_ViewPort) return;
    const auto view = m_ViewPort->rect();
    m_ViewBounds = RectBounds(view);
    m_ContentBounds = GetBounds();
    if (!m_Content) return;
    // Content smaller than the view counts as view-sized, placed by its pivot.
    Vector3 size = m_ContentBounds.size(), centre = m_ContentBounds.center();
    const Vector2 pivot = m_Content->pivot();
    const Vector3 excess = m_ViewBounds.size() - size;
    if (!(excess.x > 0) && !(excess.y > 0)) return;
    if (excess.x > 0) {
        // With pivot x = 0, a view from -200 to 200 and content 300 wide at its left edge, the
        // excess is 100. The centre moves from -50 to 0 and the width becomes 400, so the content
        // matches the view and no offset arises.
        centre.x -= excess.x * (pivot.x - 0.5f);
        size.x = m_ViewBounds.size().x;
    }
    if (excess.y > 0) {
        centre.y -= excess.y * (pivot.y - 0.5f);
        size.y = m_ViewBounds.size().y;
    }
    m_ContentBounds = Bounds(centre, size);
}

// Returns the correction that brings the content back inside after a move by delta that has not
// been made yet. If the top of a vertical list would end 30 below the top of the view, y is 30.
// UpdateBounds has made the content at least as large as the view, so only one edge can be off at
// a time.
Vector2 ScrollView::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (m_MovementType == MovementType::Unrestricted) return offset;
    const Vector3 lo = m_ContentBounds.min(), hi = m_ContentBounds.max();
    const Vector3 viewLo = m_ViewBounds.min(), viewHi = m_ViewBounds.max();
    if (!Vertical()) {
        const float left = lo.x + delta.x, right = hi.x + delta.x;
        if (left > viewLo.x)
            offset.x = viewLo.x - left;
        else if (right < viewHi.x)
            offset.x = viewHi.x - right;
    } else {
        const float bottom = lo.y + delta.y, top = hi.y + delta.y;
        if (top < viewHi.y)
            offset.y = viewHi.y - top;
        else if (bottom > viewLo.y)
            offset.y = viewLo.y - bottom;
    }
    return offset;
}

// Every move along the list goes through here or refreshes the bounds itself. The other axis keeps
// its value, and a change too small to count is dropped. Needs m_Content to be set.
void ScrollView::SetContentAnchoredPosition(Vector2 position) {
    const Vector2 now = m_Content->anchoredPosition();
    if (Vertical())
        position.x = now.x;
    else
        position.y = now.y;
    if (SqrMagnitude(position - now) >= 1e-10f) {
        m_Content->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

// ---- normalised position ----

float ScrollView::horizontalNormalizedPosition() {
    UpdateBounds();
    const float content = m_ContentBounds.size().x, view = m_ViewBounds.size().x;
    // Without anything to scroll the division below would have no meaning, so the answer is one of
    // the two ends.
    if (content <= view) return m_ViewBounds.min().x > m_ContentBounds.min().x ? 1.0f : 0.0f;
    // The hidden part before the view over all that is hidden: with content of 1000, a view of 400
    // and 150 hidden on the left, 150 / 600 = 0.25.
    return (m_ViewBounds.min().x - m_ContentBounds.min().x) / (content - view);
}

float ScrollView::verticalNormalizedPosition() {
    UpdateBounds();
    const float content = m_ContentBounds.size().y, view = m_ViewBounds.size().y;
    if (content <= view) return m_ViewBounds.min().y > m_ContentBounds.min().y ? 1.0f : 0.0f;
    // Measured from the lower edge, so a vertical list is at 1 at its start and at 0 at its end.
    return (m_ViewBounds.min().y - m_ContentBounds.min().y) / (content - view);
}

Vector2 ScrollView::normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }

void ScrollView::SetNormalizedPosition(Vector2 v) {
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
}

void ScrollView::SetNormalizedPosition(float value, int axis) {
    if (!m_Content) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hidden = Of(m_ContentBounds.size(), axis) - Of(m_ViewBounds.size(), axis);
    // The reverse of the getters: with 600 hidden, a value of 0.25 puts the content's lower edge
    // 150 before the view's. The local position then shifts by the difference to where that edge
    // is now.
    const float contentMin = Of(m_ViewBounds.min(), axis) - value * hidden;
    const Vector3 local3 = m_Content->localPosition();
    Vector2 local{local3.x, local3.y};
    const float fresh = Of(local, axis) + contentMin - Of(m_ContentBounds.min(), axis);
    if (std::fabs(Of(local, axis) - fresh) > 0.01f) {
        On(local, axis) = fresh;
        m_Content->SetLocalPosition({local.x, local.y, local3.z});
        // Cleared on this axis, or inertia would carry the content on from the place just asked
        // for.
        On(m_Velocity, axis) = 0;
        UpdateBounds();
    }
}

// ---- scrollbars ----

bool ScrollView::hScrollingNeeded() const {
    // The tolerance keeps rounding from switching a bar on and off when content and view are
    // equally large. Outside play mode the bars count as needed.
    if (engine::Application::isPlaying()) return m_ContentBounds.size().x > m_ViewBounds.size().x + 0.01f;
    return true;
}

bool ScrollView::vScrollingNeeded() const {
    if (engine::Application::isPlaying()) return m_ContentBounds.size().y > m_ViewBounds.size().y + 0.01f;
    return true;
}

void ScrollView::UpdateScrollbars(Vector2 offset) {
    m_UpdatingScrollbars = true;
    // Clears the flag on every way out, an exception included; if it stayed set, the listeners
    // would ignore the user's moves from then on.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_UpdatingScrollbars};
    const auto update = [&](const Ref<engine::ui::Scrollbar>& bar, int axis) {
        if (!bar) return;
        const float content = Of(m_ContentBounds.size(), axis);
        // The handle shows the visible share and shrinks while the content is pulled past its
        // edge: a view of 400 on content of 1000 gives 0.4, and an overshoot of 100 gives 0.3.
        bar->SetSize(content > 0 ? engine::ui::Clamp01((Of(m_ViewBounds.size(), axis) - std::fabs(Of(offset, axis))) / content)
                                 : 1.0f);
        bar->SetValue(axis == 0 ? horizontalNormalizedPosition() : verticalNormalizedPosition());
    };
    update(m_HorizontalScrollbar, 0);
    update(m_VerticalScrollbar, 1);
}

void ScrollView::UpdateScrollbarVisibility() {
    const auto update = [this](const Ref<engine::ui::Scrollbar>& bar, ScrollbarVisibility visibility, bool needed,
                               bool expands) {
        // A permanent bar is left exactly as the scene has it.
        if (!bar || visibility == ScrollbarVisibility::Permanent) return;
        auto go = bar->sceneObject();
        if (go->activeSelf() == needed) return;
        go->SetActive(needed);
        // The viewport gives the bar its room (or takes it back) in the next layout pass.
        if (expands) SetDirty();
    };
    update(m_HorizontalScrollbar, m_HorizontalScrollbarVisibility, hScrollingNeeded(), m_HSliderExpand);
    update(m_VerticalScrollbar, m_VerticalScrollbarVisibility, vScrollingNeeded(), m_VSliderExpand);
}

// The state that LateUpdate compares with in the next frame, and from which it measures the drag
// speed.
void ScrollView::UpdatePrevData() {
    m_PrevPosition = m_Content ? m_Content->anchoredPosition() : Vector2{};
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

// ---- the layout pass ----

void ScrollView::UpdateCachedData() {
    auto own = Component::transform();
    m_HorizontalScrollbarRect = m_HorizontalScrollbar ? RectTransform::Of(*m_HorizontalScrollbar) : Ref<RectTransform>();
    m_VerticalScrollbarRect = m_VerticalScrollbar ? RectTransform::Of(*m_VerticalScrollbar) : Ref<RectTransform>();
    const auto isChild = [&own](const Ref<RectTransform>& rt) {
        return engine::SameObject(rt->transform()->parent(), own);
    };
    const bool viewIsChild = m_ViewPort && isChild(m_ViewPort);
    const bool hIsChild = !m_HorizontalScrollbarRect || isChild(m_HorizontalScrollbarRect);
    const bool vIsChild = !m_VerticalScrollbarRect || isChild(m_VerticalScrollbarRect);
    // Expanding sets anchors relative to the parent, so viewport and bars must be direct children
    // of the list. A bar that is not set counts as one, so it does not stop the other from
    // expanding.
    const bool allAreChildren = viewIsChild && hIsChild && vIsChild;
    m_HSliderExpand = allAreChildren && m_HorizontalScrollbarRect &&
                      m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_VSliderExpand = allAreChildren && m_VerticalScrollbarRect &&
                      m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_HSliderHeight = m_HorizontalScrollbarRect ? m_HorizontalScrollbarRect->rect().height : 0;
    m_VSliderWidth = m_VerticalScrollbarRect ? m_VerticalScrollbarRect->rect().width : 0;
}

void ScrollView::Rebuild(engine::ui::CanvasUpdate executing) {
    // Read before the layout runs, because SetLayoutHorizontal and UpdateScrollbarLayout work from
    // these cached values.
    if (executing == engine::ui::CanvasUpdate::Prelayout) UpdateCachedData();
    if (executing == engine::ui::CanvasUpdate::PostLayout) {
        UpdateBounds();
        UpdateScrollbars({});
        // Records the result of the layout, so LateUpdate does not mistake it for scrolling.
        UpdatePrevData();
        m_HasRebuiltLayout = true;
    }
}

void ScrollView::LayoutComplete() {
    // Starts the first build only. It waits for a viewport with a real size, since the number of
    // views is worked out from it.
    if (!IsActive() || m_HasInit || !m_ViewPort || m_Rebuild.IsRunning()) return;
    const auto r = m_ViewPort->rect();
    if (r.width > 0 && r.height > 0) StartRebuild();
}

void ScrollView::SetLayoutHorizontal() {
    m_Tracker.Clear();
    if (!m_ViewPort) return;
    using engine::ui::DrivenTransformProperties;
    using engine::ui::LayoutRebuilder;
    const auto refreshBounds = [this] {
        // The content may size itself by the viewport, so it is laid out again before it is
        // measured. Both bounds are renewed together for the tests that follow.
        LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content);
        m_ViewBounds = RectBounds(m_ViewPort->rect());
        m_ContentBounds = GetBounds();
    };
    // The viewport first fills the list completely. Whether a bar is needed is then judged without
    // either bar taking room.
    if (m_HSliderExpand || m_VSliderExpand) {
        m_Tracker.Add(engine::RefTo<engine::Object>(this), m_ViewPort,
                      DrivenTransformProperties::AnchorMinX | DrivenTransformProperties::AnchorMinY |
                          DrivenTransformProperties::AnchorMaxX | DrivenTransformProperties::AnchorMaxY |
                          DrivenTransformProperties::SizeDeltaX | DrivenTransformProperties::SizeDeltaY |
                          DrivenTransformProperties::AnchoredPositionX | DrivenTransformProperties::AnchoredPositionY);
        m_ViewPort->SetAnchorMin({0, 0});
        m_ViewPort->SetAnchorMax({1, 1});
        m_ViewPort->SetSizeDelta({0, 0});
        m_ViewPort->SetAnchoredPosition({0, 0});
        refreshBounds();
    }
    // The vertical bar narrows the viewport, which can make the horizontal one needed, so the
    // bounds are measured again between the two tests. A bar of 20 with spacing -3 gives a size
    // delta of -17.
    if (m_VSliderExpand && vScrollingNeeded()) {
        m_ViewPort->SetSizeDelta({-(m_VSliderWidth + m_VerticalScrollbarSpacing), m_ViewPort->sizeDelta().y});
        refreshBounds();
    }
    if (m_HSliderExpand && hScrollingNeeded()) {
        m_ViewPort->SetSizeDelta({m_ViewPort->sizeDelta().x, -(m_HSliderHeight + m_HorizontalScrollbarSpacing)});
        refreshBounds();
    }
    // The horizontal bar took height, which can make the vertical one needed after all.
    if (m_VSliderExpand && vScrollingNeeded() && m_ViewPort->sizeDelta().x == 0 && m_ViewPort->sizeDelta().y < 0)
        m_ViewPort->SetSizeDelta({-(m_VSliderWidth + m_VerticalScrollbarSpacing), m_ViewPort->sizeDelta().y});
}

void ScrollView::SetLayoutVertical() {
    // Comes after the horizontal pass, which has settled the viewport's size and the bounds that
    // tell which bars are needed.
    UpdateScrollbarLayout();
    if (!m_ViewPort) return;
    m_ViewBounds = RectBounds(m_ViewPort->rect());
    m_ContentBounds = GetBounds();
}

void ScrollView::UpdateScrollbarLayout() {
    using engine::ui::DrivenTransformProperties;
    const auto self = engine::RefTo<engine::Object>(this);
    // It is the vertical bar that decides the length of the horizontal one: it stretches over the
    // parent's width and gives up the corner when the other bar shows. In a parent of 400, a delta
    // of -17 leaves 383. Only x values are driven; the y values stay as the scene has them.
    if (m_VSliderExpand && m_HorizontalScrollbarRect) {
        auto& rt = m_HorizontalScrollbarRect;
        m_Tracker.Add(self, rt,
                      DrivenTransformProperties::AnchorMinX | DrivenTransformProperties::AnchorMaxX |
                          DrivenTransformProperties::SizeDeltaX | DrivenTransformProperties::AnchoredPositionX);
        rt->SetAnchorMin({0, rt->anchorMin().y});
        rt->SetAnchorMax({1, rt->anchorMax().y});
        rt->SetAnchoredPosition({0, rt->anchoredPosition().y});
        const float width = vScrollingNeeded() ? -(m_VSliderWidth + m_VerticalScrollbarSpacing) : 0;
        rt->SetSizeDelta({width, rt->sizeDelta().y});
    }
    // The same for the vertical bar, with its height and the room taken by the horizontal one.
    if (m_HSliderExpand && m_VerticalScrollbarRect) {
        auto& rt = m_VerticalScrollbarRect;
        m_Tracker.Add(self, rt,
                      DrivenTransformProperties::AnchorMinY | DrivenTransformProperties::AnchorMaxY |
                          DrivenTransformProperties::SizeDeltaY | DrivenTransformProperties::AnchoredPositionY);
        rt->SetAnchorMin({rt->anchorMin().x, 0});
        rt->SetAnchorMax({rt->anchorMax().x, 1});
        rt->SetAnchoredPosition({rt->anchoredPosition().x, 0});
        const float height = hScrollingNeeded() ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0;
        rt->SetSizeDelta({rt->sizeDelta().x, height});
    }
}

// ---- pointer events ----

namespace {
bool IsLeft(const engine::ui::PointerEventData& e) { return e.button == engine::ui::PointerEventData::InputButton::Left; }
}  // namespace

void ScrollView::OnInitializePotentialDrag(engine::ui::PointerEventData& e) {
    if (!IsLeft(e)) return;
    // Stops a list that is gliding under inertia; a scroll begun by ScrollTo is not affected.
    m_Velocity = {};
}

void ScrollView::OnBeginDrag(engine::ui::PointerEventData& e) {
    if (!IsLeft(e) || !IsActive()) return;
    UpdateBounds();
    m_PointerStartLocalCursor = {};
    engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ViewPort, e.position, e.pressEventCamera,
                                                                        m_PointerStartLocalCursor);
    // Pointer and content start are kept as a pair. OnDrag works from the total distance to them,
    // so rounding does not add up and the pull at the edge depends only on how far the pointer
    // went.
    m_ContentStartPosition = m_Content->anchoredPosition();
    m_Dragging = true;
}

void ScrollView::OnEndDrag(engine::ui::PointerEventData& e) {
    if (!IsLeft(e)) return;
    // The velocity is left as it is, for LateUpdate to carry on with or to clear.
    m_Dragging = false;
}

void ScrollView::OnDrag(engine::ui::PointerEventData& e) {
    // Without a begin the start position is stale.
    if (!IsLeft(e) || !IsActive() || !m_Dragging) return;
    Vector2 local;
    if (!engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ViewPort, e.position, e.pressEventCamera, local))
        return;
    UpdateBounds();
    Vector2 position = m_ContentStartPosition + (local - m_PointerStartLocalCursor);
    const Vector2 offset = CalculateOffset(position - m_Content->anchoredPosition());
    // First brought back fully inside the limits, then, in elastic mode, let out again by the
    // weakened amount. A list at its start pulled down by 100 in a view of 400 would stand at
    // -100; the offset of 100 makes that 0 and the rubber part about -48.
    position = position + offset;
    if (m_MovementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, m_ViewBounds.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, m_ViewBounds.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollView::OnScroll(engine::ui::PointerEventData& e) {
    if (!IsActive()) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = e.scrollDelta;
    // A positive wheel value has to lower y to go back towards the start, hence the change of
    // sign.
    delta.y = -delta.y;
    if (Vertical()) {
        // The stronger direction drives the list whichever way it scrolls: a delta of 3 sideways
        // and -1 upright moves a vertical list by 3.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    } else {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    const Vector2 now = m_Content->anchoredPosition();
    Vector2 position = now + delta * m_ScrollSensitivity;
    // In elastic mode the wheel may push past the edge, and the spring in LateUpdate brings the
    // content back.
    if (m_MovementType == MovementType::Clamped) position = position + CalculateOffset(position - now);
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

// ---- scene descriptions ----

void ScrollView::RegisterComponentType() {
    using R = engine::ui::ComponentRegistry;
    using engine::ui::FieldValue;
    R::Register<ScrollView>("ScrollView")
        .Field("m_ViewPort", &ScrollView::m_ViewPort)
        .Field("m_Content", &ScrollView::m_Content)
        .Field("m_Prefab", &ScrollView::m_Prefab)
        .Setter("m_NumItems",
                [](ScrollView& s, const FieldValue& v) {
                    const double n = v.Number();
                    // Checked as a double, because converting a value outside the target's range
                    // is undefined. A fraction is cut off, so 2.7 becomes 2. The field is written
                    // directly and the first build lays it out.
                    if (n < 0 || n > 4294967295.0) v.Fail("a count from 0 to 4294967295 is expected");
                    s.m_NumItems = static_cast<unsigned int>(n);
                })
        .Enum("m_MotionType", &ScrollView::SetMotionType,
              {{"Horizontal", MotionType::Horizontal}, {"Vertical", MotionType::Vertical}})
        .Enum("m_MovementType", &ScrollView::SetMovementType,
              {{"Unrestricted", MovementType::Unrestricted},
               {"Elastic", MovementType::Elastic},
               {"Clamped", MovementType::Clamped}})
        .Field("m_Elasticity", &ScrollView::m_Elasticity)
        .Field("m_Inertia", &ScrollView::m_Inertia)
        .Field("m_DecelerationRate", &ScrollView::m_DecelerationRate)
        .Field("m_ScrollSensitivity", &ScrollView::m_ScrollSensitivity)
        .Setter("m_Margin", [](ScrollView& s, const FieldValue& v) { s.m_Margin = engine::ui::RectOffsetFrom(v); })
        .Setter("m_FixedCount",
                [](ScrollView& s, const FieldValue& v) {
                    const double n = v.Number();
                    // At least 1, because the items are divided by this count to get the lines.
                    if (n < 1 || n > 65535) v.Fail("a count from 1 to 65535 is expected");
                    s.m_FixedCount = static_cast<unsigned int>(n);
                })
        .Field("m_ItemSize", &ScrollView::m_ItemSize)
        .Field("m_Space", &ScrollView::m_Space)
        .Field("m_Loop", &ScrollView::m_Loop)
        .Field("m_AutoAttach", &ScrollView::m_AutoAttach)
        .Setter("m_AttachSnap",
                [](ScrollView& s, const FieldValue& v) {
                    const auto& j = v.json();
                    if (!j.is_object()) v.Fail("{\"VelocityThreshold\": number, \"Duration\": number} is expected");
                    // Both keys are optional; one that is left out keeps the value it had.
                    if (j.contains("VelocityThreshold"))
                        s.m_AttachSnap.VelocityThreshold = v.Sub(j["VelocityThreshold"], "VelocityThreshold").As<float>();
                    if (j.contains("Duration")) s.m_AttachSnap.Duration = v.Sub(j["Duration"], "Duration").As<float>();
                })
        .Field("m_ScaleCurve", &ScrollView::m_ScaleCurve)
        .Field("m_ScaleAnimation", &ScrollView::m_ScaleAnimation)
        .Field("m_HorizontalScrollbar", &ScrollView::m_HorizontalScrollbar)
        .Field("m_VerticalScrollbar", &ScrollView::m_VerticalScrollbar)
        .Enum("m_HorizontalScrollbarVisibility", &ScrollView::SetHorizontalScrollbarVisibility,
              {{"Permanent", ScrollbarVisibility::Permanent},
               {"AutoHide", ScrollbarVisibility::AutoHide},
               {"AutoHideAndExpandViewport", ScrollbarVisibility::AutoHideAndExpandViewport}})
        .Enum("m_VerticalScrollbarVisibility", &ScrollView::SetVerticalScrollbarVisibility,
              {{"Permanent", ScrollbarVisibility::Permanent},
               {"AutoHide", ScrollbarVisibility::AutoHide},
               {"AutoHideAndExpandViewport", ScrollbarVisibility::AutoHideAndExpandViewport}})
        .Field("m_HorizontalScrollbarSpacing", &ScrollView::m_HorizontalScrollbarSpacing)
        .Field("m_VerticalScrollbarSpacing", &ScrollView::m_VerticalScrollbarSpacing)
        .Method("ResetList", &ScrollView::ResetList)
        .Method("RefreshList", &ScrollView::RefreshList)
        .Method("BackTop", &ScrollView::BackTop)
        .Method("StopMovement", &ScrollView::StopMovement);
}

namespace {
// Scenes may place the list as soon as the program runs.
const bool kRegistered = (ScrollView::RegisterComponentType(), true);
}  // namespace
