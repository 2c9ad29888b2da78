/*
 * Offers two routes to a Generic material: the material translates itself, or the caller gets a
 * function looked up by schema name in a fixed table and runs it.
 */
#include "vlrnasset_converters/GenericMaterialTranslator.h"

#include "SchemaTranslationTable.h"

namespace vlrnasset_converters {

using velorin::platform::assets::IAssetInstance;
using velorin::platform::assets::IAssetLibrary;

// Neither argument is stored, so this constructor ties the translator to the lifetime of neither.
GenericMaterialTranslator::GenericMaterialTranslator(zorsdk_cm_infra::KZorSdkManager&,
                                                     const IAssetLibrary&) noexcept {}

GenericMaterialTranslator::GenericMaterialTranslator(const GenericMaterialTranslator&) noexcept =
    default;

GenericMaterialTranslator::~GenericMaterialTranslator() noexcept = default;

// The try block wraps the whole body because an exception leaving a noexcept function would end
// the process; a throw becomes a null result instead.
IAssetInstance* GenericMaterialTranslator::TranslateMaterial(IAssetInstance& material) noexcept
    try {
    return material.TranslateToGeneric();
} catch (...) {
    return nullptr;
}

TranslationFunction GenericMaterialTranslator::GetGenericMaterialTranslationFunction(
    const char* schemaName) const noexcept {
    // The table's translations are guarded themselves (see SchemaTranslationTable.h).
    return generic_translation::FindSchemaTranslation(generic_translation::kSchemaTranslationTable,
                                                      schemaName);
}

}  // namespace vlrnasset_converters
