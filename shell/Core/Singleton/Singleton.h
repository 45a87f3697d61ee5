// Plain singleton for the game logic: as SingletonBase<T>, but with public onCreate/OnDestory
// hooks and SingleObject as its base.
#pragma once

#include "Core/Singleton/SingletonBase.h"

template <class T>
class Singleton : public singleton_detail::PlainSingleton<SingleObject, T> {
public:
    void onCreate() override {}
    void OnDestory() override {}

protected:
    Singleton() = default;
};
