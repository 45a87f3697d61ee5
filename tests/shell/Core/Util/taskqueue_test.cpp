/*
 * Checks the order in which a TaskQueue hands out its tasks and what happens to its public doing
 * flag. The front task is the current one, finishing it brings up the next, and an empty queue
 * reports TASK_NONE. The user of the queue sets doing; finishing a task or clearing the queue
 * resets it, while inserting at the front leaves it alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/Util/TaskQueue.h"

namespace {

enum class Step { None = 0, A = 1, B, C };

// Takes every task off the front, recording the order in which they become current.
template <class T>
std::vector<T> Drain(TaskQueue<T>& q) {
    // A queued task equal to TASK_NONE would end this loop early, so the tests use other values.
    std::vector<T> out;
    while (q.currentTask() != TaskQueue<T>::TASK_NONE) {
        out.push_back(q.currentTask());
        q.DoneCurrentTask();
    }
    return out;
}

}  // namespace

TEST(TaskQueueTest, FreshQueueHasNoTaskAndIsNotDoing) {
    TaskQueue<Step> q;
    EXPECT_EQ(q.currentTask(), Step::None);
    EXPECT_EQ(TaskQueue<Step>::TASK_NONE, Step::None);
    EXPECT_FALSE(q.doing);
}

TEST(TaskQueueTest, InsertAtFrontKeepsGivenOrderAndLeavesDoing) {
    TaskQueue<int> q;
    q.AppendTasks({3, 4});
    q.doing = true;
    q.InsertTasksAtFront({1, 2});
    EXPECT_EQ(q.currentTask(), 1);
    EXPECT_TRUE(q.doing);
    EXPECT_EQ(Drain(q), (std::vector<int>{1, 2, 3, 4}));
    // Drain finishes tasks through DoneCurrentTask, and that cleared the flag.
    EXPECT_FALSE(q.doing);

    // Past the initial room of 8, from a vector.
    const std::vector<int> many = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The drained queue is used again. One waiting task plus ten inserted ones make 11, so the
    // storage has to grow while 11 stays behind the new tasks.
    q.AppendTasks({11});
    q.InsertTasksAtFront(many);
    std::vector<int> expected = many;
    expected.push_back(11);
    EXPECT_EQ(Drain(q), expected);
}

TEST(TaskQueueTest, DoneAndClearAlwaysClearDoing) {
    TaskQueue<Step> q;
    q.doing = true;
    q.DoneCurrentTask();  // empty: only the flag changes
    EXPECT_FALSE(q.doing);
    EXPECT_EQ(q.currentTask(), Step::None);

    q.AppendTasks({Step::A, Step::B});
    q.AppendTasks(std::vector<Step>{});  // nothing added
    q.doing = true;
    q.DoneCurrentTask();
    EXPECT_EQ(q.currentTask(), Step::B);
    EXPECT_FALSE(q.doing);

    q.doing = true;
    q.Clear();
    EXPECT_EQ(q.currentTask(), Step::None);
    EXPECT_FALSE(q.doing);
}

TEST(TaskQueueTest, NullArrayIsAnArgumentNullErrorAndChangesNothing) {
    TaskQueue<int> q;
    q.AppendTasks({5, 6});
    q.doing = true;
    try {
        q.AppendTasks(nullptr);
        FAIL() << "no exception";
    } catch (const engine::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "args");
    }
    // The null check comes before any change, so the flag and both tasks survive the two failed
    // calls.
    EXPECT_THROW(q.InsertTasksAtFront(nullptr), engine::ArgumentNullException);
    EXPECT_TRUE(q.doing);
    EXPECT_EQ(Drain(q), (std::vector<int>{5, 6}));

    const std::vector<int> given = {7};
    q.AppendTasks(&given);
    EXPECT_EQ(q.currentTask(), 7);
}
