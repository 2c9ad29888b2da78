/*
 * Checks the building blocks of the translations one at a time: making instances, resolving file
 * paths, and reading, writing and transferring single values and textures. Each test starts with a
 * library loaded from the fixture, edits its JSON through ReloadLibrary() where the fixture does
 * not offer the case, and only then makes its instances. A missing or mistyped property is
 * expected to read as a zero value and to ignore a write, not to raise an error. Several tests
 * compare ledgers around the call to show which references it keeps.
 */
#include "TranslationHelpers.h"

#include <gtest/gtest.h>

#include "TranslationTestSupport.h"

namespace vlrnasset_converters::generic_translation::testing {
namespace {

using vlrnasset_converters::generic_translation::testing::operator<<;

// Has to equal the fixture's default for generic_diffuse. The transfer tests take this colour as
// the sign that nothing was written, which works because it differs from kCeramicColor.
constexpr Color kGenericDefaultDiffuse = {0.11, 0.22, 0.33, 0.44};
// Has to equal the fixture's default for ceramic_color, since the tests compare against it without
// setting the property first.
constexpr Color kCeramicColor = {0.5, 0.4, 0.3, 1.0};

class TranslationHelpersTest : public TranslationTest {};

// ---- Making instances ----

TEST_F(TranslationHelpersTest, CreateDefinitionInstanceUsesTheFirstDefinitionOfThatName) {
    // Appends a second Generic whose property at index 1 is 0.9, where the first has a glossiness
    // of 0.123. The index relies on the order of the fixture's properties: it must be the
    // glossiness, or the check below could not tell the two definitions apart.
    ReloadLibrary([](nlohmann::json& library) {
        nlohmann::json second = library["definitions"][0];
        ASSERT_EQ(second["name"], "Generic");
        second["properties"][1]["value"] = 0.9;
        library["definitions"].push_back(second);
    });
    const AssetLedger before = Ledger();
    const InstanceRef generic = CreateDefinitionInstance(*mLibrary, "Generic");
    ASSERT_NE(generic, nullptr);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"), 0.123);
    // One new instance with one reference is all that may remain; whatever the search by name took
    // on the way has to be given back.
    ExpectOnlyNewInstances(before, Ledger(), 1);
}

TEST_F(TranslationHelpersTest,
       CreateDefinitionInstanceGivesNullForAnUnknownNameAndGivesTheCollectionBack) {
    const AssetLedger before = Ledger();
    EXPECT_EQ(CreateDefinitionInstance(*mLibrary, "NoSuchDefinition"), nullptr);
    // The lookup distinguishes case, so "generic" does not find "Generic".
    EXPECT_EQ(CreateDefinitionInstance(*mLibrary, "generic"), nullptr);
    EXPECT_EQ(Ledger(), before);
}

TEST_F(TranslationHelpersTest, CreateBitmapFromFileShowsThePath) {
    const InstanceRef bitmap = CreateBitmapFromFile(*mLibrary, WideString(L"/textures/broom.png"));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(GetDefinitionName(*bitmap), "UnifiedBitmap");
    EXPECT_EQ(GetUri(*bitmap, "unifiedbitmap_Bitmap"), L"/textures/broom.png");
}

TEST_F(TranslationHelpersTest, CreateBitmapFromFileGivesNullWithoutAUnifiedBitmapDefinition) {
    ReloadLibrary([](nlohmann::json& library) { RemoveDefinition(library, "UnifiedBitmap"); });
    // Taken after the reload, because the ledger belongs to the library that is loaded now.
    const AssetLedger before = Ledger();
    EXPECT_EQ(CreateBitmapFromFile(*mLibrary, WideString(L"/textures/broom.png")), nullptr);
    EXPECT_EQ(Ledger(), before);
}

// Unlike a missing definition, a missing file property does not make the call fail: the bitmap is
// returned without a path.
TEST_F(TranslationHelpersTest, CreateBitmapFromFileGivesAnEmptyBitmapWhenItHasNoFileProperty) {
    ReloadLibrary([](nlohmann::json& library) {
        RemoveProperty(library, "UnifiedBitmap", "unifiedbitmap_Bitmap");
    });
    const InstanceRef bitmap = CreateBitmapFromFile(*mLibrary, WideString(L"/textures/broom.png"));
    ASSERT_NE(bitmap, nullptr);
    // Asks the instance directly, because GetUri() would record a failure for a property that is
    // not there.
    EXPECT_EQ(bitmap->GetProperty(UTF8String("unifiedbitmap_Bitmap")), nullptr);
}

// ---- Resolving URIs ----

TEST_F(TranslationHelpersTest, ResolveUriPropertyFindsTheFileThroughTheLibrarySearchFolders) {
    // The fixture library is loaded with TestDataFolder() as its folder argument, and the URI
    // comes from the Concrete definition's own default, so the resolved path starts with that
    // folder.
    const InstanceRef concrete = Make("Concrete");
    WideString path;
    ASSERT_TRUE(ResolveUriProperty(*concrete, "broom_straight", path));
    EXPECT_EQ(path.toUTF8().str(), TestDataFolder() + "/textures/broom_straight.png");
}

TEST_F(TranslationHelpersTest, ResolveUriPropertyIsFalseForMissingNonUriAndUnresolvableProperties) {
    const InstanceRef concrete = Make("Concrete");
    // Gives a property of the right type a file that cannot be found, so the last check below
    // fails at the resolving step and not at the lookup of the property or its type.
    SetUri(*concrete, "broom_curved", L"no_such_file.png");
    WideString path;
    EXPECT_FALSE(ResolveUriProperty(*concrete, "broom_missing", path));
    EXPECT_FALSE(ResolveUriProperty(*concrete, "concrete_finish", path));
    EXPECT_FALSE(ResolveUriProperty(*concrete, "broom_curved", path));
}

// ---- Colour by object ----

struct ColorByObjectCase {
    const char* name;
    const char* targetType;  // the type of the Generic "color_by_object"
    // Chosen to differ from the expected value in the rows that should write, so a skipped write
    // shows: BooleanTrue starts at false, and IntegerTrue starts at 5 and has to become 1.
    nlohmann::json targetDefault;
    bool source;
    // The type held here also picks the getter in ExpectValue(), so an integer target needs 1 or 0
    // and a boolean target needs true or false.
    Value expected;
};

// clang-format off
const ColorByObjectCase kColorByObjectCases[] = {
    {"BooleanTrue", "boolean", false, true, true},
    {"BooleanFalse", "boolean", true, false, false},
    {"IntegerTrue", "integer", 5, true, 1},
    {"IntegerFalse", "integer", 5, false, 0},
    {"ScalarIsLeftAlone", "scalar", 0.5, true, 0.5},
    {"ColorIsLeftAlone", "color", nlohmann::json::array({0.1, 0.2, 0.3, 0.4}), true,
     Color{0.1, 0.2, 0.3, 0.4}},
};
// clang-format on

class CopyColorByObjectTest : public TranslationTest,
                              public ::testing::WithParamInterface<ColorByObjectCase> {};

// The target's type is changed in the definition before any instance exists, because the instances
// take their properties from the loaded definitions. The prefix "ceramic" then leads the copy to
// ceramic_color_by_object.
TEST_P(CopyColorByObjectTest, WritesTheSourceTruthIntoABooleanOrIntegerTarget) {
    const ColorByObjectCase& row = GetParam();
    ReloadLibrary([&row](nlohmann::json& library) {
        nlohmann::json& target = DefinitionProperty(library, "Generic", "color_by_object");
        target["type"] = row.targetType;
        target["value"] = row.targetDefault;
    });
    const InstanceRef material = MakeMaterial("Ceramic", {{"ceramic_color_by_object", row.source}});
    const InstanceRef generic = Make("Generic");
    CopyColorByObject("ceramic", *material, *generic);
    ExpectValue(*generic, "color_by_object", row.expected);
}

INSTANTIATE_TEST_SUITE_P(Targets, CopyColorByObjectTest, ::testing::ValuesIn(kColorByObjectCases),
                         CaseName());

TEST_F(TranslationHelpersTest, CopyColorByObjectLeavesTheTargetAloneWithoutASource) {
    // The target starts at true, so a false written for the absent source would be noticed.
    ReloadLibrary([](nlohmann::json& library) {
        DefinitionProperty(library, "Generic", "color_by_object")["value"] = true;
    });
    const InstanceRef stone = Make("Stone");  // Stone has no stone_color_by_object
    const InstanceRef generic = Make("Generic");
    CopyColorByObject("stone", *stone, *generic);
    EXPECT_TRUE(GetBoolean(*generic, "color_by_object"));
}

// A source of the wrong type is not treated like a missing one: the target is still written, and
// it receives false. The integer 1 would come out as true if the value were converted.
TEST_F(TranslationHelpersTest, CopyColorByObjectReadsASourceOfAnotherKindAsFalse) {
    ReloadLibrary([](nlohmann::json& library) {
        DefinitionProperty(library, "Generic", "color_by_object")["value"] = true;
        nlohmann::json& source = DefinitionProperty(library, "Ceramic", "ceramic_color_by_object");
        source["type"] = "integer";
        source["value"] = 1;
    });
    const InstanceRef material = Make("Ceramic");
    const InstanceRef generic = Make("Generic");
    CopyColorByObject("ceramic", *material, *generic);
    EXPECT_FALSE(GetBoolean(*generic, "color_by_object"));
}

// ---- Reading ----

TEST_F(TranslationHelpersTest, ReadsTheMaterialsValues) {
    const InstanceRef material = MakeMaterial(
        "Ceramic",
        {{"ceramic_type", 3}, {"ceramic_bump_amount", 0.1}, {"ceramic_color_by_object", true}});
    EXPECT_EQ(ReadInteger(*material, "ceramic_type"), 3);
    // This value is the fixture's default, not one of the settings above, so it covers a property
    // that the test did not set.
    EXPECT_EQ(ReadInteger(*material, "reflection_glossy_samples"), 8);
    // Compared as float, because 0.1 as a double and 0.1f are not the same number.
    EXPECT_FLOAT_EQ(ReadScalar(*material, "ceramic_bump_amount"), 0.1f);
    EXPECT_TRUE(ReadBoolean(*material, "ceramic_color_by_object"));
    const Color color = ReadColor(*material, "ceramic_color");
    EXPECT_DOUBLE_EQ(color.red, kCeramicColor.red);
    EXPECT_DOUBLE_EQ(color.green, kCeramicColor.green);
    EXPECT_DOUBLE_EQ(color.blue, kCeramicColor.blue);
    EXPECT_DOUBLE_EQ(color.alpha, kCeramicColor.alpha);
}

// The readers do not convert between types. ceramic_type holds the integer 1, yet it reads as the
// scalar 0.0 and as false, and a colour read from it is black with alpha 0 as well, not opaque
// black.
TEST_F(TranslationHelpersTest, ReadsMissingAndMistypedPropertiesAsZeroFalseBlackAndNoTexture) {
    const InstanceRef material =
        MakeMaterial("Ceramic", {{"ceramic_type", 1}, {"ceramic_bump_amount", 0.5}});
    for (const char* name : {"no_such_property", "ceramic_color"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadInteger(*material, name), 0);
        EXPECT_FLOAT_EQ(ReadScalar(*material, name), 0.0f);
        EXPECT_FALSE(ReadBoolean(*material, name));
    }
    // These properties hold nonzero values, so a zero comes from the type mismatch and not from
    // the stored value.
    EXPECT_EQ(ReadInteger(*material, "ceramic_bump_amount"), 0);
    EXPECT_FLOAT_EQ(ReadScalar(*material, "ceramic_type"), 0.0f);
    EXPECT_FALSE(ReadBoolean(*material, "ceramic_type"));
    for (const char* name : {"no_such_property", "ceramic_type", "ceramic_bump_map"}) {
        SCOPED_TRACE(name);
        const Color color = ReadColor(*material, name);
        EXPECT_DOUBLE_EQ(color.red, 0.0);
        EXPECT_DOUBLE_EQ(color.green, 0.0);
        EXPECT_DOUBLE_EQ(color.blue, 0.0);
        EXPECT_DOUBLE_EQ(color.alpha, 0.0);
    }
    const TextureRead texture = ReadTexture(*material, "no_such_property");
    EXPECT_EQ(texture.texture, nullptr);
}

// One texture is connected enabled and the other disabled. Both have to be returned, since a
// disabled connection still has a texture and only the flag tells them apart.
TEST_F(TranslationHelpersTest, ReadTextureGivesANewReferenceAndTheConnectionFlag) {
    const InstanceRef material = Make("Ceramic");
    IAssetInstance* enabled = ConnectBitmap(*material, "ceramic_bump_map", L"bump.png", true);
    IAssetInstance* disabled =
        ConnectBitmap(*material, "ceramic_pattern_map", L"pattern.png", false);
    // Taken after both bitmaps are connected, so the later difference comes from the reads alone.
    const AssetLedger before = Ledger();
    {
        // The inner scope ends both TextureRead objects before the last ledger check. Inside it
        // the count is two higher, one reference for each read; after it the count is back where
        // it was.
        const TextureRead bump = ReadTexture(*material, "ceramic_bump_map");
        const TextureRead pattern = ReadTexture(*material, "ceramic_pattern_map");
        EXPECT_EQ(bump.texture.get(), enabled);
        EXPECT_TRUE(bump.enabled);
        EXPECT_EQ(pattern.texture.get(), disabled);
        EXPECT_FALSE(pattern.enabled);
        EXPECT_EQ(Ledger().instanceReferences, before.instanceReferences + 2);
    }
    EXPECT_EQ(Ledger(), before);
}

// ---- Writing ----

TEST_F(TranslationHelpersTest, WritesOnlyPropertiesOfTheMatchingType) {
    // The fixture's defaults are the reference for the writes that must do nothing, so the
    // instance is used just as it was made.
    const InstanceRef generic = Make("Generic");
    WriteScalar(*generic, "generic_glossiness", 0.75);
    WriteInteger(*generic, "generic_reflection_glossy_samples", 21);
    WriteBoolean(*generic, "generic_backface_cull", false);
    WriteColor(*generic, "generic_diffuse", Color{0.1, 0.2, 0.3, 0.4});
    // Mismatched types and missing properties are left alone.
    WriteScalar(*generic, "generic_refraction_glossy_samples", 3.0);
    // No widening either: an integer is not written into a scalar property, so
    // generic_transparency keeps 0.567 instead of becoming 1.
    WriteInteger(*generic, "generic_transparency", 1);
    WriteBoolean(*generic, "generic_cutout_opacity", true);
    WriteColor(*generic, "generic_refraction_index", Color{1.0, 1.0, 1.0, 1.0});
    WriteScalar(*generic, "no_such_property", 1.0);
    WriteColor(*generic, "no_such_property", Color{});

    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"), 0.75);
    EXPECT_EQ(GetInteger(*generic, "generic_reflection_glossy_samples"), 21);
    EXPECT_FALSE(GetBoolean(*generic, "generic_backface_cull"));
    ExpectColor(*generic, "generic_diffuse", Color{0.1, 0.2, 0.3, 0.4});
    // From here on the expected numbers are the fixture's defaults, each different from the value
    // that the refused write carried, for example 9 against 3.0.
    EXPECT_EQ(GetInteger(*generic, "generic_refraction_glossy_samples"), 9);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_transparency"), 0.567);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_cutout_opacity"), 0.654);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_refraction_index"), 1.234);
}

// ---- Textures ----

TEST_F(TranslationHelpersTest, ConnectTextureCopyGivesTheTargetItsOwnCopyWithTheFlag) {
    const InstanceRef material = Make("Ceramic");
    // The original is connected enabled while the copy is asked for with false, so the check shows
    // that the flag comes from the argument and not from the material's connection.
    IAssetInstance* original = ConnectBitmap(*material, "ceramic_bump_map", L"bump.png", true);
    const InstanceRef generic = Make("Generic");
    const AssetLedger before = Ledger();
    ConnectTextureCopy(*generic->GetMutableProperty(UTF8String("generic_bump_map")), *original,
                       false);
    ExpectTextureCopy(*generic, "generic_bump_map", original, false);
    // The copy is the only new instance, and the property holds its only reference; the original
    // gains none.
    ExpectOnlyNewInstances(before, Ledger(), 1);
    // The material keeps its texture as it was.
    const Connection kept = GetConnection(*material, "ceramic_bump_map");
    EXPECT_EQ(kept.instance.get(), original);
    EXPECT_TRUE(kept.enabled);
}

TEST_F(TranslationHelpersTest, ConnectTextureCopyReplacesWhatTheTargetHeld) {
    ReloadLibrary([](nlohmann::json& library) {
        // Every Generic made from this library now starts with a bitmap on generic_bump_map, so
        // the copy meets an occupied property. The count of 1 below confirms that start.
        DefinitionProperty(library, "Generic", "generic_bump_map")["connected"] = {"UnifiedBitmap"};
    });
    const InstanceRef material = Make("Ceramic");
    IAssetInstance* original = ConnectBitmap(*material, "ceramic_bump_map", L"bump.png", true);
    const InstanceRef generic = Make("Generic");
    ASSERT_EQ(GetConnection(*generic, "generic_bump_map").count, 1);
    const AssetLedger before = Ledger();
    ConnectTextureCopy(*generic->GetMutableProperty(UTF8String("generic_bump_map")), *original,
                       true);
    ExpectTextureCopy(*generic, "generic_bump_map", original, true);
    EXPECT_EQ(Ledger(), before);  // one copy in, the definition's default bitmap out
}

struct TransferDiffuseCase {
    const char* name;
    const char* source;
    bool connectTexture;
    // Has no effect in rows that connect no texture.
    bool textureEnabled;
    // Where a texture is carried over, the colour stays at the Generic default, even if the
    // connection is disabled: the texture's presence decides, not its flag.
    Color expectedColor;
};

// clang-format off
const TransferDiffuseCase kTransferDiffuseCases[] = {
    {"ColorWithoutTexture", "ceramic_color", false, true, kCeramicColor},
    {"EnabledTextureAndNoColor", "ceramic_color", true, true, kGenericDefaultDiffuse},
    {"DisabledTextureAndNoColor", "ceramic_color", true, false, kGenericDefaultDiffuse},
    {"SourceNotColorTyped", "ceramic_bump_amount", false, true, kGenericDefaultDiffuse},
    {"TextureOnSourceNotColorTyped", "ceramic_bump_map", true, true, kGenericDefaultDiffuse},
    {"MissingSource", "no_such_property", false, true, kGenericDefaultDiffuse},
};
// clang-format on

class TransferDiffuseTest : public TranslationTest,
                            public ::testing::WithParamInterface<TransferDiffuseCase> {};

// The source's type matters only for the colour. A texture on ceramic_bump_map is still copied
// although that property has no colour, while ceramic_bump_amount without a texture leaves
// generic_diffuse untouched.
TEST_P(TransferDiffuseTest, CarriesTheTextureOrElseTheColorToGenericDiffuse) {
    const TransferDiffuseCase& row = GetParam();
    const InstanceRef material = Make("Ceramic");
    // From here on a null pointer means that no texture was connected, and the checks below branch
    // on it.
    IAssetInstance* texture = row.connectTexture ? ConnectBitmap(*material, row.source,
                                                                 L"diffuse.png", row.textureEnabled)
                                                 : nullptr;
    const InstanceRef generic = Make("Generic");
    const AssetLedger before = Ledger();
    TransferDiffuse(*material, row.source, *generic);
    if (texture) {
        ExpectTextureCopy(*generic, "generic_diffuse", texture, row.textureEnabled);
    } else {
        ExpectNoTexture(*generic, "generic_diffuse");
    }
    ExpectColor(*generic, "generic_diffuse", row.expectedColor);
    // With a texture exactly one copy is added; without one the ledger has to be unchanged.
    ExpectOnlyNewInstances(before, Ledger(), texture ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, TransferDiffuseTest, ::testing::ValuesIn(kTransferDiffuseCases),
                         CaseName());

// The texture is found on the source before it turns out that there is nowhere to put it, so the
// reference taken for reading must go back and no copy may remain.
TEST_F(TranslationHelpersTest, TransferDiffuseGivesTheTextureBackWhenGenericHasNoDiffuse) {
    ReloadLibrary(
        [](nlohmann::json& library) { RemoveProperty(library, "Generic", "generic_diffuse"); });
    const InstanceRef material = Make("Ceramic");
    ConnectBitmap(*material, "ceramic_color", L"diffuse.png");
    const InstanceRef generic = Make("Generic");
    const AssetLedger before = Ledger();
    TransferDiffuse(*material, "ceramic_color", *generic);
    EXPECT_EQ(Ledger(), before);
}

TEST_F(TranslationHelpersTest, CopyGlossySamplesWritesTheIntegerAcross) {
    // 33 differs from the fixture's default of 8 for this property, so the result can only come
    // from the setting.
    const InstanceRef material = MakeMaterial("Ceramic", {{"reflection_glossy_samples", 33}});
    const InstanceRef generic = Make("Generic");
    CopyGlossySamples(*material, "reflection_glossy_samples", *generic,
                      "generic_reflection_glossy_samples");
    EXPECT_EQ(GetInteger(*generic, "generic_reflection_glossy_samples"), 33);
}

}  // namespace
}  // namespace vlrnasset_converters::generic_translation::testing
