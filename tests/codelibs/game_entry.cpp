// A game-logic library for the tests. GameEntry.StartGame reports at once, on the host's event
// bus, how often it has run and which framework instances it sees from inside the library; its
// timer fires on the host's main loop.
#include <cstdint>
#include <memory>

#include "Core/Bundle/BundleMgr.h"
#include "Core/Component/ObjectMgr.h"
#include "Core/Const/GameEvent.h"
#include "Core/Notify/NotifyMgr.h"
#include "engine/runtime/CodeLoader.h"

namespace {

int32_t sStarts = 0;
int32_t sTicks = 0;

}  // namespace

class GameEntry {
public:
    // Sends ShowMsg with: the number of starts, the bus, the main loop and the bundle loader as
    // this library sees them.
    static void StartGame() {
        ++sStarts;
        auto timer = std::make_shared<TimerEvent>(0.0f, [] {
            ++sTicks;
            NotifyMgr::GetInstance()->SendMsgImmediateRun(GameEvent::ShowNetMsg, {sTicks});
        });
        ObjectMgr::GetInstance()->AddEvent(timer);
        NotifyMgr* bus = NotifyMgr::GetInstance().get();
        NotifyMgr::GetInstance()->SendMsgImmediateRun(
            GameEvent::ShowMsg, {sStarts, static_cast<const void*>(bus), static_cast<const void*>(ObjectMgr::GetInstance().get()),
                                 static_cast<const void*>(BundleMgr::GetInstance())});
    }
};

ENGINE_REGISTER_CLASS_WITH_METHODS(GameEntry, ENGINE_STATIC_METHOD(GameEntry, StartGame));
