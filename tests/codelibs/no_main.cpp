// A game-logic library whose GameEntry has no public StartGame: only a non-public one.
#include "engine/runtime/CodeLoader.h"

class GameEntry {
public:
    static void Begin() {}
};

namespace {
engine::StaticMethodInfo NonPublicStartGame() {
    auto method = engine::PublicStaticMethod<&GameEntry::Begin>("StartGame");
    method.access = engine::MemberAccess::NonPublic;
    return method;
}
}  // namespace

ENGINE_REGISTER_CLASS_WITH_METHODS(GameEntry, ENGINE_STATIC_METHOD(GameEntry, Begin), NonPublicStartGame());
