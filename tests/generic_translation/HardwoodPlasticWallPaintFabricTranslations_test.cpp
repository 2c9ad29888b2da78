#include <gtest/gtest.h>

#include "TranslationTestSupport.h"
#include "Translations.h"

namespace vlrnasset_converters::generic_translation::testing {
namespace {

using vlrnasset_converters::generic_translation::testing::operator<<;

constexpr Color kGenericDefaultDiffuse = {0.11, 0.22, 0.33, 0.44};
constexpr Color kPlasticColor = {0.2, 0.5, 0.8, 1.0};
constexpr Color kWallPaintColor = {0.8, 0.7, 0.6, 0.9};
constexpr Color kFabricColor = {0.3, 0.2, 0.6, 1.0};

// ---- Hardwood ----

struct HardwoodCell {
    const char* name;
    int finish;
    float glossiness;
};

// clang-format off
const HardwoodCell kHardwoodCells[] = {
    {"Finish0", 0, 0.7f},
    {"Finish1", 1, 0.55f},
    {"Finish2", 2, 0.375f},
    {"Finish3", 3, 0.275f},
    {"Finish4", 4, 1.0f},
    {"OtherFinish", 9, 1.0f},
    {"NegativeFinish", -1, 1.0f},
};
// clang-format on

class HardwoodTable : public TranslationTest, public ::testing::WithParamInterface<HardwoodCell> {};

TEST_P(HardwoodTable, GivesGlossinessAndNeverAColor) {
    const HardwoodCell& cell = GetParam();
    const InstanceRef material = MakeMaterial("Hardwood", {{"hardwood_finish", cell.finish}});
    const InstanceRef generic = Translate(&TranslateHardwood, *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"),
                     static_cast<double>(cell.glossiness));
    ExpectColor(*generic, "generic_diffuse", kGenericDefaultDiffuse);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.3f));
    EXPECT_EQ(GetInteger(*generic, "generic_reflection_glossy_samples"), 8);
}

INSTANTIATE_TEST_SUITE_P(Cells, HardwoodTable, ::testing::ValuesIn(kHardwoodCells), CaseName());

class HardwoodTest : public TranslationTest {};

TEST_F(HardwoodTest, ImperfectionsFromTheColorGiveTwoCopiesOfTheColorTextureTheBumpOneEnabled) {
    const InstanceRef material = MakeMaterial("Hardwood", {{"hardwood_imperfections", 1}});
    IAssetInstance* texture = ConnectBitmap(*material, "hardwood_color", L"oak.png", false);
    const InstanceRef generic = Translate(&TranslateHardwood, *material, 2);
    ASSERT_NE(generic, nullptr);
    ExpectTextureCopy(*generic, "generic_diffuse", texture, false);
    ExpectTextureCopy(*generic, "generic_bump_map", texture, true);
    EXPECT_NE(GetConnection(*generic, "generic_diffuse").instance,
              GetConnection(*generic, "generic_bump_map").instance);
    ExpectColor(*generic, "generic_diffuse", kGenericDefaultDiffuse);
}

TEST_F(HardwoodTest, ImperfectionsFromTheColorWithoutAColorTextureGiveNoBumpMap) {
    const InstanceRef material = MakeMaterial("Hardwood", {{"hardwood_imperfections", 1}});
    ConnectBitmap(*material, "hardwood_imperfections_shader", L"knots.png");
    const InstanceRef generic = Translate(&TranslateHardwood, *material);
    ASSERT_NE(generic, nullptr);
    ExpectNoTexture(*generic, "generic_bump_map");
    ExpectNoTexture(*generic, "generic_diffuse");
}

TEST_F(HardwoodTest, OnlyImperfections2CopyTheImperfectionsShaderWithItsFlag) {
    for (const int imperfections : {0, 2, 3, -1}) {
        SCOPED_TRACE(imperfections);
        const InstanceRef material = MakeMaterial(
            "Hardwood",
            {{"hardwood_imperfections", imperfections}, {"hardwood_imperfections_amount", 0.8}});
        IAssetInstance* color = ConnectBitmap(*material, "hardwood_color", L"oak.png");
        IAssetInstance* shader =
            ConnectBitmap(*material, "hardwood_imperfections_shader", L"knots.png", false);
        const InstanceRef generic =
            Translate(&TranslateHardwood, *material, imperfections == 2 ? 2 : 1);
        ASSERT_NE(generic, nullptr);
        ExpectTextureCopy(*generic, "generic_diffuse", color, true);
        if (imperfections == 2) {
            ExpectTextureCopy(*generic, "generic_bump_map", shader, false);
        } else {
            ExpectNoTexture(*generic, "generic_bump_map");
        }
        EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.8f));
    }
}

TEST_F(HardwoodTest, TintAndApplicationDoNotChangeTheResult) {
    for (const int application : {0, 1, 2}) {
        for (const bool tint : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "application " << application << " tint " << tint);
            const InstanceRef material =
                MakeMaterial("Hardwood", {{"hardwood_finish", 2},
                                          {"hardwood_application", application},
                                          {"hardwood_tint_enabled", tint}});
            const InstanceRef generic = Translate(&TranslateHardwood, *material);
            ASSERT_NE(generic, nullptr);
            EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"),
                             static_cast<double>(0.375f));
            ExpectColor(*generic, "generic_diffuse", kGenericDefaultDiffuse);
        }
    }
}

TEST_F(HardwoodTest, GivesTheColorTextureBackOnceWhenGenericHasNeitherTarget) {
    ReloadLibrary([](nlohmann::json& library) {
        RemoveProperty(library, "Generic", "generic_diffuse");
        RemoveProperty(library, "Generic", "generic_bump_map");
    });
    const InstanceRef material = MakeMaterial("Hardwood", {{"hardwood_imperfections", 1}});
    ConnectBitmap(*material, "hardwood_color", L"oak.png");
    const InstanceRef generic = Translate(&TranslateHardwood, *material);
    ASSERT_NE(generic, nullptr);
}

// ---- PlasticVinyl ----

struct PlasticCell {
    const char* name;
    int type;
    int application;
    float glossiness;
    float transparency;
};

// clang-format off
const PlasticCell kPlasticCells[] = {
    {"Type0Application0", 0, 0, 0.8f, 0.0f},
    {"Type0Application1", 0, 1, 0.45f, 0.0f},
    {"Type0Application2", 0, 2, 0.2f, 0.0f},
    {"Type0OtherApplication", 0, 3, 1.0f, 0.0f},
    {"Type1Application0", 1, 0, 0.8f, 0.975f},
    {"Type1Application1", 1, 1, 0.45f, 0.95f},
    {"Type1Application2", 1, 2, 0.2f, 0.875f},
    {"Type1OtherApplication", 1, 3, 1.0f, 0.0f},
    {"Type1NegativeApplication", 1, -1, 1.0f, 0.0f},
    {"Type2Application0", 2, 0, 0.465f, 0.0f},
    {"Type2Application1", 2, 1, 0.465f, 0.0f},
    {"Type2Application2", 2, 2, 0.2f, 0.0f},
    {"Type2OtherApplication", 2, 5, 1.0f, 0.0f},
    {"OtherTypeApplication0", 3, 0, 1.0f, 0.0f},
    {"OtherTypeApplication1", 3, 1, 1.0f, 0.0f},
    {"OtherTypeApplication2", -1, 2, 1.0f, 0.0f},
    {"OtherTypeOtherApplication", 3, 3, 1.0f, 0.0f},
};
// clang-format on

class PlasticTable : public TranslationTest, public ::testing::WithParamInterface<PlasticCell> {};

TEST_P(PlasticTable, GivesGlossinessAndTransparency) {
    const PlasticCell& cell = GetParam();
    const InstanceRef material = MakeMaterial(
        "PlasticVinyl",
        {{"plasticvinyl_type", cell.type}, {"plasticvinyl_application", cell.application}});
    const InstanceRef generic = Translate(&TranslatePlasticVinyl, *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"),
                     static_cast<double>(cell.glossiness));
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_transparency"),
                     static_cast<double>(cell.transparency));
    ExpectColor(*generic, "generic_diffuse", kPlasticColor);
    EXPECT_EQ(GetInteger(*generic, "generic_reflection_glossy_samples"), 8);
    EXPECT_EQ(GetInteger(*generic, "generic_refraction_glossy_samples"), 12);
}

INSTANTIATE_TEST_SUITE_P(Cells, PlasticTable, ::testing::ValuesIn(kPlasticCells), CaseName());

const BumpPatternSchema kPlastic = {"PlasticVinyl",         &TranslatePlasticVinyl,
                                    "plasticvinyl_bump",    "plasticvinyl_bump_map",
                                    "plasticvinyl_pattern", "plasticvinyl_pattern_map"};

// PlasticVinyl reads both textures for the choice 1 only; the map prefers the pattern and
// the amount the bump.
// clang-format off
const BumpPatternCase kPlasticBumpCases[] = {
    {"NoTextures", 1, 1, false, false, true, Chosen::kNone, Chosen::kBump},
    {"BumpTexture", 1, 0, true, false, true, Chosen::kBump, Chosen::kBump},
    {"PatternTexture", 0, 1, false, true, true, Chosen::kPattern, Chosen::kPattern},
    {"BothTexturesPatternMapBumpAmount", 1, 1, true, true, true, Chosen::kPattern, Chosen::kBump},
    {"DisabledBothArrivesDisabled", 1, 1, true, true, false, Chosen::kPattern, Chosen::kBump},
    {"BumpChoice2ReadsNoBumpMap", 2, 0, true, false, true, Chosen::kNone, Chosen::kBump},
    {"PatternChoice2ReadsNoPattern", 1, 2, true, true, true, Chosen::kBump, Chosen::kBump},
};
// clang-format on

class PlasticBump : public TranslationTest,
                    public ::testing::WithParamInterface<BumpPatternCase> {};

TEST_P(PlasticBump, ChoosesTheMapAndTheAmount) {
    ExpectBumpAndPattern(kPlastic, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, PlasticBump, ::testing::ValuesIn(kPlasticBumpCases), CaseName());

// ---- WallPaint: finish x application ----

struct WallPaintCell {
    const char* name;
    int finish;
    int application;
    float glossiness;
};

// clang-format off
const WallPaintCell kWallPaintCells[] = {
    {"Finish0Application0", 0, 0, 0.3f},
    {"Finish0Application1", 0, 1, 0.3f},
    {"Finish0Application2", 0, 2, 0.3f},
    {"Finish0OtherApplication", 0, 3, 0.0f},
    {"Finish1Application0", 1, 0, 0.2f},
    {"Finish1Application1", 1, 1, 0.215f},
    {"Finish1Application2", 1, 2, 0.55f},
    {"Finish1OtherApplication", 1, 3, 0.0f},
    {"Finish2Application0", 2, 0, 0.28f},
    {"Finish2Application1", 2, 1, 0.335f},
    {"Finish2Application2", 2, 2, 0.3f},
    {"Finish2OtherApplication", 2, 3, 0.0f},
    {"Finish3Application0", 3, 0, 0.345f},
    {"Finish3Application1", 3, 1, 0.375f},
    {"Finish3Application2", 3, 2, 0.35f},
    {"Finish3OtherApplication", 3, 3, 0.0f},
    {"Finish4Application0", 4, 0, 0.37f},
    {"Finish4Application1", 4, 1, 0.445f},
    {"Finish4Application2", 4, 2, 0.4f},
    {"Finish4OtherApplication", 4, 3, 0.0f},
    {"Finish5Application0", 5, 0, 0.52f},
    {"Finish5Application1", 5, 1, 0.575f},
    {"Finish5Application2", 5, 2, 0.54f},
    {"Finish5OtherApplication", 5, 3, 0.0f},
    {"OtherFinishApplication0", 6, 0, 0.0f},
    {"OtherFinishApplication1", 6, 1, 0.0f},
    {"OtherFinishApplication2", 6, 2, 0.0f},
    {"OtherFinishOtherApplication", 6, 3, 0.0f},
    {"NegativeFinishApplication1", -1, 1, 0.0f},
    {"Finish5NegativeApplication", 5, -1, 0.0f},
};
// clang-format on

class WallPaintTable : public TranslationTest,
                       public ::testing::WithParamInterface<WallPaintCell> {};

TEST_P(WallPaintTable, GivesGlossinessAndTheColor) {
    const WallPaintCell& cell = GetParam();
    const InstanceRef material =
        MakeMaterial("WallPaint", {{"wallpaint_finish", cell.finish},
                                   {"wallpaint_application", cell.application},
                                   {"wallpaint_reflection_glossy_samples", 17}});
    const InstanceRef generic = Translate(&TranslateWallPaint, *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"),
                     static_cast<double>(cell.glossiness));
    ExpectColor(*generic, "generic_diffuse", kWallPaintColor);
    EXPECT_EQ(GetInteger(*generic, "generic_reflection_glossy_samples"), 17);
}

INSTANTIATE_TEST_SUITE_P(Cells, WallPaintTable, ::testing::ValuesIn(kWallPaintCells), CaseName());

class WallPaintTest : public TranslationTest {};

TEST_F(WallPaintTest, CarriesNoTextureButColorByObject) {
    const InstanceRef material = MakeMaterial("WallPaint", {{"wallpaint_color_by_object", true}});
    ConnectBitmap(*material, "wallpaint_color", L"roller.png");
    const InstanceRef generic = Translate(&TranslateWallPaint, *material);
    ASSERT_NE(generic, nullptr);
    ExpectNoTexture(*generic, "generic_diffuse");
    ExpectColor(*generic, "generic_diffuse", kWallPaintColor);
    EXPECT_TRUE(GetBoolean(*generic, "color_by_object"));
}

// ---- Fabric ----

struct FabricTypeCell {
    const char* name;
    int type;
    float transparency;
};

// clang-format off
const FabricTypeCell kFabricTypeCells[] = {
    {"Type0", 0, 0.35f},
    {"Type1", 1, 0.8f},
    {"Type2", 2, 0.0f},
    {"NegativeType", -1, 0.0f},
};
// clang-format on

class FabricTypeTable : public TranslationTest,
                        public ::testing::WithParamInterface<FabricTypeCell> {};

TEST_P(FabricTypeTable, GivesTransparency) {
    const FabricTypeCell& cell = GetParam();
    const InstanceRef material = MakeMaterial("Fabric", {{"fabric_type", cell.type}});
    const InstanceRef generic = Translate(&TranslateFabric, *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_transparency"),
                     static_cast<double>(cell.transparency));
    ExpectColor(*generic, "generic_diffuse", kFabricColor);
}

INSTANTIATE_TEST_SUITE_P(Cells, FabricTypeTable, ::testing::ValuesIn(kFabricTypeCells), CaseName());

struct FabricApplicationCell {
    const char* name;
    int application;
    float glossiness;
    float atZero;
    float atNinety;
};

// clang-format off
const FabricApplicationCell kFabricApplicationCells[] = {
    {"Application0", 0, 0.2f, 0.2f, 1.0f},
    {"Application1", 1, 0.45f, 0.05f, 0.9f},
    {"Application2", 2, 0.0f, 0.0f, 0.0f},
    {"NegativeApplication", -1, 0.0f, 0.0f, 0.0f},
};
// clang-format on

class FabricApplicationTable : public TranslationTest,
                               public ::testing::WithParamInterface<FabricApplicationCell> {};

TEST_P(FabricApplicationTable, GivesGlossinessAndReflectivities) {
    const FabricApplicationCell& cell = GetParam();
    const InstanceRef material = MakeMaterial("Fabric", {{"fabric_application", cell.application}});
    const InstanceRef generic = Translate(&TranslateFabric, *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"),
                     static_cast<double>(cell.glossiness));
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_0deg"),
                     static_cast<double>(cell.atZero) * 0.65);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_90deg"),
                     static_cast<double>(cell.atNinety) * 0.65);
    EXPECT_EQ(GetInteger(*generic, "generic_reflection_glossy_samples"), 8);
}

INSTANTIATE_TEST_SUITE_P(Cells, FabricApplicationTable,
                         ::testing::ValuesIn(kFabricApplicationCells), CaseName());

class FabricTest : public TranslationTest {};

TEST_F(FabricTest, OnlyTheBumpChoice2CopiesTheBumpMap) {
    for (const int choice : {0, 1, 2, 3}) {
        SCOPED_TRACE(choice);
        const InstanceRef material =
            MakeMaterial("Fabric", {{"fabric_bump", choice}, {"fabric_bump_amount", 0.65}});
        IAssetInstance* texture = ConnectBitmap(*material, "fabric_bump_map", L"weave.png", false);
        const InstanceRef generic = Translate(&TranslateFabric, *material, choice == 2 ? 1 : 0);
        ASSERT_NE(generic, nullptr);
        if (choice == 2) {
            ExpectTextureCopy(*generic, "generic_bump_map", texture, false);
        } else {
            ExpectNoTexture(*generic, "generic_bump_map");
        }
        EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.65f));
    }
}

TEST_F(FabricTest, CarriesTheColorTextureAsACopy) {
    const InstanceRef material = Make("Fabric");
    IAssetInstance* texture = ConnectBitmap(*material, "fabric_color", L"weave.png", false);
    const InstanceRef generic = Translate(&TranslateFabric, *material, 1);
    ASSERT_NE(generic, nullptr);
    ExpectTextureCopy(*generic, "generic_diffuse", texture, false);
    ExpectColor(*generic, "generic_diffuse", kGenericDefaultDiffuse);
}

}  // namespace
}  // namespace vlrnasset_converters::generic_translation::testing
