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

/// The number of schemas that have a translation.
constexpr std::size_t kSchemaTranslationCount = 17;

/// Every translated schema, in a fixed order, closed by a row with a null translation.
extern const SchemaTranslation kSchemaTranslationTable[kSchemaTranslationCount + 1];

/// The translation of the first row whose name equals schemaName byte for byte over the whole
/// name (case-sensitive; a prefix does not match), or null when no row before the closing row
/// matches. schemaName must not be null.
TranslationFunction FindSchemaTranslation(const SchemaTranslation* table, const char* schemaName);

}  // namespace vlrnasset_converters::generic_translation
