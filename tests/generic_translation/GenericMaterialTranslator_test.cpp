#include "vlrnasset_converters/GenericMaterialTranslator.h"

#include <gtest/gtest.h>

#include "SchemaTranslationTable.h"
#include "TranslationTestSupport.h"
#include "Translations.h"

namespace vlrnasset_converters {

// Reaches the translator's private schema lookup.
struct GenericMaterialTranslatorTestAccess {
    static TranslationFunction Find(const GenericMaterialTranslator& translator,
                                    const char* schemaName) {
        return translator.GetGenericMaterialTranslationFunction(schemaName);
    }
};

namespace generic_translation::testing {
namespace {

using Access = GenericMaterialTranslatorTestAccess;

struct SchemaRow {
    const char* name;
    TranslationFunction translate;
};

// Every schema with the translation it must find, in table order.
// clang-format off
const SchemaRow kExpectedRows[] = {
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
};
// clang-format on

class GenericMaterialTranslatorTest : public TranslationTest {};

TEST_F(GenericMaterialTranslatorTest, FindsEveryTableRowByItsExactName) {
    const GenericMaterialTranslator translator(mManager, *mLibrary);
    ASSERT_EQ(std::size(kExpectedRows), kSchemaTranslationCount);
    for (std::size_t i = 0; i < kSchemaTranslationCount; ++i) {
        const SchemaRow& row = kExpectedRows[i];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(kSchemaTranslationTable[i].schemaName, row.name);
        EXPECT_EQ(kSchemaTranslationTable[i].translate, row.translate);
        EXPECT_EQ(Access::Find(translator, row.name), row.translate);
    }
    EXPECT_EQ(kSchemaTranslationTable[kSchemaTranslationCount].translate, nullptr);
}

TEST_F(GenericMaterialTranslatorTest, FindsNothingForNamesThatAreNotWholeExactRowNames) {
    const GenericMaterialTranslator translator(mManager, *mLibrary);
    const char* const misses[] = {
        "MetallicPaintSchema",  // the schema's name, not the material's
        "ceramic",
        "CERAMIC",
        "Ceramic ",
        " Ceramic",
        "Ceram",
        "CeramicX",
        "Generic2",
        "Decals",
        "DecalAppearanceX",
        "Metallic",
        "",
        "UnifiedBitmap",
        "Wood",
    };
    for (const char* name : misses) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Access::Find(translator, name), nullptr);
    }
}

TEST_F(GenericMaterialTranslatorTest, NamesThatExtendAnEarlierRowFindTheirOwnRow) {
    // "Decal" precedes "DecalAppearance" and "Metal" precedes "MetallicPaint": a prefix match
    // would give the earlier row.
    const GenericMaterialTranslator translator(mManager, *mLibrary);
    EXPECT_EQ(Access::Find(translator, "DecalAppearance"), &TranslateDecalAppearance);
    EXPECT_EQ(Access::Find(translator, "MetallicPaint"), &TranslateMetallicPaint);
    EXPECT_EQ(Access::Find(translator, "Decal"), &TranslateDecal);
    EXPECT_EQ(Access::Find(translator, "Metal"), &TranslateMetal);
}

TEST_F(GenericMaterialTranslatorTest, ACopyFindsTheSameTranslations) {
    const GenericMaterialTranslator original(mManager, *mLibrary);
    const GenericMaterialTranslator copy(
        original);  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(Access::Find(copy, "Stone"), &TranslateStone);
    EXPECT_EQ(Access::Find(copy, "stone"), nullptr);
}

TEST_F(GenericMaterialTranslatorTest, AFoundTranslationCalledWithTheLibraryGivesAGenericInstance) {
    const GenericMaterialTranslator translator(mManager, *mLibrary);
    const TranslationFunction translate = Access::Find(translator, "Ceramic");
    ASSERT_NE(translate, nullptr);
    const InstanceRef material =
        MakeMaterial("Ceramic", {{"ceramic_type", 1}, {"ceramic_application", 1}});
    const InstanceRef generic = Translate(translate, *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"), static_cast<double>(0.4f));
}

TEST_F(GenericMaterialTranslatorTest, TranslateMaterialHandsBackWhatTheAssetApiGivesUnchanged) {
    IAssetInstance* seen = nullptr;
    IAssetInstance* given = nullptr;
    mLibrary->SetTranslateToGenericHook([&](IAssetInstance& material) -> IAssetInstance* {
        seen = &material;
        given = Make("Generic").release();
        return given;
    });
    GenericMaterialTranslator translator(mManager, *mLibrary);
    const InstanceRef material = Make("Ceramic");
    const InstanceRef result(translator.TranslateMaterial(*material));
    EXPECT_EQ(seen, material.get());
    EXPECT_EQ(result.get(), given);
    mLibrary->SetTranslateToGenericHook(nullptr);
}

TEST_F(GenericMaterialTranslatorTest, TranslateMaterialGivesNullWhenTheAssetApiHasNoCounterpart) {
    GenericMaterialTranslator translator(mManager, *mLibrary);
    const InstanceRef material = Make("Ceramic");
    const AssetLedger before = Ledger();
    EXPECT_EQ(translator.TranslateMaterial(*material), nullptr);
    ExpectLedgerEqual(before, Ledger());
}

}  // namespace
}  // namespace generic_translation::testing
}  // namespace vlrnasset_converters
