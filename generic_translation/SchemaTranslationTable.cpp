/*
 * Binds schema names to translations and looks them up by a linear scan. Each function in the
 * table is a Guarded instantiation, so the pointer a lookup returns can be called without an
 * exception escaping. A new schema needs a row before the closing one and a higher
 * kSchemaTranslationCount, which fixes the array's size.
 */
#include "SchemaTranslationTable.h"

#include <cstring>

#include "Translations.h"

namespace vlrnasset_converters::generic_translation {

// clang-format off
const SchemaTranslation kSchemaTranslationTable[kSchemaTranslationCount + 1] = {
    {"Ceramic", &Guarded<&TranslateCeramic>},
    {"Concrete", &Guarded<&TranslateConcrete>},
    {"Generic", &Guarded<&TranslateGeneric>},
    {"Glazing", &Guarded<&TranslateGlazing>},
    {"Hardwood", &Guarded<&TranslateHardwood>},
    {"MasonryCMU", &Guarded<&TranslateMasonryCMU>},
    {"Metal", &Guarded<&TranslateMetal>},
    {"MetallicPaint", &Guarded<&TranslateMetallicPaint>},
    {"Mirror", &Guarded<&TranslateMirror>},
    {"PlasticVinyl", &Guarded<&TranslatePlasticVinyl>},
    {"SolidGlass", &Guarded<&TranslateSolidGlass>},
    {"Stone", &Guarded<&TranslateStone>},
    {"WallPaint", &Guarded<&TranslateWallPaint>},
    {"Water", &Guarded<&TranslateWater>},
    {"Decal", &Guarded<&TranslateDecal>},
    {"DecalAppearance", &Guarded<&TranslateDecalAppearance>},
    {"Fabric", &Guarded<&TranslateFabric>},
    {nullptr, nullptr},
};
// clang-format on

TranslationFunction FindSchemaTranslation(const SchemaTranslation* table, const char* schemaName) {
    if (!table || !schemaName) return nullptr;
    // The null translation ends the scan, not the name, so rows placed after it are never reached.
    for (const SchemaTranslation* row = table; row->translate; ++row) {
        // "Metal" does not stop at "MetallicPaint", since strcmp also compares the terminator.
        if (std::strcmp(row->schemaName, schemaName) == 0) return row->translate;
    }
    return nullptr;
}

}  // namespace vlrnasset_converters::generic_translation
