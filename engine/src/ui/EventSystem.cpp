/*
 * Turns raw pointer input into press, click, drag and scroll calls on scene objects. Each frame
 * the first enabled event system polls its sources and processes the events in order, with one
 * record per pointer that carries the state from press through drag to release. Hit testing walks
 * the draw items from the last to the first to find the topmost graphic, and the handlers are
 * looked up from its object. Handlers may disable the system while they run, so the clearing of
 * the records is put off until the dispatch has ended.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Console.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "ui/UiSystem.h"

namespace engine::ui {

namespace {

// Enabled event systems, the current one first.
std::vector<EventSystem*>& Enabled() {
    // Holds raw pointers: OnEnable enters a system and OnDisable removes it, so a system has to be
    // disabled before it is freed.
    static std::vector<EventSystem*> list;
    return list;
}

PointerEventData::InputButton ButtonOf(int pointerId) {
    switch (pointerId) {
        case kMouseRight: return PointerEventData::InputButton::Right;
        case kMouseMiddle: return PointerEventData::InputButton::Middle;
        // Other ids, fingers among them, act as the left button, so controls that test for it work
        // with touch.
        default: return PointerEventData::InputButton::Left;
    }
}

// Mouse buttons have negative ids; fingers count from 0 up.
bool IsMouse(int pointerId) { return pointerId < 0; }

constexpr float kDoubleClickSeconds = 0.3f;

}  // namespace

bool ExecuteEvents::Eligible(const Component& c) {
    // A component that is not a Behaviour has no enabled state to ask for, so it is eligible.
    if (auto* b = dynamic_cast<const Behaviour*>(&c)) return b->isActiveAndEnabled();
    return true;
}

void ExecuteEvents::Report(const std::exception& e) { Debug::LogException(e); }

Ref<EventSystem> EventSystem::current() {
    auto& list = Enabled();
    return list.empty() ? Ref<EventSystem>() : RefTo(list.front());
}

// A new system goes to the end, so the current one stays current until it is disabled.
void EventSystem::OnEnable() {
    auto& list = Enabled();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void EventSystem::OnDisable() {
    auto& list = Enabled();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // During a dispatch the methods below still hold references into mPointers, which clearing
    // would leave dangling. The flag lets the outermost dispatch do it at its end.
    if (mDispatching > 0)
        mForgetPending = true;
    else
        ForgetPointers();
}

void EventSystem::ForgetPointers() {
    mForgetPending = false;
    mPointers.clear();
    mPressed.clear();
}

void EventSystem::AddInputSource(std::shared_ptr<PointerInputSource> source) {
    if (source) mSources.push_back(std::move(source));
}

void EventSystem::RemoveInputSource(const std::shared_ptr<PointerInputSource>& source) {
    mSources.erase(std::remove(mSources.begin(), mSources.end(), source), mSources.end());
}

void EventSystem::Update() {
    // Systems that are not current leave their sources unpolled, so one event is not handled
    // twice.
    if (current().get() != this) return;
    mScratch.clear();
    // By index, each source held while it polls: a source may add or remove sources. Both event
    // lists keep their capacity, so that a frame of input allocates nothing.
    for (size_t i = 0; i < mSources.size(); ++i) {
        const auto source = mSources[i];
        source->Poll(mScratch);
    }
    std::vector<PointerInputEvent>& events = mHandling;
    events.assign(mScratch.begin(), mScratch.end());
    mScratch.clear();
    for (const auto& e : events) {
        // A handler may have disabled or destroyed this system; the remaining events of the frame
        // are then dropped.
        if (IsDestroyed() || !isActiveAndEnabled()) break;
        ProcessEvent(e);
    }
}

// ---- hit testing ----

namespace {

// Only a first filter by rectangle and state. ForEachHit still asks the graphic's own Raycast,
// which can refuse a point inside the rectangle.
bool Hits(const internal::DrawItem& item, Vector2 p) {
    const Graphic& g = *item.graphic;
    return item.screen.Contains(p) && !g.IsDestroyed() && g.raycastTarget() && g.isActiveAndEnabled();
}

RaycastResult ResultOf(const internal::UiSystem& system, const internal::DrawItem& item, int depth, Vector2 p) {
    RaycastResult r;
    r.sceneObject = item.graphic->sceneObject();
    r.depth = depth;
    r.sortingOrder = item.sortingOrder;
    r.screenPosition = p;
    r.eventCamera = system.CameraRef(item.camera);
    return r;
}

// Calls take(result) for each element under the point that accepts the hit, topmost first,
// until take answers true.
template <class Take>
void ForEachHit(Vector2 screenPosition, Take take) {
    auto& system = internal::UiSystem::Get();
    const auto& items = system.Items();
    // Counts down with an unsigned index: the test comes before the decrement, so three items give
    // 2, 1, 0 and an empty list gives no step.
    for (size_t i = items.size(); i-- > 0;) {
        const auto& item = items[i];
        if (!Hits(item, screenPosition)) continue;
        RaycastResult r = ResultOf(system, item, static_cast<int>(i), screenPosition);
        // When the graphic refuses the point, `take` is not called and the search goes on with the
        // items below it.
        if (item.graphic->Raycast(screenPosition, r.eventCamera) && take(r)) return;
    }
}

}  // namespace

// Appends to `results` without clearing it; the answer false keeps the search going through all
// hits.
void EventSystem::RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results) const {
    ForEachHit(screenPosition, [&](RaycastResult& r) {
        results.push_back(std::move(r));
        return false;
    });
}

bool EventSystem::Raycast(Vector2 screenPosition, RaycastResult& result) const {
    bool found = false;
    ForEachHit(screenPosition, [&](RaycastResult& r) {
        result = std::move(r);
        return found = true;
    });
    // On a miss the result is emptied, so a hit from an earlier call cannot remain in it.
    if (!found) result = {};
    return found;
}

// ---- pointer events ----

PointerEventData& EventSystem::Data(int pointerId) {
    // Creates the record on first use and fixes its id and button. The record outlives a mouse
    // click, so the next press can compare itself with the last one.
    auto it = mPointers.find(pointerId);
    if (it == mPointers.end()) {
        it = mPointers.emplace(pointerId, PointerEventData{}).first;
        it->second.pointerId = pointerId;
        it->second.button = ButtonOf(pointerId);
    }
    return it->second;
}

// Unlike Data, creates nothing and gives null for a pointer without a record.
const PointerEventData* EventSystem::GetPointerEventData(int pointerId) const {
    auto it = mPointers.find(pointerId);
    return it == mPointers.end() ? nullptr : &it->second;
}

// Hit-tests the pointer's position and records what it is over.
Ref<SceneObject> EventSystem::HitUnder(PointerEventData& data) const {
    RaycastResult hit;
    // The result is stored on a miss too, so the record does not keep the object the pointer has
    // left.
    Raycast(data.position, hit);
    data.pointerCurrentRaycast = hit;
    data.enterEventCamera = hit.eventCamera;
    return hit.sceneObject;
}

namespace {
std::function<bool(const PointerInputEvent&)>& PointerEventFilter() {
    // One filter for all event systems, as it is static and not a member.
    static std::function<bool(const PointerInputEvent&)> filter;
    return filter;
}
}  // namespace

void EventSystem::SetPointerEventFilter(std::function<bool(const PointerInputEvent&)> filter) {
    PointerEventFilter() = std::move(filter);
}

void EventSystem::ProcessEvent(const PointerInputEvent& e) {
    // Runs before any state changes. When the filter swallows a release, the pointer stays pressed
    // until a later release or the next press with that id.
    if (const auto& filter = PointerEventFilter(); filter && filter(e)) return;
    // As a destructor, this also counts down when a handler's exception passes through. Only the
    // outermost dispatch reaches 0 and clears the records.
    struct Dispatch {
        EventSystem& system;
        ~Dispatch() {
            if (--system.mDispatching == 0 && system.mForgetPending) system.ForgetPointers();
        }
    } dispatch{*this};
    ++mDispatching;
    switch (e.kind) {
        case PointerInputEvent::Kind::Press: {
            PointerEventData& data = Data(e.pointerId);
            // The old press is ended at its last known position, so its handlers get their
            // pointer-up and end of drag before the new press begins.
            if (mPressed[e.pointerId]) Release(data, data.position);  // a lost release
            Press(data, e.position);
            break;
        }
        case PointerInputEvent::Kind::Move:
            if (IsMouse(e.pointerId)) {
                // The mouse moves all its buttons' records; the left one always exists.
                Data(kMouseLeft);
                for (int id : {kMouseLeft, kMouseRight, kMouseMiddle})
                    if (auto it = mPointers.find(id); it != mPointers.end()) Move(it->second, e.position);
            } else if (mPressed[e.pointerId]) {
                // A finger that is not pressed has nothing to move, so no record is made for it.
                Move(Data(e.pointerId), e.position);
            }
            break;
        case PointerInputEvent::Kind::Release: {
            // Ignores a release without a press, for instance when the records were cleared while
            // the button was down.
            if (!mPressed[e.pointerId]) break;
            PointerEventData& data = Data(e.pointerId);
            // Has to come before Release, which overwrites the old position.
            data.delta = e.position - data.position;
            Release(data, e.position);
            if (!IsMouse(e.pointerId)) {  // a lifted finger is forgotten
                mPointers.erase(e.pointerId);
                mPressed.erase(e.pointerId);
            }
            break;
        }
        case PointerInputEvent::Kind::Scroll: Scroll(e.position, e.scrollDelta); break;
    }
}

void EventSystem::Press(PointerEventData& data, Vector2 position) {
    data.delta = {};
    data.position = position;
    data.scrollDelta = {};
    const Ref<SceneObject> over = HitUnder(data);

    // The state is reset before the handlers are called: OnInitializePotentialDrag may switch off
    // useDragThreshold, and a later reset would undo that.
    data.eligibleForClick = true;
    data.dragging = false;
    data.useDragThreshold = true;
    data.used = false;
    data.pressPosition = position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    data.pressEventCamera = data.enterEventCamera;
    mPressed[data.pointerId] = true;

    auto pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, data, &IPointerDownHandler::OnPointerDown);
    // When nothing takes the pointer-down, the click handler counts as pressed, so Release can
    // still match it and send the click.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);

    const float now = static_cast<float>(Time::unscaledTime());
    // Presses on the same object at 10.0 and 10.2 seconds count 2; with the second at 10.4 the
    // count starts again at 1. The time is measured from press to press.
    if (pressed && SameObject(pressed, data.lastPress) && now - data.clickTime < kDoubleClickSeconds)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;

    data.pointerPress = pressed;
    data.rawPointerPress = over;
    // Looked up apart from the pressed object, so a press on a button can become a drag of an
    // object around it.
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (data.pointerDrag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(data.pointerDrag, data,
                                                                &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::Move(PointerEventData& data, Vector2 position) {
    // Taken before the position is overwritten, as it is the step since the last event.
    data.delta = position - data.position;
    data.position = position;
    if (mPressed[data.pointerId]) ProcessDrag(data);
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    if (!data.pointerDrag || !data.IsPointerMoving()) return;
    if (!data.dragging) {
        const Vector2 d = data.pressPosition - data.position;
        const float threshold = static_cast<float>(mDragThreshold);
        // Measures the whole way from the press point, not the last step, so slow movement also
        // starts a drag. The squares save a root: with a threshold of 10, a way of (6, 8) gives 36
        // + 64 = 100 and the drag begins.
        if (!data.useDragThreshold || d.x * d.x + d.y * d.y >= threshold * threshold) {
            ExecuteEvents::Execute<IBeginDragHandler>(data.pointerDrag, data, &IBeginDragHandler::OnBeginDrag);
            // Set after the call, so `dragging` is still false inside OnBeginDrag.
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    // Another object has taken over the drag: the pressed one gets its pointer-up now and loses
    // its click. When both are the same object, as with a slider, the press stays until Release.
    if (data.pointerPress && !SameObject(data.pointerPress, data.pointerDrag)) {
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress, data, &IPointerUpHandler::OnPointerUp);
        data.eligibleForClick = false;
        data.lastPress = data.pointerPress;
        data.pointerPress = {};
        data.rawPointerPress = {};
    }
    ExecuteEvents::Execute<IDragHandler>(data.pointerDrag, data, &IDragHandler::OnDrag);
}

void EventSystem::Release(PointerEventData& data, Vector2 position) {
    data.position = position;
    const Ref<SceneObject> over = HitUnder(data);

    ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress, data, &IPointerUpHandler::OnPointerUp);
    // A click needs the object now under the pointer to lead to the handler that was pressed, so
    // moving off a button before letting go cancels it.
    const auto clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    if (data.pointerPress && data.eligibleForClick && SameObject(data.pointerPress, clickHandler))
        ExecuteEvents::Execute<IPointerClickHandler>(data.pointerPress, data, &IPointerClickHandler::OnPointerClick);
    data.eligibleForClick = false;
    // Kept for the next Press, which compares it to count double clicks.
    data.lastPress = data.pointerPress;
    data.pointerPress = {};
    data.rawPointerPress = {};
    if (data.pointerDrag && data.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag, data, &IEndDragHandler::OnEndDrag);
    // Cleared after OnEndDrag, so that handler still sees the drag it ends.
    data.dragging = false;
    data.pointerDrag = {};
    mPressed[data.pointerId] = false;
}

void EventSystem::Scroll(Vector2 position, Vector2 delta) {
    // Scrolling shares the left button's record, so its position and hit are updated as well.
    PointerEventData& data = Data(kMouseLeft);
    data.delta = position - data.position;
    data.position = position;
    data.scrollDelta = delta;
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(HitUnder(data), data, &IScrollHandler::OnScroll);
    // Cleared so that later events of this record do not carry an old scroll step.
    data.scrollDelta = {};
}

}  // namespace engine::ui
