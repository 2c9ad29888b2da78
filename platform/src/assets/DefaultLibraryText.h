#pragma once

#include <cstddef>

namespace velorin::platform::assets::detail {

/// The bytes of platform/data/default_library.json, compiled in by the build (EmbedFile.cmake).
extern const unsigned char kDefaultLibraryText[];
extern const std::size_t kDefaultLibraryTextSize;

}  // namespace velorin::platform::assets::detail
