#include "vlrnasset_converters/GenericMaterialTranslator.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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
    EXPECT_EQ(Access::Find(translator, "DecalAppearance"), &Guarded<&TranslateDecalAppearance>);
    EXPECT_EQ(Access::Find(translator, "MetallicPaint"), &Guarded<&TranslateMetallicPaint>);
    EXPECT_EQ(Access::Find(translator, "Decal"), &Guarded<&TranslateDecal>);
    EXPECT_EQ(Access::Find(translator, "Metal"), &Guarded<&TranslateMetal>);
}

TEST_F(GenericMaterialTranslatorTest, ACopyFindsTheSameTranslations) {
    const GenericMaterialTranslator original(mManager, *mLibrary);
    const GenericMaterialTranslator copy(
        original);  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(Access::Find(copy, "Stone"), &Guarded<&TranslateStone>);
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

// A material whose asset API fails on every question, as a broken asset library might.
class FailingMaterial : public IAssetInstance {
public:
    velorin::platform::assets::IPropertyIterator* CreatePropertyIterator(int) override { Fail(); }
    void ReleasePropertyIterator(velorin::platform::assets::IPropertyIterator*) override {}
    velorin::platform::assets::IProperty* GetMutableProperty(const UTF8String&) override { Fail(); }
    const velorin::platform::assets::IProperty* GetProperty(const UTF8String&) const override {
        Fail();
    }
    void Release() override {}
    velorin::platform::assets::IAssetDefinition* GetDefinition() const override { Fail(); }
    void AddRef() override {}
    IAssetInstance* Clone() const override { Fail(); }
    IAssetInstance* TranslateToGeneric() override { Fail(); }
    const velorin::platform::assets::IAssetSchema* GetSchema() const override { Fail(); }

    mutable int failures = 0;

private:
    [[noreturn]] void Fail() const {
        ++failures;
        throw std::runtime_error("the asset API failed");
    }
};

TEST_F(GenericMaterialTranslatorTest, EveryTranslationGivesNullForAFailingAssetApi) {
    // The host calls the translations directly; none lets the failure out, and the Generic
    // instance each made before reading the material is given back (the fixture's ledger).
    const GenericMaterialTranslator translator(mManager, *mLibrary);
    for (const SchemaRow& row : kExpectedRows) {
        SCOPED_TRACE(row.name);
        FailingMaterial material;
        const TranslationFunction translate = Access::Find(translator, row.name);
        ASSERT_NE(translate, nullptr);
        const InstanceRef generic(translate(material, *mLibrary));
        // A decal is not read, and a Generic material is read through its scene object, which
        // this one lacks: both give a fresh instance. Every other translation asks the asset
        // API, fails, and gives null.
        const std::string name = row.name;
        if (name == "Decal" || name == "Generic") {
            EXPECT_NE(generic, nullptr);
        } else {
            EXPECT_EQ(generic, nullptr);
            EXPECT_GT(material.failures, 0);
        }
    }
}

TEST_F(GenericMaterialTranslatorTest, TranslateMaterialGivesNullWhenTheAssetApiFails) {
    mLibrary->SetTranslateToGenericHook([](IAssetInstance&) -> IAssetInstance* {
        throw std::runtime_error("the asset API failed");
    });
    GenericMaterialTranslator translator(mManager, *mLibrary);
    const InstanceRef material = Make("Ceramic");
    EXPECT_EQ(translator.TranslateMaterial(*material), nullptr);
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
