#pragma once

// The translations of the schema table: each makes a new "Generic" instance approximating the
// material (a new reference for the caller), or gives null when the library has no usable
// "Generic" definition. None of them changes the material.

#include "vlrnasset_converters/GenericMaterialTranslator.h"

namespace vlrnasset_converters::generic_translation {

using velorin::platform::assets::IAssetInstance;
using velorin::platform::assets::IAssetLibrary;

// A Generic material copied through its scene object; and a decal, which becomes a Generic
// instance with its definition's defaults.
IAssetInstance* TranslateGeneric(const IAssetInstance& material, const IAssetLibrary& library);
IAssetInstance* TranslateDecal(const IAssetInstance& material, const IAssetLibrary& library);

IAssetInstance* TranslateCeramic(const IAssetInstance& material, const IAssetLibrary& library);
IAssetInstance* TranslateConcrete(const IAssetInstance& material, const IAssetLibrary& library);
IAssetInstance* TranslateStone(const IAssetInstance& material, const IAssetLibrary& library);
IAssetInstance* TranslateMasonryCMU(const IAssetInstance& material, const IAssetLibrary& library);

IAssetInstance* TranslateMetal(const IAssetInstance& material, const IAssetLibrary& library);
IAssetInstance* TranslateMetallicPaint(const IAssetInstance& material,
                                       const IAssetLibrary& library);
IAssetInstance* TranslateMirror(const IAssetInstance& material, const IAssetLibrary& library);

IAssetInstance* TranslateGlazing(const IAssetInstance& material, const IAssetLibrary& library);
IAssetInstance* TranslateSolidGlass(const IAssetInstance& material, const IAssetLibrary& library);
IAssetInstance* TranslateWater(const IAssetInstance& material, const IAssetLibrary& library);

IAssetInstance* TranslateHardwood(const IAssetInstance& material, const IAssetLibrary& library);
IAssetInstance* TranslatePlasticVinyl(const IAssetInstance& material, const IAssetLibrary& library);
IAssetInstance* TranslateWallPaint(const IAssetInstance& material, const IAssetLibrary& library);
IAssetInstance* TranslateFabric(const IAssetInstance& material, const IAssetLibrary& library);

IAssetInstance* TranslateDecalAppearance(const IAssetInstance& material,
                                         const IAssetLibrary& library);

}  // namespace vlrnasset_converters::generic_translation
