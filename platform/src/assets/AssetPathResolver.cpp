#include "AssetPathResolver.h"

#include <filesystem>
#include <system_error>

#include "LibraryRegistry.h"

namespace velorin::platform::assets::detail {

namespace fs = std::filesystem;

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string DecodeEscapes(const std::string& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

bool UriToLocalPath(const std::string& uri, std::string& path) {
    static const std::string kFileScheme = "file://";
    if (uri.empty()) return false;
    if (uri.compare(0, kFileScheme.size(), kFileScheme) == 0) {
        std::string rest = uri.substr(kFileScheme.size());
        static const std::string kLocalHost = "localhost/";
        if (rest.compare(0, kLocalHost.size(), kLocalHost) == 0)
            rest.erase(0, kLocalHost.size() - 1);
        path = DecodeEscapes(rest);
        return !path.empty();
    }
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
