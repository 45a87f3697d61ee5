// A repeating timer run by ObjectMgr: each frame step adds the frame's scaled delta to
// mCurTime; when it reaches mInterval, mCurTime restarts from 0 and mCallBack is called (the
// excess over the interval is dropped). The caller fills the fields, keeps the shared pointer
// and hands it to ObjectMgr::AddEvent / RemoveEvent; ObjectMgr shares ownership while the timer
// is running or pending. A callback that removes its own timer should capture a weak_ptr to it:
// a shared_ptr capture would keep the timer alive through itself. While the callback runs, the
// main loop holds it and the field holds a placeholder that does nothing; the callback may set
// the field to a new callback (or clear it), which then takes effect for the next firing (a
// cleared one is an error when the timer next fires). Main thread only.
#pragma once

#include <functional>

class TimerEvent {
public:
    TimerEvent() = default;
    TimerEvent(float interval, std::function<void()> callBack)
        : mInterval(interval), mCallBack(std::move(callBack)) {}

    float mCurTime = 0;   // seconds accumulated since the timer last fired
    float mInterval = 0;  // firing interval in seconds; 0 or less fires every frame step
    std::function<void()> mCallBack;  // required; a missing one is a NullReferenceException when it fires
};
