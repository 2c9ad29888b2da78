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
/// the "Generic" schema. A translator is made for a manager and a library but keeps neither:
/// the translations receive the library as an argument. It owns nothing, takes no asset
/// references and may be copied freely.
class VLRN_CONVERTERS_API GenericMaterialTranslator {
public:
    /// A translator for materials of that manager, whose translation functions make their
    /// Generic instances from library; both must outlive it.
    GenericMaterialTranslator(zorsdk_cm_infra::KZorSdkManager& manager,
                              const velorin::platform::assets::IAssetLibrary& library) noexcept;
    /// A translator for the same manager and library.
    GenericMaterialTranslator(const GenericMaterialTranslator& other) noexcept;
    /// A host keeps the translator it made for a library; it is not reassigned to another.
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
    // This project's hosts (the tool, the fuzz targets) look translations up by schema name
    // through this, declared in the internal header vlrnasset_converters/TranslationLookup.h.
    friend struct GenericMaterialTranslatorHostAccess;

    /// The translation for the name of a material's schema (IAssetSchema::GetName, such as
    /// "Ceramic"; it need not be the name of the definition the material was made from),
    /// matched exactly and case-sensitively over the whole name; null for any other name.
    /// schemaName must not be null. The translations it gives never throw: a failure inside
    /// the asset API or the SDK gives null, with every reference the translation took given
    /// back.
    TranslationFunction GetGenericMaterialTranslationFunction(
        const char* schemaName) const noexcept;
};

}  // namespace vlrnasset_converters
