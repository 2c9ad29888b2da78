#pragma once

#include <cstddef>

#include "vlrnasset_converters/GenericMaterialTranslator.h"

namespace vlrnasset_converters::generic_translation {

/// One row of a schema table: a schema name and its translation. A row whose translation is
/// null closes the table.
struct SchemaTranslation {
    const char* schemaName;
    TranslationFunction translate;
};

/// The translation run so that no exception leaves it: a failure inside the asset API or the
/// SDK gives null. The translations hold their references in owning handles, so nothing they
/// took stays taken. The table hands out only guarded translations, since its functions are
/// called by the host directly.
template <TranslationFunction Translate>
velorin::platform::assets::IAssetInstance* Guarded(
    const velorin::platform::assets::IAssetInstance& material,
    const velorin::platform::assets::IAssetLibrary& library) noexcept {
    try {
        return Translate(material, library);
    } catch (...) {
        return nullptr;
    }
}

/// The number of schemas that have a translation.
constexpr std::size_t kSchemaTranslationCount = 17;

/// Every translated schema with its guarded translation, in a fixed order, closed by a row with
/// a null translation.
extern const SchemaTranslation kSchemaTranslationTable[kSchemaTranslationCount + 1];

/// The translation of the first row whose name equals schemaName byte for byte over the whole
/// name (case-sensitive; a prefix does not match), or null when no row before the closing row
/// matches. schemaName must not be null.
TranslationFunction FindSchemaTranslation(const SchemaTranslation* table, const char* schemaName);

}  // namespace vlrnasset_converters::generic_translation
