// An ordered list of task ids with a "doing" flag, polled by its owner once per frame (the hot
// update's step machine, the press buttons' delayed clicks and animations). The first task is
// the current one; the owner sets `doing` when it has started it and calls DoneCurrentTask when
// it is finished. The queue itself never starts anything and never sets `doing`.
//
// T is an integer-like value type (int, an enumeration). Its default value is TASK_NONE, the
// answer of currentTask() for an empty queue, so it must never be queued as a task.
// Main thread only; no lock.
#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "Core/Singleton/ObjectBase.h"
#include "engine/core/Exceptions.h"

template <class T>
class TaskQueue : public ObjectBase {
public:
    static inline const T TASK_NONE{};

    bool doing = false;

    TaskQueue() { mQueue.reserve(8); }

    // Appends at the back, in the given order.
    void AppendTasks(std::span<const T> args) { mQueue.insert(mQueue.end(), args.begin(), args.end()); }
    void AppendTasks(std::initializer_list<T> args) { AppendTasks(std::span<const T>(args.begin(), args.size())); }
    // The form for callers whose array may be missing (the script layer's null array): a null
    // pointer raises ArgumentNullException and leaves the queue as it was.
    void AppendTasks(const std::vector<T>* args) { AppendTasks(std::span<const T>(Require(args))); }

    // Puts the tasks in front of the current first task, keeping their order: the first given
    // becomes the current task. `doing` is left as it is.
    void InsertTasksAtFront(std::span<const T> args) { mQueue.insert(mQueue.begin(), args.begin(), args.end()); }
    void InsertTasksAtFront(std::initializer_list<T> args) {
        InsertTasksAtFront(std::span<const T>(args.begin(), args.size()));
    }
    void InsertTasksAtFront(const std::vector<T>* args) { InsertTasksAtFront(std::span<const T>(Require(args))); }

    // The first task, or TASK_NONE when the queue is empty.
    T currentTask() const { return mQueue.empty() ? TASK_NONE : mQueue.front(); }

    // Removes the first task if there is one, and clears `doing` in any case.
    void DoneCurrentTask() {
        if (!mQueue.empty()) mQueue.erase(mQueue.begin());
        doing = false;
    }

    void Clear() {
        mQueue.clear();
        doing = false;
    }

private:
    static const std::vector<T>& Require(const std::vector<T>* args) {
        if (!args) throw engine::ArgumentNullException("args");
        return *args;
    }

    std::vector<T> mQueue;
};
