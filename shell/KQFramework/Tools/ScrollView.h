// A scrolling list for the game logic's UI that shows any number of items with a small, fixed
// pool of item views. Main thread only.
//
// A scroll view (the viewport, a content rectangle moved inside it by dragging, the wheel,
// inertia and an elastic edge, optional scrollbars) combined with a virtualised list: the
// content is sized for all items, but only the lines in the viewport plus one line have views
// (copies of the item template `m_Prefab`, made with engine::ui::Instantiate). When the first
// visible line changes, the views of the lines that left are moved to the lines that entered
// and the render callback fills each of them for its item index; nothing else is ever rendered.
// Vertical or horizontal, several items per line (`m_FixedCount`), endless looping (use it
// with MovementType::Unrestricted, the content's edges are the list's otherwise), animated
// ScrollTo with ease-in-out, snapping to the nearest line when a fling slows down, and item
// scale by distance from the viewport's centre.
//
// Life: on enable it finds its viewport (the child "Viewport", else its own rectangle) and
// joins the layout pass; the first layout completion with a viewport of positive size starts
// the build routine, which makes the pool at the end of the next frame; before that SetNumItems
// only stores the count. Once built, the window follows the content every frame (LateUpdate, after
// every component's Update); RefreshList, SetNumItems and SetLoop render the whole window again.
// The render callback runs synchronously inside a window refresh; it is the only code that
// fills the views. Destroy() (and destroying the component) clears both callbacks.
//
// The content's anchors and pivot are set to its top-left corner; a size fitter and a layout
// group on the content are disabled at the build, since the list places its views itself.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/ui/AnimationCurve.h"
#include "engine/ui/Bounds.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UIBehaviour.h"

class ScrollView : public engine::ui::UIBehaviour,
                   public engine::ui::IInitializePotentialDragHandler,
                   public engine::ui::IBeginDragHandler,
                   public engine::ui::IEndDragHandler,
                   public engine::ui::IDragHandler,
                   public engine::ui::IScrollHandler,
                   public engine::ui::ICanvasElement,
                   public engine::ui::ILayoutController {
public:
    enum class MotionType : int32_t { Horizontal = 0, Vertical = 1 };
    enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    enum class ScrollbarVisibility : int32_t { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };

    struct AttachSnap {
        float VelocityThreshold = 0.5f;
        float Duration = 0.3f;  // seconds
    };

    class AutoScrollState {
    public:
        bool Enable = false;
        float Duration = 0;
        double StartTime = 0;  // unscaled seconds
        engine::Vector2 EndScrollPosition;
    };

    // One pooled view.
    class ItemInfo {
    public:
        // Anchors the view at the content's top-left corner, centres its pivot and deactivates it.
        explicit ItemInfo(engine::Ref<engine::ui::RectTransform> view);

        void position(engine::Vector2 anchoredPosition);
        void scale(float value);
        void UpdateActive();
        // virtualIndex = index; actualIndex = index wrapped into 0..count-1 (0 when count is 0);
        // the view's object is named after actualIndex.
        void UpdateIndex(int index, unsigned int count);
        void Destroy();

        engine::Ref<engine::ui::RectTransform> transform;
        int virtualIndex = INT_MAX;
        int actualIndex = INT_MAX;
        bool active = false;
        bool renderable = false;
    };

    using ValueChangedCallback = std::function<void(engine::Vector2)>;
    using ItemRenderCallback = std::function<void(int, const engine::Ref<engine::ui::RectTransform>&)>;

    // The scene-description name "ScrollView" and its fields (called once at start-up).
    static void RegisterComponentType();

    // ---- properties ----
    const engine::Ref<engine::ui::RectTransform>& viewport() const noexcept { return m_ViewPort; }
    void SetViewport(const engine::Ref<engine::ui::RectTransform>& v);
    const engine::Ref<engine::ui::RectTransform>& content() const noexcept { return m_Content; }
    void SetContent(const engine::Ref<engine::ui::RectTransform>& c) { m_Content = c; }
    const engine::Ref<engine::ui::RectTransform>& prefab() const noexcept { return m_Prefab; }
    unsigned int numItems() const noexcept { return m_NumItems; }
    MotionType motionType() const noexcept { return m_MotionType; }
    void SetMotionType(MotionType t) { m_MotionType = t; }
    MovementType movementType() const noexcept { return m_MovementType; }
    void SetMovementType(MovementType t) { m_MovementType = t; }
    float elasticity() const noexcept { return m_Elasticity; }
    void SetElasticity(float v) { m_Elasticity = v; }
    bool inertia() const noexcept { return m_Inertia; }
    void SetInertia(bool v) { m_Inertia = v; }
    float decelerationRate() const noexcept { return m_DecelerationRate; }
    void SetDecelerationRate(float v) { m_DecelerationRate = v; }
    float scrollSensitivity() const noexcept { return m_ScrollSensitivity; }
    void SetScrollSensitivity(float v) { m_ScrollSensitivity = v; }
    const engine::ui::RectOffset& margin() const noexcept { return m_Margin; }
    void SetMargin(const engine::ui::RectOffset& m) { m_Margin = m; }
    unsigned int fixedCount() const noexcept { return m_FixedCount; }
    void SetFixedCount(unsigned int n) { m_FixedCount = n; }
    engine::Vector2 itemSize() const noexcept { return m_ItemSize; }
    void SetItemSize(engine::Vector2 v) { m_ItemSize = v; }
    engine::Vector2 space() const noexcept { return m_Space; }
    void SetSpace(engine::Vector2 v) { m_Space = v; }
    bool loop() const noexcept { return m_Loop; }
    bool autoAttach() const noexcept { return m_AutoAttach; }
    void SetAutoAttach(bool v) { m_AutoAttach = v; }
    const AttachSnap& attachSnap() const noexcept { return m_AttachSnap; }
    void SetAttachSnap(const AttachSnap& s) { m_AttachSnap = s; }
    bool scaleCurve() const noexcept { return m_ScaleCurve; }
    void SetScaleCurve(bool v) { m_ScaleCurve = v; }
    const engine::ui::AnimationCurve& scaleAnimation() const noexcept { return m_ScaleAnimation; }
    void SetScaleAnimation(engine::ui::AnimationCurve c) { m_ScaleAnimation = std::move(c); }
    // Setting one moves the value listener from the old scrollbar to the new one.
    const engine::Ref<engine::ui::Scrollbar>& horizontalScrollbar() const noexcept { return m_HorizontalScrollbar; }
    void SetHorizontalScrollbar(const engine::Ref<engine::ui::Scrollbar>& s);
    const engine::Ref<engine::ui::Scrollbar>& verticalScrollbar() const noexcept { return m_VerticalScrollbar; }
    void SetVerticalScrollbar(const engine::Ref<engine::ui::Scrollbar>& s);
    ScrollbarVisibility horizontalScrollbarVisibility() const noexcept { return m_HorizontalScrollbarVisibility; }
    void SetHorizontalScrollbarVisibility(ScrollbarVisibility v);
    ScrollbarVisibility verticalScrollbarVisibility() const noexcept { return m_VerticalScrollbarVisibility; }
    void SetVerticalScrollbarVisibility(ScrollbarVisibility v);
    float horizontalScrollbarSpacing() const noexcept { return m_HorizontalScrollbarSpacing; }
    void SetHorizontalScrollbarSpacing(float v);
    float verticalScrollbarSpacing() const noexcept { return m_VerticalScrollbarSpacing; }
    void SetVerticalScrollbarSpacing(float v);
    const ValueChangedCallback& onValueChanged() const noexcept { return m_OnValueChanged; }
    void SetOnValueChanged(ValueChangedCallback cb) { m_OnValueChanged = std::move(cb); }
    const ItemRenderCallback& onItemRender() const noexcept { return m_OnItemRender; }
    void SetOnItemRender(ItemRenderCallback cb) { m_OnItemRender = std::move(cb); }
    engine::Vector2 velocity() const noexcept { return m_Velocity; }
    void SetVelocity(engine::Vector2 v) { m_Velocity = v; }
    // The component's own rectangle (looked up once).
    const engine::Ref<engine::ui::RectTransform>& rectTransform();
    // 0..1 per axis while the content is larger than the view (0: left or bottom edge).
    engine::Vector2 normalizedPosition();
    void SetNormalizedPosition(engine::Vector2 v);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

    // ---- operations ----
    // Makes the pool, the item size and the layout again (starts the build routine).
    void ResetList();
    // Renders every view of the window again.
    void RefreshList();
    void SetNumItems(unsigned int n);
    // Replaces the item template and destroys the pool.
    void SetPrefab(const engine::Ref<engine::ui::RectTransform>& prefab);
    void SetLoop(bool loop);
    // Animated scroll that brings line `index` to the start of the viewport in `duration`
    // seconds of unscaled time; INT_MAX means the nearest line.
    void ScrollTo(int index, float duration);
    void BackTop();
    void StopMovement();
    void Destroy();

    // ---- base slots and interfaces ----
    bool IsActive() const override;
    void OnInitializePotentialDrag(engine::ui::PointerEventData& eventData) override;
    void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
    void OnEndDrag(engine::ui::PointerEventData& eventData) override;
    void OnDrag(engine::ui::PointerEventData& eventData) override;
    void OnScroll(engine::ui::PointerEventData& eventData) override;
    void Rebuild(engine::ui::CanvasUpdate executing) override;
    engine::Ref<engine::Transform> transform() const override { return Component::transform(); }
    void LayoutComplete() override;
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return Object::IsDestroyed(); }
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnRectTransformDimensionsChange() override;
    void LateUpdate() override;

private:
    friend engine::Routine RebuildList(engine::Ref<ScrollView> self);

    bool Vertical() const noexcept { return m_MotionType == MotionType::Vertical; }
    unsigned int FixedCount() const noexcept { return m_FixedCount > 0 ? m_FixedCount : 1; }
    float GetCellSize() const;
    float GetViewSize() const;
    bool ReadyToLayOut() const;
    engine::Ref<engine::ui::RectTransform> CreateItem();
    void GrowPool(size_t count);
    int GetLoopIndex(float shift) const;
    static int GetLoopPosition(int index, unsigned int count);
    int GetClosestLoopIndex(int index) const;
    engine::Vector2 CalculateClosestPosition(int index) const;
    void UpdatePosition(bool force);
    void PlaceItem(ItemInfo& item, int line, int column) const;
    void UpdateScale();
    void StartRebuild();

    void EnsureLayoutHasRebuilt();
    void UpdateCachedData();
    void UpdateBounds();
    engine::ui::Bounds GetBounds();
    engine::ui::Bounds GetBounds(const engine::Ref<engine::ui::RectTransform>& rect);
    engine::Vector2 CalculateOffset(engine::Vector2 delta) const;
    void SetContentAnchoredPosition(engine::Vector2 position);
    void SetNormalizedPosition(float value, int axis);
    bool hScrollingNeeded() const;
    bool vScrollingNeeded() const;
    void UpdateScrollbars(engine::Vector2 offset);
    void UpdateScrollbarVisibility();
    void UpdateScrollbarLayout();
    void UpdatePrevData();
    void SetDirty();
    void SetDirtyCaching();
    void AddScrollbarListener(int axis);
    void RemoveScrollbarListener(int axis);

    // Settings.
    engine::Ref<engine::ui::RectTransform> m_ViewPort;
    engine::Ref<engine::ui::RectTransform> m_Content;
    engine::Ref<engine::ui::RectTransform> m_Prefab;
    unsigned int m_NumItems = 0;
    MotionType m_MotionType = MotionType::Vertical;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1.0f;
    engine::ui::RectOffset m_Margin;
    unsigned int m_FixedCount = 1;
    engine::Vector2 m_ItemSize;
    engine::Vector2 m_Space;
    bool m_Loop = false;
    bool m_AutoAttach = false;
    AttachSnap m_AttachSnap;
    bool m_ScaleCurve = false;
    engine::ui::AnimationCurve m_ScaleAnimation{{engine::ui::Keyframe(0, 1, 0, 0), engine::ui::Keyframe(1, 0.5f, 0, 0)}};
    engine::Ref<engine::ui::Scrollbar> m_HorizontalScrollbar;
    engine::Ref<engine::ui::Scrollbar> m_VerticalScrollbar;
    ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
    float m_HorizontalScrollbarSpacing = 0;
    float m_VerticalScrollbarSpacing = 0;
    ValueChangedCallback m_OnValueChanged;
    ItemRenderCallback m_OnItemRender;

    // Run-time state.
    engine::Vector2 m_PointerStartLocalCursor;
    engine::Vector2 m_ContentStartPosition;
    engine::ui::Bounds m_ContentBounds;
    engine::ui::Bounds m_ViewBounds;
    engine::Vector2 m_Velocity;
    bool m_Dragging = false;
    engine::Vector2 m_PrevPosition;
    engine::ui::Bounds m_PrevContentBounds;
    engine::ui::Bounds m_PrevViewBounds;
    bool m_HasRebuiltLayout = false;
    bool m_HSliderExpand = false;
    bool m_VSliderExpand = false;
    float m_HSliderHeight = 0;
    float m_VSliderWidth = 0;
    engine::Ref<engine::ui::RectTransform> m_Rect;
    engine::Ref<engine::ui::RectTransform> m_HorizontalScrollbarRect;
    engine::Ref<engine::ui::RectTransform> m_VerticalScrollbarRect;
    engine::ui::DrivenRectTransformTracker m_Tracker;
    bool m_HasInit = false;
    int m_TotalLine = 0;
    int m_MaxInit = 0;
    int m_StartIdx = 0;
    int m_EndIdx = 0;
    int m_CurLine = 0;
    std::vector<ItemInfo> m_VirtualItems;
    AutoScrollState autoScrollState;
    // Scratch of the window refresh, kept for their capacity: tmpContains maps a slot of the
    // window (virtual index - m_StartIdx) to the pooled view there (-1: none), tmpPool is a
    // first-in-first-out queue of the views that left the window, read from tmpPoolHead.
    std::vector<int> tmpContains;
    std::vector<int> tmpPool;
    size_t tmpPoolHead = 0;
    std::array<engine::Vector3, 4> m_Corners{};

    // Value listeners on the scrollbars (0 horizontal, 1 vertical), and the guard that keeps
    // the list's own scrollbar updates from coming back as scroll requests.
    engine::Ref<engine::ui::Scrollbar> m_ListenedScrollbar[2];
    engine::ui::UiEvent<float>::ListenerId m_ScrollbarListener[2] = {0, 0};
    bool m_UpdatingScrollbars = false;
    engine::Coroutine m_Rebuild;
};
