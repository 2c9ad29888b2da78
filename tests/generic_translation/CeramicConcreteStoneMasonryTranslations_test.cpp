#include <gtest/gtest.h>

#include "TranslationTestSupport.h"
#include "Translations.h"

namespace vlrnasset_converters::generic_translation::testing {
namespace {

using vlrnasset_converters::generic_translation::testing::operator<<;

// Fixture values the translations carry over.
constexpr Color kCeramicColor = {0.5, 0.4, 0.3, 1.0};
constexpr Color kConcreteColor = {0.6, 0.6, 0.55, 1.0};
constexpr Color kStoneColor = {0.45, 0.42, 0.4, 1.0};
constexpr Color kMasonryColor = {0.55, 0.5, 0.45, 1.0};
constexpr int kFixtureSamples = 8;

// ---- Ceramic: type x application ----

struct CeramicCell {
    const char* name;
    int type;
    int application;
    float glossiness;
    float reflectivity;
};

// clang-format off
const CeramicCell kCeramicCells[] = {
    {"Type0Application0", 0, 0, 0.85f, 5.0f},
    {"Type0Application1", 0, 1, 0.5f, 5.0f},
    {"Type0Application2", 0, 2, 0.325f, 5.0f},
    {"Type0OtherApplication", 0, 7, 1.0f, 5.0f},
    {"Type0NegativeApplication", 0, -1, 1.0f, 5.0f},
    {"Type1Application0", 1, 0, 0.9f, 5.0f},
    {"Type1Application1", 1, 1, 0.4f, 3.0f},
    {"Type1Application2", 1, 2, 0.25f, 2.0f},
    {"Type1OtherApplication", 1, 3, 1.0f, 5.0f},
    {"OtherTypeApplication0", 2, 0, 1.0f, 5.0f},
    {"OtherTypeApplication1", 2, 1, 1.0f, 5.0f},
    {"OtherTypeApplication2", 9, 2, 1.0f, 5.0f},
    {"OtherTypeOtherApplication", 2, 3, 1.0f, 5.0f},
    {"NegativeTypeApplication2", -1, 2, 1.0f, 5.0f},
};
// clang-format on

class CeramicTable : public TranslationTest, public ::testing::WithParamInterface<CeramicCell> {};

TEST_P(CeramicTable, GivesGlossinessAndReflectivities) {
    const CeramicCell& cell = GetParam();
    const InstanceRef material = MakeMaterial(
        "Ceramic", {{"ceramic_type", cell.type}, {"ceramic_application", cell.application}});
    const InstanceRef generic = Translate(&TranslateCeramic, *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"),
                     static_cast<double>(cell.glossiness));
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_0deg"),
                     static_cast<double>(cell.reflectivity) * 0.1);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_90deg"),
                     static_cast<double>(cell.reflectivity));
    ExpectColor(*generic, "generic_diffuse", kCeramicColor);
    EXPECT_EQ(GetInteger(*generic, "generic_reflection_glossy_samples"), kFixtureSamples);
}

INSTANTIATE_TEST_SUITE_P(Cells, CeramicTable, ::testing::ValuesIn(kCeramicCells), CaseName());

// ---- Ceramic and Stone: bump versus pattern ----

const BumpPatternSchema kCeramic = {"Ceramic",          &TranslateCeramic, "ceramic_bump",
                                    "ceramic_bump_map", "ceramic_pattern", "ceramic_pattern_map"};

// Ceramic reads its bump map for the bump choice 2 only and its pattern for the choice 1 only;
// the map prefers the pattern and the amount the bump.
// clang-format off
const BumpPatternCase kCeramicBumpCases[] = {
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
};
// clang-format on

class CeramicBump : public TranslationTest,
                    public ::testing::WithParamInterface<BumpPatternCase> {};

TEST_P(CeramicBump, ChoosesTheMapAndTheAmount) {
    ExpectBumpAndPattern(kCeramic, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, CeramicBump, ::testing::ValuesIn(kCeramicBumpCases), CaseName());

const BumpPatternSchema kStone = {"Stone",          &TranslateStone, "stone_bump",
                                  "stone_bump_map", "stone_pattern", "stone_pattern_map"};

// Stone reads its bump map and its pattern for the choice 1 only, and prefers the bump for
// the map and the amount alike.
// clang-format off
const BumpPatternCase kStoneBumpCases[] = {
    {"NoTextures", 1, 1, false, false, true, Chosen::kNone, Chosen::kBump},
    {"BumpTexture", 1, 0, true, false, true, Chosen::kBump, Chosen::kBump},
    {"PatternTexture", 0, 1, false, true, true, Chosen::kPattern, Chosen::kPattern},
    {"BothTexturesBumpMapBumpAmount", 1, 1, true, true, true, Chosen::kBump, Chosen::kBump},
    {"DisabledPatternArrivesDisabled", 0, 1, false, true, false, Chosen::kPattern,
     Chosen::kPattern},
    {"BumpChoice2ReadsNoBumpMap", 2, 1, true, true, true, Chosen::kPattern, Chosen::kPattern},
    {"PatternChoice2ReadsNoPattern", 0, 2, false, true, true, Chosen::kNone, Chosen::kBump},
};
// clang-format on

class StoneBump : public TranslationTest, public ::testing::WithParamInterface<BumpPatternCase> {};

TEST_P(StoneBump, ChoosesTheMapAndTheAmount) {
    ExpectBumpAndPattern(kStone, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, StoneBump, ::testing::ValuesIn(kStoneBumpCases), CaseName());

class CeramicTranslationTest : public TranslationTest {};

TEST_F(CeramicTranslationTest, CarriesTheColorTextureAsACopyAndColorByObject) {
    const InstanceRef material = MakeMaterial("Ceramic", {{"ceramic_color_by_object", true}});
    IAssetInstance* texture = ConnectBitmap(*material, "ceramic_color", L"tiles.png", false);
    const InstanceRef generic = Translate(&TranslateCeramic, *material, 1);
    ASSERT_NE(generic, nullptr);
    ExpectTextureCopy(*generic, "generic_diffuse", texture, false);
    ExpectColor(*generic, "generic_diffuse",
                Color{0.11, 0.22, 0.33, 0.44});  // the Generic default stays
    EXPECT_TRUE(GetBoolean(*generic, "color_by_object"));
}

TEST_F(CeramicTranslationTest, GivesTheTexturesBackWhenGenericHasNoBumpMap) {
    ReloadLibrary(
        [](nlohmann::json& library) { RemoveProperty(library, "Generic", "generic_bump_map"); });
    const InstanceRef material =
        MakeMaterial("Ceramic", {{"ceramic_bump", 2}, {"ceramic_pattern", 1}});
    ConnectBitmap(*material, "ceramic_bump_map", L"bump.png");
    ConnectBitmap(*material, "ceramic_pattern_map", L"pattern.png");
    const InstanceRef generic = Translate(&TranslateCeramic, *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.3f));
}

// ---- Concrete: finish x sealant ----

struct ConcreteCell {
    const char* name;
    int finish;
    int sealant;
    float atZero;
    float atNinety;
};

// clang-format off
const ConcreteCell kConcreteCells[] = {
    {"Finish0Sealant0", 0, 0, 0.9f, 0.1f},
    {"Finish0Sealant1", 0, 1, 0.2f, 1.0f},
    {"Finish0Sealant2", 0, 2, 0.2f, 1.0f},
    {"Finish0OtherSealant", 0, 3, 0.0f, 0.0f},
    {"Finish1Sealant0", 1, 0, 0.9f, 0.2f},
    {"Finish1Sealant1", 1, 1, 0.2f, 1.0f},
    {"Finish1Sealant2", 1, 2, 0.2f, 1.0f},
    {"Finish1OtherSealant", 1, -1, 0.0f, 0.0f},
    {"Finish2Sealant0", 2, 0, 0.9f, 0.2f},
    {"Finish2Sealant1", 2, 1, 0.2f, 1.0f},
    {"Finish2Sealant2", 2, 2, 0.2f, 1.0f},
    {"Finish2OtherSealant", 2, 5, 0.0f, 0.0f},
    {"Finish3Sealant0", 3, 0, 0.6f, 0.3f},
    {"Finish3Sealant1", 3, 1, 0.2f, 1.0f},
    {"Finish3Sealant2", 3, 2, 0.2f, 1.0f},
    {"Finish3OtherSealant", 3, 3, 0.0f, 0.0f},
    {"Finish4Sealant0", 4, 0, 0.9f, 0.2f},
    {"Finish4Sealant1", 4, 1, 0.2f, 1.0f},
    {"Finish4Sealant2", 4, 2, 0.2f, 1.0f},
    {"Finish4OtherSealant", 4, 3, 0.0f, 0.0f},
    {"OtherFinishSealant0", 5, 0, 0.0f, 0.0f},
    {"OtherFinishSealant1", 5, 1, 0.0f, 0.0f},
    {"OtherFinishSealant2", -1, 2, 0.0f, 0.0f},
    {"OtherFinishOtherSealant", 5, 3, 0.0f, 0.0f},
};
// clang-format on

class ConcreteTable : public TranslationTest, public ::testing::WithParamInterface<ConcreteCell> {};

TEST_P(ConcreteTable, GivesReflectivitiesAndNoGlossiness) {
    const ConcreteCell& cell = GetParam();
    const InstanceRef material = MakeMaterial(
        "Concrete", {{"concrete_finish", cell.finish}, {"concrete_sealant", cell.sealant}});
    // The broomed finishes bring their bitmap along.
    const int bitmaps = cell.finish == 0 || cell.finish == 1 ? 1 : 0;
    const InstanceRef generic = Translate(&TranslateConcrete, *material, bitmaps);
    ASSERT_NE(generic, nullptr);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_0deg"),
                     static_cast<double>(cell.atZero) * 0.6);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_90deg"),
                     static_cast<double>(cell.atNinety) * 0.6);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"), 0.123);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.35f));
    ExpectColor(*generic, "generic_diffuse", kConcreteColor);
    EXPECT_EQ(GetInteger(*generic, "generic_reflection_glossy_samples"), kFixtureSamples);
}

INSTANTIATE_TEST_SUITE_P(Cells, ConcreteTable, ::testing::ValuesIn(kConcreteCells), CaseName());

// ---- Concrete: bump maps ----

class ConcreteBumpTest : public TranslationTest {
protected:
    std::wstring TexturePath(const char* file) const {
        return WideString(UTF8String((TestDataFolder() + "/textures/" + file).c_str())).str();
    }
};

TEST_F(ConcreteBumpTest, BroomedFinishesGetTheirBitmapThroughThePathResolver) {
    const struct {
        const char* name;
        int finish;
        const char* file;
    } rows[] = {{"Straight", 0, "broom_straight.png"}, {"Curved", 1, "broom_curved.png"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const InstanceRef material = MakeMaterial("Concrete", {{"concrete_finish", row.finish}});
        const InstanceRef generic = Translate(&TranslateConcrete, *material, 1);
        ASSERT_NE(generic, nullptr);
        const Connection bump = GetConnection(*generic, "generic_bump_map");
        EXPECT_EQ(bump.count, 1);
        ASSERT_NE(bump.instance, nullptr);
        EXPECT_EQ(GetDefinitionName(*bump.instance), "UnifiedBitmap");
        EXPECT_EQ(GetUri(*bump.instance, "unifiedbitmap_Bitmap"), TexturePath(row.file));
        EXPECT_TRUE(bump.enabled);
    }
}

TEST_F(ConcreteBumpTest, AnUnresolvableBroomGivesNoBumpMapAndChangesNothingElse) {
    const InstanceRef material =
        MakeMaterial("Concrete", {{"concrete_finish", 0}, {"concrete_sealant", 1}});
    SetUri(*material, "broom_straight", L"no_such_broom.png");
    const InstanceRef generic = Translate(&TranslateConcrete, *material);
    ASSERT_NE(generic, nullptr);
    ExpectNoTexture(*generic, "generic_bump_map");
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.35f));
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_0deg"),
                     static_cast<double>(0.2f) * 0.6);
}

TEST_F(ConcreteBumpTest, ABroomIsNotABumpMapWithoutAUnifiedBitmapDefinition) {
    ReloadLibrary([](nlohmann::json& library) { RemoveDefinition(library, "UnifiedBitmap"); });
    const InstanceRef material = MakeMaterial("Concrete", {{"concrete_finish", 1}});
    const InstanceRef generic = Translate(&TranslateConcrete, *material);
    ASSERT_NE(generic, nullptr);
    ExpectNoTexture(*generic, "generic_bump_map");
}

TEST_F(ConcreteBumpTest, TheStampedFinishCopiesTheBumpTextureWithItsFlag) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        const InstanceRef material = MakeMaterial("Concrete", {{"concrete_finish", 4}});
        IAssetInstance* texture =
            ConnectBitmap(*material, "concrete_bump_map", L"stamp.png", enabled);
        const InstanceRef generic = Translate(&TranslateConcrete, *material, 1);
        ASSERT_NE(generic, nullptr);
        ExpectTextureCopy(*generic, "generic_bump_map", texture, enabled);
    }
}

TEST_F(ConcreteBumpTest, OtherFinishesIgnoreTheBumpTexture) {
    for (const int finish : {2, 3, 5}) {
        SCOPED_TRACE(finish);
        const InstanceRef material = MakeMaterial("Concrete", {{"concrete_finish", finish}});
        ConnectBitmap(*material, "concrete_bump_map", L"stamp.png");
        const InstanceRef generic = Translate(&TranslateConcrete, *material);
        ASSERT_NE(generic, nullptr);
        ExpectNoTexture(*generic, "generic_bump_map");
    }
}

// ---- Stone: application ----

struct StoneCell {
    const char* name;
    int application;
    float glossiness;
    float atZero;
    float atNinety;
};

// clang-format off
const StoneCell kStoneCells[] = {
    {"Application0", 0, 0.8f, 0.15f, 0.85f},
    {"Application1", 1, 0.5f, 0.125f, 0.65f},
    {"Application2", 2, 0.425f, 0.2f, 0.5f},
    {"Application3", 3, 0.2f, 0.1f, 0.15f},
    {"OtherApplication", 4, 0.0f, 0.0f, 0.0f},
    {"NegativeApplication", -1, 0.0f, 0.0f, 0.0f},
};
// clang-format on

class StoneTable : public TranslationTest, public ::testing::WithParamInterface<StoneCell> {};

TEST_P(StoneTable, GivesGlossinessAndReflectivities) {
    const StoneCell& cell = GetParam();
    const InstanceRef material = MakeMaterial("Stone", {{"stone_application", cell.application}});
    const InstanceRef generic = Translate(&TranslateStone, *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"),
                     static_cast<double>(cell.glossiness));
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_0deg"),
                     static_cast<double>(cell.atZero));
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_90deg"),
                     static_cast<double>(cell.atNinety));
    ExpectColor(*generic, "generic_diffuse", kStoneColor);
    EXPECT_EQ(GetInteger(*generic, "generic_reflection_glossy_samples"), kFixtureSamples);
}

INSTANTIATE_TEST_SUITE_P(Cells, StoneTable, ::testing::ValuesIn(kStoneCells), CaseName());

// ---- MasonryCMU: type x application ----

struct MasonryCell {
    const char* name;
    int type;
    int application;
    float glossiness;
};

// clang-format off
const MasonryCell kMasonryCells[] = {
    {"Type0Application0", 0, 0, 0.5f},
    {"Type0Application1", 0, 1, 0.5f},
    {"Type0Application2", 0, 2, 0.15f},
    {"Type0OtherApplication", 0, 3, 1.0f},
    {"Type1Application0", 1, 0, 0.55f},
    {"Type1Application1", 1, 1, 0.3f},
    {"Type1Application2", 1, 2, 0.175f},
    {"Type1OtherApplication", 1, -1, 1.0f},
    {"OtherTypeApplication0", 2, 0, 1.0f},
    {"OtherTypeApplication1", -1, 1, 1.0f},
    {"OtherTypeApplication2", 2, 2, 1.0f},
    {"OtherTypeOtherApplication", 3, 3, 1.0f},
};
// clang-format on

class MasonryTable : public TranslationTest, public ::testing::WithParamInterface<MasonryCell> {};

TEST_P(MasonryTable, GivesGlossiness) {
    const MasonryCell& cell = GetParam();
    const InstanceRef material = MakeMaterial(
        "MasonryCMU",
        {{"masonrycmu_type", cell.type}, {"masonrycmu_application", cell.application}});
    const InstanceRef generic = Translate(&TranslateMasonryCMU, *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"),
                     static_cast<double>(cell.glossiness));
    ExpectColor(*generic, "generic_diffuse", kMasonryColor);
    EXPECT_EQ(GetInteger(*generic, "generic_reflection_glossy_samples"), kFixtureSamples);
    // MasonryCMU leaves the reflectivities alone.
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_0deg"), 0.234);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_90deg"), 0.345);
}

INSTANTIATE_TEST_SUITE_P(Cells, MasonryTable, ::testing::ValuesIn(kMasonryCells), CaseName());

class MasonryTranslationTest : public TranslationTest {};

TEST_F(MasonryTranslationTest, ThePatternChoice1CopiesThePatternAndTheHeightIsAlwaysTheBumpAmount) {
    const struct {
        const char* name;
        int pattern;
        bool enabled;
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
        const InstanceRef generic =
            Translate(&TranslateMasonryCMU, *material, row.connected ? 1 : 0);
        ASSERT_NE(generic, nullptr);
        if (row.connected) {
            ExpectTextureCopy(*generic, "generic_bump_map", texture, row.enabled);
        } else {
            ExpectNoTexture(*generic, "generic_bump_map");
        }
        EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.45f));
    }
}

TEST_F(MasonryTranslationTest, CopiesColorByObject) {
    const InstanceRef material = MakeMaterial("MasonryCMU", {{"masonrycmu_color_by_object", true}});
    const InstanceRef generic = Translate(&TranslateMasonryCMU, *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_TRUE(GetBoolean(*generic, "color_by_object"));
}

}  // namespace
}  // namespace vlrnasset_converters::generic_translation::testing
