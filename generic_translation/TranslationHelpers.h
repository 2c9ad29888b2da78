#pragma once

// The procedures every Generic translation is built from: making instances from definitions,
// reading the material's values, writing the Generic instance's values and carrying textures
// over.
//
// Numbers follow one convention: scalars read from a material are narrowed to single
// precision, and every scalar is widened to double again when it is written. Every value is
// read and written at element index 0.
//
// Reads never fail: a material that lacks the property, or holds a value of another kind,
// reads as 0, false, black or "no texture". Writes never fail loudly either: a Generic
// property that is missing or of another type than the value is left alone.

#include <cstddef>
#include <memory>

#include "vlrnassetapi/AssetInterfaces.h"

namespace vlrnasset_converters::generic_translation {

using velorin::platform::assets::IAssetInstance;
using velorin::platform::assets::IAssetLibrary;
using velorin::platform::assets::IProperty;
using velorin::platform::core::string::WideString;

/// The name to look a property up by, made once per thread for each name text: valid until the
/// next call on the same thread, so it is passed straight to the look-up.
const velorin::platform::core::string::UTF8String& PropertyName(const char* name);

/// Ends one reference on an asset instance.
struct InstanceReleaser {
    void operator()(IAssetInstance* instance) const;
};

/// One reference on an asset instance, released when the holder goes.
using InstanceRef = std::unique_ptr<IAssetInstance, InstanceReleaser>;

/// A colour as the asset API carries it.
struct Color {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;
};

/// What a texture property of the material holds: the connected instance (a reference of our
/// own, null when nothing is connected) and whether its connection is enabled.
struct TextureRead {
    InstanceRef texture;
    bool enabled = true;
};

/// The entry of a decision table for an enumerated choice, or null for a choice the table does
/// not list (negative ones included).
template <class T, std::size_t Size>
const T* FindEntry(const T (&table)[Size], int choice) {
    if (choice < 0 || static_cast<std::size_t>(choice) >= Size) return nullptr;
    return &table[choice];
}

/// The cell of a two-way decision table for a row and a column choice, or null when either
/// choice is not listed.
template <class T, std::size_t Rows, std::size_t Columns>
const T* FindCell(const T (&table)[Rows][Columns], int row, int column) {
    const auto* cells = FindEntry(table, row);
    return cells ? FindEntry(*cells, column) : nullptr;
}

/// A new instance of the first definition of that name, or null when the library has none or
/// cannot instantiate it. Every other reference taken on the way is given back.
InstanceRef CreateDefinitionInstance(const IAssetLibrary& library, const char* definitionName);

/// A new "UnifiedBitmap" instance showing the file at path, or null when the library has no
/// "UnifiedBitmap". The path is left unset when the bitmap has no "unifiedbitmap_Bitmap".
InstanceRef CreateBitmapFromFile(const IAssetLibrary& library, const WideString& path);

/// Resolves the material's URI property of that name to a file path through the asset
/// library manager's path resolver. False when the property is missing, not a URI, or the
/// URI does not resolve; path is meaningful only when true.
bool ResolveUriProperty(const IAssetInstance& material, const char* name, WideString& path);

/// Copies the material's "<prefix>_color_by_object" onto the Generic "color_by_object" when
/// that is boolean or integer; nothing happens when either property or value is missing.
void CopyColorByObject(const char* prefix, const IAssetInstance& material, IAssetInstance& generic);

/// The material's value of that name (0, false or black when it has none of that kind).
int ReadInteger(const IAssetInstance& material, const char* name);
bool ReadBoolean(const IAssetInstance& material, const char* name);
float ReadScalar(const IAssetInstance& material, const char* name);
Color ReadColor(const IAssetInstance& material, const char* name);

/// The texture connected to the material's property of that name and its enabled flag.
TextureRead ReadTexture(const IAssetInstance& material, const char* name);

/// True when the material has a property of that name and asset type code.
bool HasPropertyOfType(const IAssetInstance& material, const char* name, int type);

/// Writes the Generic instance's property of that name when it exists with the matching type
/// (scalar 7, integer 6, boolean 5, colour 8); otherwise nothing is written.
void WriteScalar(IAssetInstance& generic, const char* name, double value);
void WriteInteger(IAssetInstance& generic, const char* name, int value);
void WriteBoolean(IAssetInstance& generic, const char* name, bool value);
void WriteColor(IAssetInstance& generic, const char* name, const Color& color);

/// Connects a copy of the texture to the property with the given enabled flag. The Generic
/// instance never shares a texture with the material; the caller keeps its texture.
void ConnectTextureCopy(IProperty& property, const IAssetInstance& texture, bool enabled);

/// ConnectTextureCopy onto the Generic property of that name, when the texture is present and
/// the property exists.
void ConnectTextureCopyTo(IAssetInstance& generic, const char* name, const TextureRead& texture);

/// Carries the material's colour property over to "generic_diffuse": a connected texture
/// (enabled or not) as a copy with its flag and no colour, otherwise the colour itself when
/// the material's property is colour-typed.
void TransferDiffuse(const IAssetInstance& material, const char* colorName,
                     IAssetInstance& generic);

/// Writes the material's integer sample count source onto the Generic integer target.
void CopyGlossySamples(const IAssetInstance& material, const char* source, IAssetInstance& generic,
                       const char* target);

}  // namespace vlrnasset_converters::generic_translation
