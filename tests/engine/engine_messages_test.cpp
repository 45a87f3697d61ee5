/*
 * Tests messages addressed to scene objects by name. EngineMessages::Send only queues, from any
 * thread, and the next Frame looks up the object and offers the message to its receivers on the
 * main thread. Each Inbox writes what it accepts to the fixture's shared log, so one vector shows
 * both who received a message and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/EngineMessages.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class Inbox : public GameComponent, public MessageReceiver {
public:
    std::string tag;
    std::vector<std::string>* log = nullptr;
    bool throws = false;

    bool ReceiveMessage(std::string_view method, const std::string& argument) override {
        // False means "not mine". If no receiver on the object accepts the method, the engine logs
        // the "has no receiver" warning.
        if (method != "onText") return false;
        EXPECT_TRUE(MainThread::IsMainThread());
        log->push_back(tag + ":" + argument);
        // Thrown after logging, so the log still shows that this receiver was reached.
        if (throws) throw InvalidOperationException("receiver failed");
        return true;
    }
};

class EngineMessagesTest : public testsupport::EngineTest {
protected:
    std::vector<std::string> log;

    Ref<Inbox> AddInbox(const Ref<SceneObject>& go, std::string tag) {
        auto inbox = go->AddComponent<Inbox>();
        inbox->tag = std::move(tag);
        inbox->log = &log;
        return inbox;
    }
};

}  // namespace

TEST_F(EngineMessagesTest, SentFromAnyThreadAndDeliveredByNameAtTheNextFrameInOrder) {
    auto go = SceneObject::Create("Adapter");
    AddInbox(go, "a");
    AddInbox(go, "b");
    std::thread sender([] {
        EngineMessages::Send("Adapter", "onText", "1");
        EngineMessages::Send("Adapter", "onText", "2");
    });
    // Joining first puts both messages in the queue before Frame, and shows that the empty log is
    // not just a matter of timing.
    sender.join();
    EXPECT_TRUE(log.empty());  // nothing before the frame

    ScopedConsoleCapture capture;
    Frame();
    // Each message goes to every receiver, in the order they were added, before the next message
    // starts.
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "a:2", "b:2"}));
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(EngineMessagesTest, TheNameIsLookedUpAtDelivery) {
    auto first = SceneObject::Create("Adapter");
    AddInbox(first, "old");
    EngineMessages::Send("Adapter", "onText", "x");
    // Renamed while the message is still queued. The name is resolved only in Frame, so the later
    // object called "Adapter" gets it.
    first->SetName("Renamed");
    auto second = SceneObject::Create("Adapter");
    AddInbox(second, "new");
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"new:x"}));
}

TEST_F(EngineMessagesTest, UnknownNameOrMethodIsOneWarningAndTheRestStillArrive) {
    auto go = SceneObject::Create("Adapter");
    AddInbox(go, "a");
    EngineMessages::Send("Nobody", "onText", "lost");
    EngineMessages::Send("Adapter", "onUnknown", "lost");
    EngineMessages::Send("Adapter", "onText", "kept");
    ScopedConsoleCapture capture;
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a:kept"}));
    EXPECT_EQ(capture.Messages(LogType::Warning),
              (std::vector<std::string>{"SendMessage: object Nobody not found!", "SendMessage onUnknown has no receiver!"}));
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST_F(EngineMessagesTest, AReceiverThatThrowsIsReportedAndTheNextOneStillRuns) {
    auto go = SceneObject::Create("Adapter");
    AddInbox(go, "a")->throws = true;
    AddInbox(go, "b");
    ScopedConsoleCapture capture;
    // SendMessage on the object delivers at once, without a frame. It returns true although "a"
    // threw, since "b" accepted the message.
    EXPECT_TRUE(go->SendMessage("onText", "t"));
    EXPECT_EQ(log, (std::vector<std::string>{"a:t", "b:t"}));
    EXPECT_TRUE(capture.Contains(LogType::Error, "receiver failed"));
    EXPECT_EQ(capture.Count(LogType::Warning), 0u);
}
