#pragma once

#include <string>

#include "vlrnassetapi/AssetInterfaces.h"

namespace velorin::platform::assets::detail {

/// Resolves URIs to file paths: an absolute path (or a file:// URI of one) whose file exists
/// gives that path; a relative one gives the first search folder of the live libraries, in the
/// order the libraries were made, that holds the file. Dot segments are removed lexically, as in
/// a URI. Other schemes, empty URIs, folders and files that exist nowhere give false. Only the
/// file system's metadata is consulted; nothing is opened.
class AssetPathResolver final : public IAssetPathResolver {
public:
    AssetPathResolver() = default;
    bool ResolvePath(const WideString& uri, WideString& path) const override;
};

/// The local path a URI names: a file URI as core::text::DecodeFileUri reads it, text without a
/// scheme as it stands. False for another scheme, an empty URI or a file URI naming no path.
bool UriToLocalPath(const std::string& uri, std::string& path);

}  // namespace velorin::platform::assets::detail
