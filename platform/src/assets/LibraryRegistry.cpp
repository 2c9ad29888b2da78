/*
 * Keeps one process-wide list that pairs the address of each asset library with a copy of its
 * search folders. Registering and unregistering edit the list and collecting flattens it, all
 * three under the same mutex, so calls from several threads do not interleave. The library
 * pointers serve as keys and are not dereferenced here.
 */
#include "LibraryRegistry.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace velorin::platform::assets::detail {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<const AssetLibrary*, std::vector<std::string>>> libraries;
};

// Never destroyed, so that a library destroyed during static destruction still finds it.
Registry& GetRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

void RegisterLibraryFolders(const AssetLibrary* library, const std::vector<std::string>& folders) {
    Registry& registry = GetRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    // An update replaces the folders in place, so the library keeps its position in the search
    // order.
    for (auto& entry : registry.libraries) {
        if (entry.first == library) {
            entry.second = folders;
            return;
        }
    }
    registry.libraries.emplace_back(library, folders);
}

void UnregisterLibrary(const AssetLibrary* library) {
    Registry& registry = GetRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    registry.libraries.erase(
        std::remove_if(registry.libraries.begin(), registry.libraries.end(),
                       [library](const auto& entry) { return entry.first == library; }),
        registry.libraries.end());
}

std::vector<std::string> CollectSearchFolders() {
    Registry& registry = GetRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    // The result is a copy the caller can walk without the lock; a folder listed by two libraries
    // appears twice.
    std::vector<std::string> folders;
    for (const auto& entry : registry.libraries)
        folders.insert(folders.end(), entry.second.begin(), entry.second.end());
    return folders;
}

}  // namespace velorin::platform::assets::detail
