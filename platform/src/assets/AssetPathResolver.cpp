#include "AssetPathResolver.h"

#include <filesystem>
#include <system_error>

#include "LibraryRegistry.h"
#include "TextCoding.h"

namespace velorin::platform::assets::detail {

namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

bool UriToLocalPath(const std::string& uri, std::string& path) {
    if (uri.empty()) return false;
    if (core::text::DecodeFileUri(uri, path)) return !path.empty();
    // Any other scheme names something that is not a local file.
    const std::size_t scheme = uri.find("://");
    if (scheme != std::string::npos && uri.find('/') > scheme) return false;
    path = uri;
    return true;
}

bool AssetPathResolver::ResolvePath(const WideString& uri, WideString& path) const {
    std::string local;
    if (!UriToLocalPath(uri.toUTF8().str(), local)) return false;
    // Dot segments are removed as in a URI, before the file system is asked.
    const fs::path given = fs::path(local).lexically_normal();
    if (given.is_absolute()) {
        if (!IsFile(given)) return false;
        path = WideString::FromUTF8(given.string().c_str());
        return true;
    }
    for (const std::string& folder : CollectSearchFolders()) {
        const fs::path candidate = (fs::path(folder) / given).lexically_normal();
        if (IsFile(candidate)) {
            path = WideString::FromUTF8(candidate.string().c_str());
            return true;
        }
    }
    return false;
}

}  // namespace velorin::platform::assets::detail
