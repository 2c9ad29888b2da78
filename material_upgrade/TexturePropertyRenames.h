#pragma once

#include <cstddef>

namespace vlrnasset_converters {

/// One row of the rename table: a legacy texture placement property and the name the same
/// setting has in the common "texture_" group of a Tessel 2 texture.
struct TexturePropertyRename {
    const char* legacyName;
    const char* newName;
};

/// The legacy texture property names (kind "_" suffix, for nine legacy texture kinds) and their
/// Tessel 2 names. A fixed table: rows ordered by legacy name, byte-wise.
class TexturePropertyRenames {
public:
    /// The Tessel 2 name of a legacy property, or null when the name is not a key. The match is
    /// exact and case-sensitive.
    static const char* Find(const char* legacyName);

    static std::size_t GetRowCount();
    /// Row index in legacy-name order; index must be below GetRowCount().
    static const TexturePropertyRename& GetRow(std::size_t index);
};

}  // namespace vlrnasset_converters
