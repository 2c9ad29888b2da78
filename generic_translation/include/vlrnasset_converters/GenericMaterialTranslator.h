#pragma once

#include "vlrnasset_converters/Export.h"
#include "vlrnassetapi/AssetInterfaces.h"

namespace zorsdk_cm_infra {
class KZorSdkManager;
}

namespace vlrnasset_converters {

/// Translates one material into a new instance of the "Generic" schema. The result is a new
/// reference that the caller ends with IAssetInstance::Release, or null when the library has
/// no usable "Generic" definition. The material is never changed.
using TranslationFunction = velorin::platform::assets::
    IAssetInstance* (*)(const velorin::platform::assets::IAssetInstance& material,
                        const velorin::platform::assets::IAssetLibrary& library);

/// Approximates specialised Tessel 2 materials (Ceramic, Concrete, Metal, ...) by instances of
/// the "Generic" schema. A translator only remembers the manager and the library it was made
/// for: it owns nothing, takes no asset references and may be copied freely.
class VLRN_CONVERTERS_API GenericMaterialTranslator {
public:
    /// A translator for materials of that manager, whose translation functions make their
    /// Generic instances from library; both must outlive it.
    GenericMaterialTranslator(zorsdk_cm_infra::KZorSdkManager& manager,
                              const velorin::platform::assets::IAssetLibrary& library) noexcept;
    /// A translator for the same manager and library.
    GenericMaterialTranslator(const GenericMaterialTranslator& other) noexcept;
    /// The references are fixed at construction, so a translator cannot be reassigned.
    GenericMaterialTranslator& operator=(const GenericMaterialTranslator&) = delete;
    /// Releases nothing.
    ~GenericMaterialTranslator() noexcept;

    /// The asset API's own Generic counterpart of the material
    /// (IAssetInstance::TranslateToGeneric): a new reference, or null, also when the asset API
    /// fails with an exception (none leaves this call).
    velorin::platform::assets::IAssetInstance* TranslateMaterial(
        velorin::platform::assets::IAssetInstance& material) noexcept;

private:
    friend struct GenericMaterialTranslatorTestAccess;
    // The host tool (zorconvert translate) looks translations up by schema name through this.
    friend struct GenericMaterialTranslatorHostAccess;

    /// The translation for a schema name (the material definition's name, such as "Ceramic"),
    /// matched exactly and case-sensitively over the whole name; null for any other name.
    /// schemaName must not be null. The translations it gives never throw: a failure inside
    /// the asset API or the SDK gives null, with every reference the translation took given
    /// back.
    TranslationFunction GetGenericMaterialTranslationFunction(
        const char* schemaName) const noexcept;

    // Kept for the host's sake; the translations receive the library as an argument.
    [[maybe_unused]] zorsdk_cm_infra::KZorSdkManager& mManager;
    [[maybe_unused]] const velorin::platform::assets::IAssetLibrary& mLibrary;
};

}  // namespace vlrnasset_converters
