/*
 * Checks how Ceramic, Concrete, Stone and MasonryCMU materials are translated into Generic ones.
 * Choices that map to plain numbers are written as tables: a small builder per material turns a
 * row into inputs and expected values, and CasesOf expands the table into parameters for a shared
 * test. Bump and pattern textures of Ceramic and Stone go through a second kind of table that says
 * which source wins. What does not fit a row, such as copied textures, resolved paths and changed
 * libraries, has tests that make a material, translate it and inspect the result.
 */
#include <gtest/gtest.h>

#include "TranslationTestSupport.h"

namespace vlrnasset_converters::generic_translation::testing {
namespace {

// Fixture values the translations carry over.
constexpr Color kCeramicColor = {0.5, 0.4, 0.3, 1.0};
constexpr Color kConcreteColor = {0.6, 0.6, 0.55, 1.0};
constexpr Color kStoneColor = {0.45, 0.42, 0.4, 1.0};
constexpr Color kMasonryColor = {0.55, 0.5, 0.45, 1.0};
// Expected by all four decision tables, since each of these translations carries the sample count
// over.
constexpr int kFixtureSamples = 8;

// ---- Ceramic: type x application ----

DecisionCase CeramicCase(const char* name, int type, int application, float glossiness,
                         float reflectivity) {
    // The row gives the reflectivity at 90 degrees, and the one at 0 degrees is a tenth of it.
    // Type1Application1 with 0.4 and 3.0 thus expects glossiness 0.4, 0.3 at 0 degrees and 3.0 at
    // 90. An unlisted type or application, negative ones included, expects glossiness 1.0 and
    // reflectivity 5.0.
    return {name,
            {{"ceramic_type", type}, {"ceramic_application", application}},
            {{"generic_glossiness", Float(glossiness)},
             {"generic_reflectivity_at_0deg", Float(reflectivity) * 0.1},
             {"generic_reflectivity_at_90deg", Float(reflectivity)}}};
}

// clang-format off
const DecisionTable kCeramicTable = {"Ceramic", {},
    {{"generic_diffuse", kCeramicColor}, {"generic_reflection_glossy_samples", kFixtureSamples}}, {
    CeramicCase("Type0Application0", 0, 0, 0.85f, 5.0f),
    CeramicCase("Type0Application1", 0, 1, 0.5f, 5.0f),
    CeramicCase("Type0Application2", 0, 2, 0.325f, 5.0f),
    CeramicCase("Type0OtherApplication", 0, 7, 1.0f, 5.0f),
    CeramicCase("Type0NegativeApplication", 0, -1, 1.0f, 5.0f),
    CeramicCase("Type1Application0", 1, 0, 0.9f, 5.0f),
    CeramicCase("Type1Application1", 1, 1, 0.4f, 3.0f),
    CeramicCase("Type1Application2", 1, 2, 0.25f, 2.0f),
    CeramicCase("Type1OtherApplication", 1, 3, 1.0f, 5.0f),
    CeramicCase("OtherTypeApplication0", 2, 0, 1.0f, 5.0f),
    CeramicCase("OtherTypeApplication1", 2, 1, 1.0f, 5.0f),
    CeramicCase("OtherTypeApplication2", 9, 2, 1.0f, 5.0f),
    CeramicCase("OtherTypeOtherApplication", 2, 3, 1.0f, 5.0f),
    CeramicCase("NegativeTypeApplication2", -1, 2, 1.0f, 5.0f),
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Ceramic, DecisionTableTest, ::testing::ValuesIn(CasesOf(kCeramicTable)),
                         CaseName());

// ---- Ceramic and Stone: bump versus pattern ----

// Ceramic reads its bump map for the bump choice 2 only and its pattern for the choice 1 only;
// the map prefers the pattern and the amount the bump.
// clang-format off
const BumpPatternTable kCeramicBump = {"Ceramic", "ceramic_bump", "ceramic_bump_map",
                                       "ceramic_pattern", "ceramic_pattern_map", {
    {"NoTextures", 2, 1, false, false, true, Chosen::kNone, Chosen::kBump},
    {"BumpTexture", 2, 0, true, false, true, Chosen::kBump, Chosen::kBump},
    {"PatternTexture", 0, 1, false, true, true, Chosen::kPattern, Chosen::kPattern},
    {"BothTexturesPatternMapBumpAmount", 2, 1, true, true, true, Chosen::kPattern, Chosen::kBump},
    {"DisabledBothArrivesDisabled", 2, 1, true, true, false, Chosen::kPattern, Chosen::kBump},
    {"DisabledBumpArrivesDisabled", 2, 0, true, false, false, Chosen::kBump, Chosen::kBump},
    {"BumpChoice1ReadsNoBumpMap", 1, 0, true, false, true, Chosen::kNone, Chosen::kBump},
    {"BumpChoice1WithPattern", 1, 1, true, true, true, Chosen::kPattern, Chosen::kPattern},
    {"PatternChoice2ReadsNoPattern", 0, 2, false, true, true, Chosen::kNone, Chosen::kBump},
    {"PatternChoice0WithBump", 2, 0, true, true, true, Chosen::kBump, Chosen::kBump},
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Ceramic, BumpPatternTest, ::testing::ValuesIn(CasesOf(kCeramicBump)),
                         CaseName());

// Stone reads its bump map and its pattern for the choice 1 only, and prefers the bump for
// the map and the amount alike.
// clang-format off
const BumpPatternTable kStoneBump = {"Stone", "stone_bump", "stone_bump_map", "stone_pattern",
                                     "stone_pattern_map", {
    {"NoTextures", 1, 1, false, false, true, Chosen::kNone, Chosen::kBump},
    {"BumpTexture", 1, 0, true, false, true, Chosen::kBump, Chosen::kBump},
    {"PatternTexture", 0, 1, false, true, true, Chosen::kPattern, Chosen::kPattern},
    {"BothTexturesBumpMapBumpAmount", 1, 1, true, true, true, Chosen::kBump, Chosen::kBump},
    {"DisabledPatternArrivesDisabled", 0, 1, false, true, false, Chosen::kPattern,
     Chosen::kPattern},
    {"BumpChoice2ReadsNoBumpMap", 2, 1, true, true, true, Chosen::kPattern, Chosen::kPattern},
    {"PatternChoice2ReadsNoPattern", 0, 2, false, true, true, Chosen::kNone, Chosen::kBump},
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Stone, BumpPatternTest, ::testing::ValuesIn(CasesOf(kStoneBump)),
                         CaseName());

// For Ceramic behaviour that needs a connected texture or a changed library and so does not fit a
// table row.
class CeramicTranslationTest : public TranslationTest {};

TEST_F(CeramicTranslationTest, CarriesTheColorTextureAsACopyAndColorByObject) {
    const InstanceRef material = MakeMaterial("Ceramic", {{"ceramic_color_by_object", true}});
    // The texture is connected as disabled, so the test can tell a copied flag from one that was
    // simply left enabled.
    IAssetInstance* texture = ConnectBitmap(*material, "ceramic_color", L"tiles.png", false);
    // The last argument is 1 in the tests whose result receives a texture, and left out or 0 where
    // none arrives.
    const InstanceRef generic = Translate(TranslationOf("Ceramic"), *material, 1);
    ASSERT_NE(generic, nullptr);
    // With a texture on the colour, the copy is what arrives. The material's plain colour must not
    // be written beside it, which the next check shows by expecting a value other than
    // kCeramicColor.
    ExpectTextureCopy(*generic, "generic_diffuse", texture, false);
    ExpectColor(*generic, "generic_diffuse",
                Color{0.11, 0.22, 0.33, 0.44});  // the Generic default stays
    EXPECT_TRUE(GetBoolean(*generic, "color_by_object"));
}

TEST_F(CeramicTranslationTest, GivesTheTexturesBackWhenGenericHasNoBumpMap) {
    // The library is changed before the material is made, so both the material and its translation
    // work with a Generic that has no place for a bump map.
    ReloadLibrary(
        [](nlohmann::json& library) { RemoveProperty(library, "Generic", "generic_bump_map"); });
    // Bump choice 2 and pattern choice 1 are the ones for which Ceramic reads its maps, so both
    // textures are really picked up before it turns out that neither can be connected.
    const InstanceRef material =
        MakeMaterial("Ceramic", {{"ceramic_bump", 2}, {"ceramic_pattern", 1}});
    ConnectBitmap(*material, "ceramic_bump_map", L"bump.png");
    ConnectBitmap(*material, "ceramic_pattern_map", L"pattern.png");
    const InstanceRef generic = Translate(TranslationOf("Ceramic"), *material);
    ASSERT_NE(generic, nullptr);
    // The translation still succeeds and the amount is in place. The expected value is 0.3f
    // widened to double, about 0.300000012, which EXPECT_DOUBLE_EQ tells apart from 0.3.
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.3f));
}

// ---- Concrete: finish x sealant ----

DecisionCase ConcreteCase(const char* name, int finish, int sealant, float atZero, float atNinety) {
    // The broomed finishes bring their bitmap along.
    const int bitmaps = finish == 0 || finish == 1 ? 1 : 0;
    // Both reflectivities are scaled by 0.6, so Finish0Sealant0 with 0.9 and 0.1 expects about
    // 0.54 and 0.06. Sealants 1 and 2 give the same pair for finishes 0 to 4, and sealant 0
    // depends on the finish. A finish or sealant outside the known ones gives zero for both, yet
    // finishes 0 and 1 still bring their bitmap with an unknown sealant.
    return {name,
            {{"concrete_finish", finish}, {"concrete_sealant", sealant}},
            {{"generic_reflectivity_at_0deg", Float(atZero) * 0.6},
             {"generic_reflectivity_at_90deg", Float(atNinety) * 0.6}},
            bitmaps};
}

// Concrete writes no glossiness.
// clang-format off
const DecisionTable kConcreteTable = {"Concrete", {},
    {{"generic_glossiness", 0.123}, {"generic_bump_amount", Float(0.35f)},
     {"generic_diffuse", kConcreteColor}, {"generic_reflection_glossy_samples", kFixtureSamples}}, {
    ConcreteCase("Finish0Sealant0", 0, 0, 0.9f, 0.1f),
    ConcreteCase("Finish0Sealant1", 0, 1, 0.2f, 1.0f),
    ConcreteCase("Finish0Sealant2", 0, 2, 0.2f, 1.0f),
    ConcreteCase("Finish0OtherSealant", 0, 3, 0.0f, 0.0f),
    ConcreteCase("Finish1Sealant0", 1, 0, 0.9f, 0.2f),
    ConcreteCase("Finish1Sealant1", 1, 1, 0.2f, 1.0f),
    ConcreteCase("Finish1Sealant2", 1, 2, 0.2f, 1.0f),
    ConcreteCase("Finish1OtherSealant", 1, -1, 0.0f, 0.0f),
    ConcreteCase("Finish2Sealant0", 2, 0, 0.9f, 0.2f),
    ConcreteCase("Finish2Sealant1", 2, 1, 0.2f, 1.0f),
    ConcreteCase("Finish2Sealant2", 2, 2, 0.2f, 1.0f),
    ConcreteCase("Finish2OtherSealant", 2, 5, 0.0f, 0.0f),
    ConcreteCase("Finish3Sealant0", 3, 0, 0.6f, 0.3f),
    ConcreteCase("Finish3Sealant1", 3, 1, 0.2f, 1.0f),
    ConcreteCase("Finish3Sealant2", 3, 2, 0.2f, 1.0f),
    ConcreteCase("Finish3OtherSealant", 3, 3, 0.0f, 0.0f),
    ConcreteCase("Finish4Sealant0", 4, 0, 0.9f, 0.2f),
    ConcreteCase("Finish4Sealant1", 4, 1, 0.2f, 1.0f),
    ConcreteCase("Finish4Sealant2", 4, 2, 0.2f, 1.0f),
    ConcreteCase("Finish4OtherSealant", 4, 3, 0.0f, 0.0f),
    ConcreteCase("OtherFinishSealant0", 5, 0, 0.0f, 0.0f),
    ConcreteCase("OtherFinishSealant1", 5, 1, 0.0f, 0.0f),
    ConcreteCase("OtherFinishSealant2", -1, 2, 0.0f, 0.0f),
    ConcreteCase("OtherFinishOtherSealant", 5, 3, 0.0f, 0.0f),
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Concrete, DecisionTableTest, ::testing::ValuesIn(CasesOf(kConcreteTable)),
                         CaseName());

// ---- Concrete: bump maps ----

class ConcreteBumpTest : public TranslationTest {
protected:
    // Builds the path a resolved bitmap must have: "broom_curved.png" becomes the test data folder
    // followed by "/textures/broom_curved.png", as a wide string like the URI it is compared with.
    std::wstring TexturePath(const char* file) const {
        return WideString(UTF8String((TestDataFolder() + "/textures/" + file).c_str())).str();
    }
};

TEST_F(ConcreteBumpTest, BroomedFinishesGetTheirBitmapThroughThePathResolver) {
    // Each broomed finish has its own file, so a swap of the two would be noticed.
    const struct {
        const char* name;
        int finish;
        const char* file;
    } rows[] = {{"Straight", 0, "broom_straight.png"}, {"Curved", 1, "broom_curved.png"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const InstanceRef material = MakeMaterial("Concrete", {{"concrete_finish", row.finish}});
        // Nothing was connected to the source material, so the one expected texture is made by the
        // translation itself.
        const InstanceRef generic = Translate(TranslationOf("Concrete"), *material, 1);
        ASSERT_NE(generic, nullptr);
        const Connection bump = GetConnection(*generic, "generic_bump_map");
        EXPECT_EQ(bump.count, 1);
        // Fatal because the instance is dereferenced below, while a wrong count alone lets the
        // other checks go on.
        ASSERT_NE(bump.instance, nullptr);
        EXPECT_EQ(GetDefinitionName(*bump.instance), "UnifiedBitmap");
        // The whole path is compared, so a bare file name passed on without being resolved fails.
        EXPECT_EQ(GetUri(*bump.instance, "unifiedbitmap_Bitmap"), TexturePath(row.file));
        // There is no source connection whose flag could be copied; the new bitmap has to arrive
        // enabled.
        EXPECT_TRUE(bump.enabled);
    }
}

TEST_F(ConcreteBumpTest, AnUnresolvableBroomGivesNoBumpMapAndChangesNothingElse) {
    // Finish 0 asks for the straight broom bitmap, and sealant 1 gives a known reflectivity to
    // check afterwards.
    const InstanceRef material =
        MakeMaterial("Concrete", {{"concrete_finish", 0}, {"concrete_sealant", 1}});
    // The file name is taken from the material's own property, so replacing it here makes the
    // lookup fail for this material alone.
    SetUri(*material, "broom_straight", L"no_such_broom.png");
    const InstanceRef generic = Translate(TranslationOf("Concrete"), *material);
    ASSERT_NE(generic, nullptr);
    ExpectNoTexture(*generic, "generic_bump_map");
    // Same amount as in the Concrete table, so losing the bitmap does not disturb it. The
    // reflectivity below is 0.2 * 0.6, about 0.12, as in the row Finish0Sealant1.
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.35f));
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_0deg"),
                     static_cast<double>(0.2f) * 0.6);
}

TEST_F(ConcreteBumpTest, ABroomIsNotABumpMapWithoutAUnifiedBitmapDefinition) {
    // The bitmap would have to be an instance of this definition. Without it the finish goes
    // without a bump map, and the translation must still give a material.
    ReloadLibrary([](nlohmann::json& library) { RemoveDefinition(library, "UnifiedBitmap"); });
    const InstanceRef material = MakeMaterial("Concrete", {{"concrete_finish", 1}});
    const InstanceRef generic = Translate(TranslationOf("Concrete"), *material);
    ASSERT_NE(generic, nullptr);
    ExpectNoTexture(*generic, "generic_bump_map");
}

TEST_F(ConcreteBumpTest, TheStampedFinishCopiesTheBumpTextureWithItsFlag) {
    // Each round makes a new material, so the flag and texture of the first cannot leak into the
    // second.
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        // Finish 4 takes its bump map from the material's own texture, unlike finishes 0 and 1
        // with their fixed bitmaps. The table rows for finish 4 connect none and therefore expect
        // no bitmap.
        const InstanceRef material = MakeMaterial("Concrete", {{"concrete_finish", 4}});
        IAssetInstance* texture =
            ConnectBitmap(*material, "concrete_bump_map", L"stamp.png", enabled);
        const InstanceRef generic = Translate(TranslationOf("Concrete"), *material, 1);
        ASSERT_NE(generic, nullptr);
        ExpectTextureCopy(*generic, "generic_bump_map", texture, enabled);
    }
}

TEST_F(ConcreteBumpTest, OtherFinishesIgnoreTheBumpTexture) {
    // Finishes 2 and 3 are known ones with reflectivities of their own, and 5 is unknown; a
    // connected bump texture must make no difference to any of them.
    for (const int finish : {2, 3, 5}) {
        SCOPED_TRACE(finish);
        const InstanceRef material = MakeMaterial("Concrete", {{"concrete_finish", finish}});
        ConnectBitmap(*material, "concrete_bump_map", L"stamp.png");
        const InstanceRef generic = Translate(TranslationOf("Concrete"), *material);
        ASSERT_NE(generic, nullptr);
        ExpectNoTexture(*generic, "generic_bump_map");
    }
}

// ---- Stone: application ----

DecisionCase StoneCase(const char* name, int application, float glossiness, float atZero,
                       float atNinety) {
    // Both reflectivities are given outright and not scaled, so Application0 expects 0.15 at 0
    // degrees and 0.85 at 90. An unknown application turns all three values to zero, whereas
    // Ceramic falls back to glossiness 1.0.
    return {name,
            {{"stone_application", application}},
            {{"generic_glossiness", Float(glossiness)},
             {"generic_reflectivity_at_0deg", Float(atZero)},
             {"generic_reflectivity_at_90deg", Float(atNinety)}}};
}

// clang-format off
const DecisionTable kStoneTable = {"Stone", {},
    {{"generic_diffuse", kStoneColor}, {"generic_reflection_glossy_samples", kFixtureSamples}}, {
    StoneCase("Application0", 0, 0.8f, 0.15f, 0.85f),
    StoneCase("Application1", 1, 0.5f, 0.125f, 0.65f),
    StoneCase("Application2", 2, 0.425f, 0.2f, 0.5f),
    StoneCase("Application3", 3, 0.2f, 0.1f, 0.15f),
    StoneCase("OtherApplication", 4, 0.0f, 0.0f, 0.0f),
    StoneCase("NegativeApplication", -1, 0.0f, 0.0f, 0.0f),
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Stone, DecisionTableTest, ::testing::ValuesIn(CasesOf(kStoneTable)),
                         CaseName());

// ---- MasonryCMU: type x application ----

DecisionCase MasonryCase(const char* name, int type, int application, float glossiness) {
    // Glossiness is the one value that depends on the choices: type 1 with application 2 gives
    // 0.175, and an unknown type or application gives 1.0. The reflectivities are listed once for
    // the whole table because no row changes them.
    return {name,
            {{"masonrycmu_type", type}, {"masonrycmu_application", application}},
            {{"generic_glossiness", Float(glossiness)}}};
}

// MasonryCMU leaves the reflectivities alone.
// clang-format off
const DecisionTable kMasonryTable = {"MasonryCMU", {},
    {{"generic_diffuse", kMasonryColor}, {"generic_reflection_glossy_samples", kFixtureSamples},
     {"generic_reflectivity_at_0deg", 0.234}, {"generic_reflectivity_at_90deg", 0.345}}, {
    MasonryCase("Type0Application0", 0, 0, 0.5f),
    MasonryCase("Type0Application1", 0, 1, 0.5f),
    MasonryCase("Type0Application2", 0, 2, 0.15f),
    MasonryCase("Type0OtherApplication", 0, 3, 1.0f),
    MasonryCase("Type1Application0", 1, 0, 0.55f),
    MasonryCase("Type1Application1", 1, 1, 0.3f),
    MasonryCase("Type1Application2", 1, 2, 0.175f),
    MasonryCase("Type1OtherApplication", 1, -1, 1.0f),
    MasonryCase("OtherTypeApplication0", 2, 0, 1.0f),
    MasonryCase("OtherTypeApplication1", -1, 1, 1.0f),
    MasonryCase("OtherTypeApplication2", 2, 2, 1.0f),
    MasonryCase("OtherTypeOtherApplication", 3, 3, 1.0f),
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(MasonryCMU, DecisionTableTest, ::testing::ValuesIn(CasesOf(kMasonryTable)),
                         CaseName());

// For the pattern texture and flags of MasonryCMU, which the glossiness table does not cover.
class MasonryTranslationTest : public TranslationTest {};

TEST_F(MasonryTranslationTest, ThePatternChoice1CopiesThePatternAndTheHeightIsAlwaysTheBumpAmount) {
    const struct {
        const char* name;
        int pattern;
        bool enabled;
        // Tells whether the result gets a bump map, not whether the source has a texture: each row
        // connects one to the source, and for the patterns 0 and 2 it must be ignored.
        bool connected;
    } rows[] = {{"Pattern1", 1, true, true},
                {"Pattern1Disabled", 1, false, true},
                {"Pattern0", 0, true, false},
                {"Pattern2", 2, true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const InstanceRef material = MakeMaterial(
            "MasonryCMU",
            {{"masonrycmu_pattern", row.pattern}, {"masonrycmu_pattern_height", 0.45}});
        IAssetInstance* texture =
            ConnectBitmap(*material, "masonrycmu_pattern_map", L"blocks.png", row.enabled);
        // The expected number of textures follows the row, so a texture copied for the wrong
        // pattern choice is noticed here as well.
        const InstanceRef generic =
            Translate(TranslationOf("MasonryCMU"), *material, row.connected ? 1 : 0);
        ASSERT_NE(generic, nullptr);
        if (row.connected) {
            // A disabled pattern is still copied and keeps its flag; being disabled does not mean
            // that it is dropped.
            ExpectTextureCopy(*generic, "generic_bump_map", texture, row.enabled);
        } else {
            ExpectNoTexture(*generic, "generic_bump_map");
        }
        // Checked in each row, so the height arrives even without a bump map. It goes in as the
        // double 0.45 and is expected as 0.45f widened again, about 0.449999988, because the value
        // passes through a float on its way.
        EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.45f));
    }
}

TEST_F(MasonryTranslationTest, CopiesColorByObject) {
    // Set to true on the source so that the result shows a copied value, as in the Ceramic test
    // above.
    const InstanceRef material = MakeMaterial("MasonryCMU", {{"masonrycmu_color_by_object", true}});
    const InstanceRef generic = Translate(TranslationOf("MasonryCMU"), *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_TRUE(GetBoolean(*generic, "color_by_object"));
}

}  // namespace
}  // namespace vlrnasset_converters::generic_translation::testing
