#include <gtest/gtest.h>

#include "TranslationTestSupport.h"
#include "Translations.h"

namespace vlrnasset_converters::generic_translation::testing {
namespace {

constexpr Color kGenericDefaultDiffuse = {0.11, 0.22, 0.33, 0.44};

// Some of the fixture's Generic defaults, which an untouched Generic instance keeps.
const std::vector<Setting> kGenericDefaults = {
    {"generic_diffuse", kGenericDefaultDiffuse},
    {"generic_glossiness", 0.123},
    {"generic_reflectivity_at_0deg", 0.234},
    {"generic_reflection_glossy_samples", 7},
    {"generic_bump_amount", 0.456},
    {"generic_backface_cull", true},
    {"color_by_object", false},
};

// ---- Decal ----

class DecalTest : public TranslationTest {};

TEST_F(DecalTest, GivesAFreshGenericInstanceWhateverTheMaterial) {
    for (const char* definition : {"Decal", "Ceramic", "Empty"}) {
        SCOPED_TRACE(definition);
        const InstanceRef material = Make(definition);
        const InstanceRef generic = Translate(TranslationOf("Decal"), *material);
        ASSERT_NE(generic, nullptr);
        EXPECT_NE(generic.get(), material.get());
        for (const Setting& value : kGenericDefaults)
            ExpectValue(*generic, value.property, value.value);
    }
}

// ---- Generic ----

class GenericTest : public TranslationTest {};

TEST_F(GenericTest, CopiesTheValuesOfAGenericMaterial) {
    const std::vector<Setting> values = {
        {"generic_diffuse", Color{0.9, 0.8, 0.7, 0.6}},
        {"generic_glossiness", 0.91},
        {"generic_reflectivity_at_90deg", 0.25},
        {"generic_refraction_glossy_samples", 31},
        {"generic_backface_cull", false},
        {"color_by_object", true},
    };
    const InstanceRef material = MakeMaterial("Generic", values);
    const InstanceRef generic = Translate(TranslationOf("Generic"), *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_NE(generic.get(), material.get());
    for (const Setting& value : values) ExpectValue(*generic, value.property, value.value);
    // The material is unchanged, and so are the values it did not change.
    for (const Setting& value : values) ExpectValue(*material, value.property, value.value);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), 0.456);
}

TEST_F(GenericTest, AMaterialSharingNoPropertyNamesGivesTheNewInstanceUnchanged) {
    const InstanceRef material =
        MakeMaterial("Ceramic", {{"ceramic_type", 1}, {"ceramic_color_by_object", true}});
    const InstanceRef generic = Translate(TranslationOf("Generic"), *material);
    ASSERT_NE(generic, nullptr);
    for (const Setting& value : kGenericDefaults)
        ExpectValue(*generic, value.property, value.value);
}

TEST_F(GenericTest, SharesConnectedTexturesInsteadOfCopyingThem) {
    const InstanceRef material = Make("Generic");
    IAssetInstance* texture = ConnectBitmap(*material, "generic_bump_map", L"bump.png");
    const AssetLedger before = Ledger();
    InstanceRef generic(TranslateGeneric(*material, *mLibrary));
    ASSERT_NE(generic, nullptr);
    {
        const Connection bump = GetConnection(*generic, "generic_bump_map");
        EXPECT_EQ(bump.count, 1);
        EXPECT_EQ(bump.instance.get(), texture);
    }
    // One new instance; the shared texture holds one more reference, the result's.
    AssetLedger expected = before;
    expected.liveInstances += 1;
    expected.instanceReferences += 2;
    EXPECT_EQ(Ledger(), expected);
    generic.reset();
    EXPECT_EQ(Ledger(), before);
    EXPECT_EQ(GetConnection(*material, "generic_bump_map").instance.get(), texture);
}

TEST_F(GenericTest, ASameNamedTextureOfTheNewInstanceIsDisconnectedBeforeItIsReleased) {
    // Every Generic instance comes with a bitmap of its own on its diffuse; the material's
    // bitmap (of the same name) replaces the new instance's, which must then be gone entirely.
    ReloadLibrary([](nlohmann::json& library) {
        DefinitionProperty(library, "Generic", "generic_diffuse")["connected"] = {"UnifiedBitmap"};
    });
    const InstanceRef material = Make("Generic");
    const Connection own = GetConnection(*material, "generic_diffuse");
    ASSERT_NE(own.instance, nullptr);
    IAssetInstance* materialTexture = own.instance.get();

    const AssetLedger before = Ledger();
    InstanceRef generic(TranslateGeneric(*material, *mLibrary));
    ASSERT_NE(generic, nullptr);
    {
        const Connection diffuse = GetConnection(*generic, "generic_diffuse");
        EXPECT_EQ(diffuse.count, 1);
        EXPECT_EQ(diffuse.instance.get(), materialTexture);
    }
    // The new instance's own bitmap came and went: only the result is new, and the shared
    // bitmap holds the result's reference.
    AssetLedger expected = before;
    expected.liveInstances += 1;
    expected.instanceReferences += 2;
    EXPECT_EQ(Ledger(), expected);
    generic.reset();
    EXPECT_EQ(Ledger(), before);
}

TEST_F(GenericTest, NoConnectionOutlivesTheReferenceItGaveBack) {
    // Two textures of one name on one property: the second replaces the first on the new
    // instance. The first stays alive (the material holds it), so the new instance must let go
    // of its connection along with its reference.
    ReloadLibrary([](nlohmann::json& library) {
        library["definitions"].push_back({
            {"name", "LayeredGeneric"},
            {"schema", "GenericSchema"},
            {"properties",
             {{{"name", "generic_diffuse"},
               {"type", "color"},
               {"value", {0.5, 0.5, 0.5, 1.0}},
               {"connected", {"UnifiedBitmap", "UnifiedBitmap"}}}}},
        });
    });
    const InstanceRef material = Make("LayeredGeneric");
    ASSERT_EQ(GetConnection(*material, "generic_diffuse").count, 2);

    const AssetLedger before = Ledger();
    InstanceRef generic(TranslateGeneric(*material, *mLibrary));
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(GetConnection(*generic, "generic_diffuse").count, 1);
    AssetLedger expected = before;
    expected.liveInstances += 1;
    expected.instanceReferences += 2;
    EXPECT_EQ(Ledger(), expected);

    generic.reset();
    EXPECT_EQ(Ledger(), before);
    EXPECT_EQ(GetConnection(*material, "generic_diffuse").count, 2);
}

}  // namespace
}  // namespace vlrnasset_converters::generic_translation::testing
