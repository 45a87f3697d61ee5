#include "Core/Singleton/SingletonManager.h"

int SingletonManager::DestroyAllInstances() {
    const int count = static_cast<int>(sInstanceDict.size());
    if (count == 0) return 0;
    // Out of the registry before anything is destroyed: a destructor may use the registry again,
    // and what it registers stays.
    std::map<std::string, Entry> entries;
    entries.swap(sInstanceDict);
    for (auto& [key, entry] : entries)
        if (entry.component) engine::Destroy(entry.component);
    entries.clear();
    return count;
}
