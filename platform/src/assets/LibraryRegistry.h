#pragma once

// The process-wide list of live asset libraries, in the order they were made, with their
// search folders: what the path resolver searches for relative URIs.

#include <string>
#include <vector>

namespace velorin::platform::assets {
class AssetLibrary;
}

namespace velorin::platform::assets::detail {

/// Adds a library (after those already listed) or updates its folders.
void RegisterLibraryFolders(const AssetLibrary* library, const std::vector<std::string>& folders);
void UnregisterLibrary(const AssetLibrary* library);
/// The search folders of every live library, libraries in the order they were made.
std::vector<std::string> CollectSearchFolders();

}  // namespace velorin::platform::assets::detail
