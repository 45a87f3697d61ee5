#include "Core/Singleton/SingletonManager.h"

int SingletonManager::DestroyAllInstances() {
    const int count = static_cast<int>(sInstanceDict.size());
    if (count == 0) return 0;
    for (auto& [key, entry] : sInstanceDict)
        if (entry.component) engine::Destroy(entry.component);
    sInstanceDict.clear();
    return count;
}
