/*
 * Translates a legacy texture property name into the name the same setting has in the common
 * texture group, using a constant table fixed at compile time. The compiler walks the rows once
 * through CompareText and IsStrictlyOrdered, and the build stops if they are out of order. Find
 * relies on that order for its binary search, while GetRowCount and GetRow expose the same rows by
 * index. Nothing here changes at run time, so calls may come in any order, and the returned
 * pointers and references stay valid for the whole program.
 */
#include "TexturePropertyRenames.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vlrnasset_converters {

namespace {

// Legacy textures name their placement properties kind "_" suffix; Tessel 2 textures keep them
// in one group named "texture_" suffix. The repeat counts of the checker, gradient and tile
// kinds became the U and V repeats, and the tile's UVW source the advanced one.
// Rows sorted by legacy name, byte-wise, so that a look-up is a binary search.
constexpr std::array<TexturePropertyRename, 104> kTexturePropertyRenames = {{
    {"checker_LinkTextureTransforms", "texture_LinkTextureTransforms"},
    {"checker_MapChannel", "texture_MapChannel"},
    {"checker_MapChannel_ID_Advanced", "texture_MapChannel_ID_Advanced"},
    {"checker_MapChannel_UVWSource_Advanced", "texture_MapChannel_UVWSource_Advanced"},
    {"checker_OffsetLock", "texture_OffsetLock"},
    {"checker_RealWorldOffsetX", "texture_RealWorldOffsetX"},
    {"checker_RealWorldOffsetY", "texture_RealWorldOffsetY"},
    {"checker_RealWorldScaleX", "texture_RealWorldScaleX"},
    {"checker_RealWorldScaleY", "texture_RealWorldScaleY"},
    {"checker_RepeatX", "texture_URepeat"},
    {"checker_RepeatY", "texture_VRepeat"},
    {"checker_ScaleLock", "texture_ScaleLock"},
    {"checker_UOffset", "texture_UOffset"},
    {"checker_UVScale", "texture_UVScale"},
    {"checker_VOffset", "texture_VOffset"},
    {"checker_WAngle", "texture_WAngle"},

    {"gradient_LinkTextureTransforms", "texture_LinkTextureTransforms"},
    {"gradient_MapChannel", "texture_MapChannel"},
    {"gradient_MapChannel_ID_Advanced", "texture_MapChannel_ID_Advanced"},
    {"gradient_MapChannel_UVWSource_Advanced", "texture_MapChannel_UVWSource_Advanced"},
    {"gradient_OffsetLock", "texture_OffsetLock"},
    {"gradient_RealWorldOffsetX", "texture_RealWorldOffsetX"},
    {"gradient_RealWorldOffsetY", "texture_RealWorldOffsetY"},
    {"gradient_RealWorldScaleX", "texture_RealWorldScaleX"},
    {"gradient_RealWorldScaleY", "texture_RealWorldScaleY"},
    {"gradient_RepeatX", "texture_URepeat"},
    {"gradient_RepeatY", "texture_VRepeat"},
    {"gradient_ScaleLock", "texture_ScaleLock"},
    {"gradient_UOffset", "texture_UOffset"},
    {"gradient_UVScale", "texture_UVScale"},
    {"gradient_VOffset", "texture_VOffset"},
    {"gradient_WAngle", "texture_WAngle"},

    {"marble_Angle", "texture_Angle"},
    {"marble_LinkTextureTransforms", "texture_LinkTextureTransforms"},
    {"marble_Offset", "texture_Offset"},
    {"marble_OffsetLock", "texture_OffsetLock"},
    {"marble_RealWorldOffsetX", "texture_RealWorldOffsetX"},
    {"marble_RealWorldOffsetY", "texture_RealWorldOffsetY"},
    {"marble_RealWorldOffsetZ", "texture_RealWorldOffsetZ"},
    {"marble_Tiling", "texture_Tiling"},

    {"noise_Angle", "texture_Angle"},
    {"noise_LinkTextureTransforms", "texture_LinkTextureTransforms"},
    {"noise_Offset", "texture_Offset"},
    {"noise_OffsetLock", "texture_OffsetLock"},
    {"noise_RealWorldOffsetX", "texture_RealWorldOffsetX"},
    {"noise_RealWorldOffsetY", "texture_RealWorldOffsetY"},
    {"noise_RealWorldOffsetZ", "texture_RealWorldOffsetZ"},
    {"noise_Tiling", "texture_Tiling"},

    {"speckle_Angle", "texture_Angle"},
    {"speckle_LinkTextureTransforms", "texture_LinkTextureTransforms"},
    {"speckle_Offset", "texture_Offset"},
    {"speckle_OffsetLock", "texture_OffsetLock"},
    {"speckle_RealWorldOffsetX", "texture_RealWorldOffsetX"},
    {"speckle_RealWorldOffsetY", "texture_RealWorldOffsetY"},
    {"speckle_RealWorldOffsetZ", "texture_RealWorldOffsetZ"},
    {"speckle_Tiling", "texture_Tiling"},

    {"tile_LinkTextureTransforms", "texture_LinkTextureTransforms"},
    {"tile_MapChannel", "texture_MapChannel"},
    {"tile_MapChannel_UVWSource", "texture_MapChannel_UVWSource_Advanced"},
    {"tile_OffsetLock", "texture_OffsetLock"},
    {"tile_RealWorldOffsetX", "texture_RealWorldOffsetX"},
    {"tile_RealWorldOffsetY", "texture_RealWorldOffsetY"},
    {"tile_RealWorldScaleX", "texture_RealWorldScaleX"},
    {"tile_RealWorldScaleY", "texture_RealWorldScaleY"},
    {"tile_RepeatX", "texture_URepeat"},
    {"tile_RepeatY", "texture_VRepeat"},
    {"tile_ScaleLock", "texture_ScaleLock"},
    {"tile_UOffset", "texture_UOffset"},
    {"tile_UVScale", "texture_UVScale"},
    {"tile_VOffset", "texture_VOffset"},
    {"tile_WAngle", "texture_WAngle"},

    {"unifiedbitmap_LinkTextureTransforms", "texture_LinkTextureTransforms"},
    {"unifiedbitmap_MapChannel", "texture_MapChannel"},
    {"unifiedbitmap_MapChannel_ID_Advanced", "texture_MapChannel_ID_Advanced"},
    {"unifiedbitmap_MapChannel_UVWSource_Advanced", "texture_MapChannel_UVWSource_Advanced"},
    {"unifiedbitmap_OffsetLock", "texture_OffsetLock"},
    {"unifiedbitmap_RealWorldOffsetX", "texture_RealWorldOffsetX"},
    {"unifiedbitmap_RealWorldOffsetY", "texture_RealWorldOffsetY"},
    {"unifiedbitmap_RealWorldScaleX", "texture_RealWorldScaleX"},
    {"unifiedbitmap_RealWorldScaleY", "texture_RealWorldScaleY"},
    {"unifiedbitmap_ScaleLock", "texture_ScaleLock"},
    {"unifiedbitmap_UOffset", "texture_UOffset"},
    {"unifiedbitmap_URepeat", "texture_URepeat"},
    {"unifiedbitmap_UScale", "texture_UScale"},
    {"unifiedbitmap_VOffset", "texture_VOffset"},
    {"unifiedbitmap_VRepeat", "texture_VRepeat"},
    {"unifiedbitmap_VScale", "texture_VScale"},
    {"unifiedbitmap_WAngle", "texture_WAngle"},

    {"wave_Angle", "texture_Angle"},
    {"wave_LinkTextureTransforms", "texture_LinkTextureTransforms"},
    {"wave_Offset", "texture_Offset"},
    {"wave_OffsetLock", "texture_OffsetLock"},
    {"wave_RealWorldOffsetX", "texture_RealWorldOffsetX"},
    {"wave_RealWorldOffsetY", "texture_RealWorldOffsetY"},
    {"wave_RealWorldOffsetZ", "texture_RealWorldOffsetZ"},
    {"wave_Tiling", "texture_Tiling"},

    {"wood_Angle", "texture_Angle"},
    {"wood_LinkTextureTransforms", "texture_LinkTextureTransforms"},
    {"wood_Offset", "texture_Offset"},
    {"wood_OffsetLock", "texture_OffsetLock"},
    {"wood_RealWorldOffsetX", "texture_RealWorldOffsetX"},
    {"wood_RealWorldOffsetY", "texture_RealWorldOffsetY"},
    {"wood_RealWorldOffsetZ", "texture_RealWorldOffsetZ"},
    {"wood_Tiling", "texture_Tiling"},
}};

// Gives the sign strcmp would give, but can run during compilation, which std::strcmp is not
// guaranteed to do. Both arguments must be non-null and null-terminated. For "marble_Offset"
// against "marble_OffsetLock" the loop stops at the terminator against 'L', and 0 - 76 is
// negative, so the shorter name sorts first.
constexpr int CompareText(const char* a, const char* b) {
    // Testing only a for the terminator is enough: if b ends first, its zero differs from the
    // current character of a and the loop stops there.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    // Plain char may be signed, so the casts keep bytes of 128 and above after ASCII, as strcmp
    // orders them. Find searches with strcmp, so the two orders must agree.
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

// Compares each row with the one before it; strict order between neighbours implies it for the
// whole table.
constexpr bool IsStrictlyOrdered() {
    // Starts at 1 so that i - 1 is a valid row.
    for (std::size_t i = 1; i < kTexturePropertyRenames.size(); ++i) {
        // Equality fails too, so a repeated legacy name is rejected. With "tile_RepeatY" placed
        // before "tile_RepeatX" the result would be 89 - 88 = 1, and the check would fail.
        if (CompareText(kTexturePropertyRenames[i - 1].legacyName,
                        kTexturePropertyRenames[i].legacyName) >= 0) {
            return false;
        }
    }
    return true;
}

// When adding or removing a row, change the array size as well. Too many rows do not compile, and
// too few leave null names at the end, which CompareText cannot read in a constant expression, so
// that fails here.
static_assert(IsStrictlyOrdered(), "rename rows must be sorted by legacy name, without duplicates");

}  // namespace

// FindTargets calls this only after the new object has no property under the name itself, so a
// direct match wins over a rename. The result points to a string literal and must not be freed.
const char* TexturePropertyRenames::Find(const char* legacyName) {
    if (!legacyName) return nullptr;
    // Finds the first row whose legacy name is not less than the one sought, in about seven
    // comparisons for 104 rows.
    const auto* row =
        std::lower_bound(kTexturePropertyRenames.begin(), kTexturePropertyRenames.end(), legacyName,
                         [](const TexturePropertyRename& r, const char* name) {
                             return std::strcmp(r.legacyName, name) < 0;
                         });
    // lower_bound gives an insertion point, not a match. "tile_Repeat" lands on "tile_RepeatX" and
    // is turned down by the strcmp, while "wood_Zoom" sorts after the last row and gives end(),
    // which must be tested first because it cannot be dereferenced.
    if (row == kTexturePropertyRenames.end() || std::strcmp(row->legacyName, legacyName) != 0) {
        return nullptr;
    }
    return row->newName;
}

std::size_t TexturePropertyRenames::GetRowCount() {
    return kTexturePropertyRenames.size();
}

// The index is not checked here; valid values run from 0 to GetRowCount() - 1, which is 103 for
// the present table.
const TexturePropertyRename& TexturePropertyRenames::GetRow(std::size_t index) {
    return kTexturePropertyRenames[index];
}

}  // namespace vlrnasset_converters
