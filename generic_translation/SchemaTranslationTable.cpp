#include "SchemaTranslationTable.h"

#include <cstring>

#include "Translations.h"

namespace vlrnasset_converters::generic_translation {

// clang-format off
const SchemaTranslation kSchemaTranslationTable[kSchemaTranslationCount + 1] = {
    {"Ceramic", &TranslateCeramic},
    {"Concrete", &TranslateConcrete},
    {"Generic", &TranslateGeneric},
    {"Glazing", &TranslateGlazing},
    {"Hardwood", &TranslateHardwood},
    {"MasonryCMU", &TranslateMasonryCMU},
    {"Metal", &TranslateMetal},
    {"MetallicPaint", &TranslateMetallicPaint},
    {"Mirror", &TranslateMirror},
    {"PlasticVinyl", &TranslatePlasticVinyl},
    {"SolidGlass", &TranslateSolidGlass},
    {"Stone", &TranslateStone},
    {"WallPaint", &TranslateWallPaint},
    {"Water", &TranslateWater},
    {"Decal", &TranslateDecal},
    {"DecalAppearance", &TranslateDecalAppearance},
    {"Fabric", &TranslateFabric},
    {nullptr, nullptr},
};
// clang-format on

TranslationFunction FindSchemaTranslation(const SchemaTranslation* table, const char* schemaName) {
    if (!table || !schemaName) return nullptr;
    for (const SchemaTranslation* row = table; row->translate; ++row) {
        if (std::strcmp(row->schemaName, schemaName) == 0) return row->translate;
    }
    return nullptr;
}

}  // namespace vlrnasset_converters::generic_translation
