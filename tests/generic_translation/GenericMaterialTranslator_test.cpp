#include "vlrnasset_converters/GenericMaterialTranslator.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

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

// The schema names of the default library's material definitions (asset type
// "materialappearance"), which are the materials a host asks to translate. Textures, lights,
// the environment and the rest are not materials; a schema that only others derive from
// ("MetallicPaintSchema") has no material of its own.
std::set<std::string> DefaultLibraryMaterialSchemas() {
    zorsdk_cm_infra::KZorSdkManager manager;
    AssetLibrary* library = AssetLibrary::LoadDefault(manager);
    EXPECT_NE(library, nullptr);
    std::set<std::string> schemas;
    if (!library) return schemas;
    for (int i = 0; i < library->GetDefinitionCount(); ++i) {
        const InstanceRef material(library->GetDefinition(i)->CreateInstance());
        const velorin::platform::assets::IAssetSchema* schema =
            material ? material->GetSchema() : nullptr;
        if (!schema) continue;
        UTF8String type;
        schema->GetAssetType(type);
        if (type.str() != "materialappearance") continue;
        UTF8String name;
        schema->GetName(name);
        schemas.insert(name.str());
    }
    return schemas;
}

class GenericMaterialTranslatorTest : public TranslationTest {};

TEST_F(GenericMaterialTranslatorTest, FindsATranslationForEveryMaterialSchemaOfTheDefaultLibrary) {
    const GenericMaterialTranslator translator(mManager, *mLibrary);
    const std::set<std::string> schemas = DefaultLibraryMaterialSchemas();
    EXPECT_FALSE(schemas.empty());
    for (const std::string& schema : schemas)
        EXPECT_NE(Access::Find(translator, schema.c_str()), nullptr) << schema;
}

TEST_F(GenericMaterialTranslatorTest,
       EveryTranslationIsFoundUnderAMaterialSchemaOfTheDefaultLibrary) {
    // A row named after no schema could never be reached; a second row of the same name is
    // hidden by the first.
    const GenericMaterialTranslator translator(mManager, *mLibrary);
    const std::set<std::string> schemas = DefaultLibraryMaterialSchemas();
    for (const SchemaTranslation& row : SchemaTableRows()) {
        SCOPED_TRACE(row.schemaName);
        EXPECT_EQ(schemas.count(row.schemaName), 1U);
        EXPECT_EQ(Access::Find(translator, row.schemaName), row.translate);
    }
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
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is tested
    const GenericMaterialTranslator copy(original);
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
    for (const SchemaTranslation& row : SchemaTableRows()) {
        SCOPED_TRACE(row.schemaName);
        FailingMaterial material;
        const TranslationFunction translate = Access::Find(translator, row.schemaName);
        ASSERT_NE(translate, nullptr);
        const InstanceRef generic(translate(material, *mLibrary));
        // A decal is not read, and a Generic material is read through its scene object, which
        // this one lacks: both give a fresh instance. Every other translation asks the asset
        // API, fails, and gives null.
        const std::string name = row.schemaName;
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
    EXPECT_EQ(Ledger(), before);
}

}  // namespace
}  // namespace generic_translation::testing
}  // namespace vlrnasset_converters
