/*
 * Pins how Hardwood, PlasticVinyl, WallPaint and Fabric materials turn into a Generic one. The
 * decision tables feed parameterised suites: a row sets one or two integer choices on the source
 * material and names the Generic values they must give, while the table's shared lists hold inputs
 * and results common to its rows. Texture handling needs connected bitmaps, so it is mostly tested
 * by hand-written cases that build a material, attach bitmaps, translate and then read the Generic
 * back. Where a translation must leave a property alone, the tests expect the Generic default
 * there.
 */
#include <gtest/gtest.h>

#include "TranslationTestSupport.h"

namespace vlrnasset_converters::generic_translation::testing {
namespace {

// Expected wherever a translation writes no colour. It differs from the material colours below, so
// a colour copied by mistake shows up.
constexpr Color kGenericDefaultDiffuse = {0.11, 0.22, 0.33, 0.44};
// The tests never set this colour on a material themselves; it has to agree with what the test
// library gives PlasticVinyl. The same holds for the WallPaint and Fabric colours below.
constexpr Color kPlasticColor = {0.2, 0.5, 0.8, 1.0};
constexpr Color kWallPaintColor = {0.8, 0.7, 0.6, 0.9};
// Reaches generic_diffuse when fabric_color has no texture. With a texture connected, the Generic
// default stays instead.
constexpr Color kFabricColor = {0.3, 0.2, 0.6, 1.0};

// ---- Hardwood ----

DecisionCase HardwoodCase(const char* name, int finish, float glossiness) {
    // Finishes 0 to 3 have their own glossiness. Finish 4, unknown values such as 9 and negative
    // ones share the fallback 1.0, so a row for a new finish must be added before the fallback
    // rows stop covering it.
    return {name, {{"hardwood_finish", finish}}, {{"generic_glossiness", Float(glossiness)}}};
}

// Hardwood never writes a colour.
// clang-format off
const DecisionTable kHardwoodTable = {"Hardwood", {},
    {{"generic_diffuse", kGenericDefaultDiffuse}, {"generic_bump_amount", Float(0.3f)},
     {"generic_reflection_glossy_samples", 8}}, {
    HardwoodCase("Finish0", 0, 0.7f),
    HardwoodCase("Finish1", 1, 0.55f),
    HardwoodCase("Finish2", 2, 0.375f),
    HardwoodCase("Finish3", 3, 0.275f),
    HardwoodCase("Finish4", 4, 1.0f),
    HardwoodCase("OtherFinish", 9, 1.0f),
    HardwoodCase("NegativeFinish", -1, 1.0f),
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Hardwood, DecisionTableTest, ::testing::ValuesIn(CasesOf(kHardwoodTable)),
                         CaseName());

// Adds nothing to the base fixture; it gives these tests their own suite name, which TEST_F takes
// from the class.
class HardwoodTest : public TranslationTest {};

// With hardwood_imperfections at 1 the colour texture serves two targets. The source bitmap is
// connected disabled to tell the copies apart: the diffuse copy keeps that flag, while the bump
// copy is enabled regardless.
TEST_F(HardwoodTest, ImperfectionsFromTheColorGiveTwoCopiesOfTheColorTextureTheBumpOneEnabled) {
    const InstanceRef material = MakeMaterial("Hardwood", {{"hardwood_imperfections", 1}});
    IAssetInstance* texture = ConnectBitmap(*material, "hardwood_color", L"oak.png", false);
    // The last argument follows the number of textures the result should carry: 2 here, for
    // diffuse and bump. Tests that expect none leave it out.
    const InstanceRef generic = Translate(TranslationOf("Hardwood"), *material, 2);
    // Stops the test here on failure, because the checks below dereference the result.
    ASSERT_NE(generic, nullptr);
    ExpectTextureCopy(*generic, "generic_diffuse", texture, false);
    ExpectTextureCopy(*generic, "generic_bump_map", texture, true);
    // The two targets must hold separate instances. One shared copy would let a later change to
    // the bump texture alter the diffuse one too.
    EXPECT_NE(GetConnection(*generic, "generic_diffuse").instance,
              GetConnection(*generic, "generic_bump_map").instance);
    // A connected texture does not bring a colour with it, so the plain value behind the diffuse
    // texture is still the default.
    ExpectColor(*generic, "generic_diffuse", kGenericDefaultDiffuse);
}

// Choice 1 takes its bump from the colour texture alone. When that is absent there is no fallback
// to the imperfections shader.
TEST_F(HardwoodTest, ImperfectionsFromTheColorWithoutAColorTextureGiveNoBumpMap) {
    const InstanceRef material = MakeMaterial("Hardwood", {{"hardwood_imperfections", 1}});
    // Connected as a decoy: it would appear on generic_bump_map if choice 1 read the shader.
    ConnectBitmap(*material, "hardwood_imperfections_shader", L"knots.png");
    const InstanceRef generic = Translate(TranslationOf("Hardwood"), *material);
    ASSERT_NE(generic, nullptr);
    ExpectNoTexture(*generic, "generic_bump_map");
    ExpectNoTexture(*generic, "generic_diffuse");
}

// Choice 1 is left out of the loop because it draws on the colour texture and has its own tests
// above. The values 3 and -1 stand for choices outside the known ones.
TEST_F(HardwoodTest, OnlyImperfections2CopyTheImperfectionsShaderWithItsFlag) {
    for (const int imperfections : {0, 2, 3, -1}) {
        SCOPED_TRACE(imperfections);
        const InstanceRef material = MakeMaterial(
            "Hardwood",
            {{"hardwood_imperfections", imperfections}, {"hardwood_imperfections_amount", 0.8}});
        IAssetInstance* color = ConnectBitmap(*material, "hardwood_color", L"oak.png");
        // Connected disabled, unlike the colour texture, so the check for choice 2 proves both
        // that the bump comes from the shader and that its flag is kept.
        IAssetInstance* shader =
            ConnectBitmap(*material, "hardwood_imperfections_shader", L"knots.png", false);
        // Choice 2 yields two textures, diffuse and bump. The other choices yield just the diffuse
        // one.
        const InstanceRef generic =
            Translate(TranslationOf("Hardwood"), *material, imperfections == 2 ? 2 : 1);
        ASSERT_NE(generic, nullptr);
        // The colour texture arrives for all the choices in the loop, and stays enabled because
        // ConnectBitmap was called without a flag.
        ExpectTextureCopy(*generic, "generic_diffuse", color, true);
        if (imperfections == 2) {
            ExpectTextureCopy(*generic, "generic_bump_map", shader, false);
        } else {
            ExpectNoTexture(*generic, "generic_bump_map");
        }
        // The amount is carried over even when no bump map is. It passes through float on the way,
        // so the expected value is 0.8f widened to double, about 0.8000000119; comparing with
        // plain 0.8 would fail, as EXPECT_DOUBLE_EQ tolerates just 4 ULPs.
        EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.8f));
    }
}

// Finish stays at 2 while the other two inputs run through six combinations, so a glossiness other
// than 0.375 means that one of them has leaked into the result.
TEST_F(HardwoodTest, TintAndApplicationDoNotChangeTheResult) {
    for (const int application : {0, 1, 2}) {
        for (const bool tint : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "application " << application << " tint " << tint);
            const InstanceRef material =
                MakeMaterial("Hardwood", {{"hardwood_finish", 2},
                                          {"hardwood_application", application},
                                          {"hardwood_tint_enabled", tint}});
            const InstanceRef generic = Translate(TranslationOf("Hardwood"), *material);
            ASSERT_NE(generic, nullptr);
            EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"),
                             static_cast<double>(0.375f));
            ExpectColor(*generic, "generic_diffuse", kGenericDefaultDiffuse);
        }
    }
}

// Choice 1 would normally send the colour texture to both diffuse and bump. With both properties
// gone from Generic there is nowhere to connect a copy, and the translation must still return a
// material.
TEST_F(HardwoodTest, GivesTheColorTextureBackOnceWhenGenericHasNeitherTarget) {
    // Must run before MakeMaterial, so that the translation works against the edited definitions.
    ReloadLibrary([](nlohmann::json& library) {
        RemoveProperty(library, "Generic", "generic_diffuse");
        RemoveProperty(library, "Generic", "generic_bump_map");
    });
    const InstanceRef material = MakeMaterial("Hardwood", {{"hardwood_imperfections", 1}});
    ConnectBitmap(*material, "hardwood_color", L"oak.png");
    const InstanceRef generic = Translate(TranslationOf("Hardwood"), *material);
    ASSERT_NE(generic, nullptr);
}

// ---- PlasticVinyl ----

DecisionCase PlasticCase(const char* name, int type, int application, float glossiness,
                         float transparency) {
    // Type and application are decided together. Types 0 and 1 share the glossiness steps 0.8,
    // 0.45 and 0.2, but type 1 alone is transparent, and just for applications 0 to 2: type 1 with
    // application 1 gives 0.45 and 0.95. Type 2 gives 0.465 for both 0 and 1. An unknown type or
    // application falls back to glossiness 1.0 and transparency 0.0.
    return {
        name,
        {{"plasticvinyl_type", type}, {"plasticvinyl_application", application}},
        {{"generic_glossiness", Float(glossiness)}, {"generic_transparency", Float(transparency)}}};
}

// clang-format off
const DecisionTable kPlasticTable = {"PlasticVinyl", {},
    {{"generic_diffuse", kPlasticColor}, {"generic_reflection_glossy_samples", 8},
     {"generic_refraction_glossy_samples", 12}}, {
    PlasticCase("Type0Application0", 0, 0, 0.8f, 0.0f),
    PlasticCase("Type0Application1", 0, 1, 0.45f, 0.0f),
    PlasticCase("Type0Application2", 0, 2, 0.2f, 0.0f),
    PlasticCase("Type0OtherApplication", 0, 3, 1.0f, 0.0f),
    PlasticCase("Type1Application0", 1, 0, 0.8f, 0.975f),
    PlasticCase("Type1Application1", 1, 1, 0.45f, 0.95f),
    PlasticCase("Type1Application2", 1, 2, 0.2f, 0.875f),
    PlasticCase("Type1OtherApplication", 1, 3, 1.0f, 0.0f),
    PlasticCase("Type1NegativeApplication", 1, -1, 1.0f, 0.0f),
    PlasticCase("Type2Application0", 2, 0, 0.465f, 0.0f),
    PlasticCase("Type2Application1", 2, 1, 0.465f, 0.0f),
    PlasticCase("Type2Application2", 2, 2, 0.2f, 0.0f),
    PlasticCase("Type2OtherApplication", 2, 5, 1.0f, 0.0f),
    PlasticCase("OtherTypeApplication0", 3, 0, 1.0f, 0.0f),
    PlasticCase("OtherTypeApplication1", 3, 1, 1.0f, 0.0f),
    PlasticCase("OtherTypeApplication2", -1, 2, 1.0f, 0.0f),
    PlasticCase("OtherTypeOtherApplication", 3, 3, 1.0f, 0.0f),
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(PlasticVinyl, DecisionTableTest,
                         ::testing::ValuesIn(CasesOf(kPlasticTable)), CaseName());

// PlasticVinyl reads both textures for the choice 1 only; the map prefers the pattern and
// the amount the bump.
// clang-format off
const BumpPatternTable kPlasticBump = {"PlasticVinyl", "plasticvinyl_bump",
                                       "plasticvinyl_bump_map", "plasticvinyl_pattern",
                                       "plasticvinyl_pattern_map", {
    {"NoTextures", 1, 1, false, false, true, Chosen::kNone, Chosen::kBump},
    {"BumpTexture", 1, 0, true, false, true, Chosen::kBump, Chosen::kBump},
    {"PatternTexture", 0, 1, false, true, true, Chosen::kPattern, Chosen::kPattern},
    {"BothTexturesPatternMapBumpAmount", 1, 1, true, true, true, Chosen::kPattern, Chosen::kBump},
    {"DisabledBothArrivesDisabled", 1, 1, true, true, false, Chosen::kPattern, Chosen::kBump},
    {"BumpChoice2ReadsNoBumpMap", 2, 0, true, false, true, Chosen::kNone, Chosen::kBump},
    {"PatternChoice2ReadsNoPattern", 1, 2, true, true, true, Chosen::kBump, Chosen::kBump},
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(PlasticVinyl, BumpPatternTest, ::testing::ValuesIn(CasesOf(kPlasticBump)),
                         CaseName());

// ---- WallPaint: finish x application ----

DecisionCase WallPaintCase(const char* name, int finish, int application, float glossiness) {
    // An unknown finish or application gives 0.0 here, while Hardwood and PlasticVinyl fall back
    // to 1.0. The known values follow no simple progression: finish 1 runs 0.2, 0.215, 0.55 over
    // the applications and finish 2 runs 0.28, 0.335, 0.3, so each pair needs its own row.
    return {name,
            {{"wallpaint_finish", finish}, {"wallpaint_application", application}},
            {{"generic_glossiness", Float(glossiness)}}};
}

// WallPaint keeps its colour and copies its own sample count.
// clang-format off
const DecisionTable kWallPaintTable = {"WallPaint", {{"wallpaint_reflection_glossy_samples", 17}},
    {{"generic_diffuse", kWallPaintColor}, {"generic_reflection_glossy_samples", 17}}, {
    WallPaintCase("Finish0Application0", 0, 0, 0.3f),
    WallPaintCase("Finish0Application1", 0, 1, 0.3f),
    WallPaintCase("Finish0Application2", 0, 2, 0.3f),
    WallPaintCase("Finish0OtherApplication", 0, 3, 0.0f),
    WallPaintCase("Finish1Application0", 1, 0, 0.2f),
    WallPaintCase("Finish1Application1", 1, 1, 0.215f),
    WallPaintCase("Finish1Application2", 1, 2, 0.55f),
    WallPaintCase("Finish1OtherApplication", 1, 3, 0.0f),
    WallPaintCase("Finish2Application0", 2, 0, 0.28f),
    WallPaintCase("Finish2Application1", 2, 1, 0.335f),
    WallPaintCase("Finish2Application2", 2, 2, 0.3f),
    WallPaintCase("Finish2OtherApplication", 2, 3, 0.0f),
    WallPaintCase("Finish3Application0", 3, 0, 0.345f),
    WallPaintCase("Finish3Application1", 3, 1, 0.375f),
    WallPaintCase("Finish3Application2", 3, 2, 0.35f),
    WallPaintCase("Finish3OtherApplication", 3, 3, 0.0f),
    WallPaintCase("Finish4Application0", 4, 0, 0.37f),
    WallPaintCase("Finish4Application1", 4, 1, 0.445f),
    WallPaintCase("Finish4Application2", 4, 2, 0.4f),
    WallPaintCase("Finish4OtherApplication", 4, 3, 0.0f),
    WallPaintCase("Finish5Application0", 5, 0, 0.52f),
    WallPaintCase("Finish5Application1", 5, 1, 0.575f),
    WallPaintCase("Finish5Application2", 5, 2, 0.54f),
    WallPaintCase("Finish5OtherApplication", 5, 3, 0.0f),
    WallPaintCase("OtherFinishApplication0", 6, 0, 0.0f),
    WallPaintCase("OtherFinishApplication1", 6, 1, 0.0f),
    WallPaintCase("OtherFinishApplication2", 6, 2, 0.0f),
    WallPaintCase("OtherFinishOtherApplication", 6, 3, 0.0f),
    WallPaintCase("NegativeFinishApplication1", -1, 1, 0.0f),
    WallPaintCase("Finish5NegativeApplication", 5, -1, 0.0f),
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(WallPaint, DecisionTableTest,
                         ::testing::ValuesIn(CasesOf(kWallPaintTable)), CaseName());

class WallPaintTest : public TranslationTest {};

// WallPaint takes the opposite route to Fabric: a texture on the colour is dropped and the plain
// colour is still written.
TEST_F(WallPaintTest, CarriesNoTextureButColorByObject) {
    const InstanceRef material = MakeMaterial("WallPaint", {{"wallpaint_color_by_object", true}});
    ConnectBitmap(*material, "wallpaint_color", L"roller.png");
    const InstanceRef generic = Translate(TranslationOf("WallPaint"), *material);
    ASSERT_NE(generic, nullptr);
    ExpectNoTexture(*generic, "generic_diffuse");
    // The connected bitmap must not stop the colour from being copied.
    ExpectColor(*generic, "generic_diffuse", kWallPaintColor);
    EXPECT_TRUE(GetBoolean(*generic, "color_by_object"));
}

// ---- Fabric ----

DecisionCase FabricTypeCase(const char* name, int type, float transparency) {
    // Type 0 gives 0.35 and type 1 gives 0.8; other types, negative ones included, are opaque. The
    // application is not set here, because the table further down tests it separately.
    return {name, {{"fabric_type", type}}, {{"generic_transparency", Float(transparency)}}};
}

// clang-format off
const DecisionTable kFabricTypeTable = {"Fabric", {}, {{"generic_diffuse", kFabricColor}}, {
    FabricTypeCase("Type0", 0, 0.35f),
    FabricTypeCase("Type1", 1, 0.8f),
    FabricTypeCase("Type2", 2, 0.0f),
    FabricTypeCase("NegativeType", -1, 0.0f),
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(FabricType, DecisionTableTest,
                         ::testing::ValuesIn(CasesOf(kFabricTypeTable)), CaseName());

DecisionCase FabricApplicationCase(const char* name, int application, float glossiness,
                                   float atZero, float atNinety) {
    // Both reflectivities are scaled by 0.65 in double, after the factor has been narrowed to
    // float. Application 0 thus expects about 0.2 * 0.65 = 0.13 at 0 degrees and 0.65 at 90
    // degrees; application 1 expects about 0.0325 and 0.585. Unknown applications give zero for
    // all three values.
    return {name,
            {{"fabric_application", application}},
            {{"generic_glossiness", Float(glossiness)},
             {"generic_reflectivity_at_0deg", Float(atZero) * 0.65},
             {"generic_reflectivity_at_90deg", Float(atNinety) * 0.65}}};
}

// clang-format off
const DecisionTable kFabricApplicationTable = {"Fabric", {},
    {{"generic_reflection_glossy_samples", 8}}, {
    FabricApplicationCase("Application0", 0, 0.2f, 0.2f, 1.0f),
    FabricApplicationCase("Application1", 1, 0.45f, 0.05f, 0.9f),
    FabricApplicationCase("Application2", 2, 0.0f, 0.0f, 0.0f),
    FabricApplicationCase("NegativeApplication", -1, 0.0f, 0.0f, 0.0f),
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(FabricApplication, DecisionTableTest,
                         ::testing::ValuesIn(CasesOf(kFabricApplicationTable)), CaseName());

class FabricTest : public TranslationTest {};

// The bitmap is connected in all four rounds, so its absence for choices 0, 1 and 3 comes from the
// choice and not from a missing input.
TEST_F(FabricTest, OnlyTheBumpChoice2CopiesTheBumpMap) {
    for (const int choice : {0, 1, 2, 3}) {
        SCOPED_TRACE(choice);
        const InstanceRef material =
            MakeMaterial("Fabric", {{"fabric_bump", choice}, {"fabric_bump_amount", 0.65}});
        IAssetInstance* texture = ConnectBitmap(*material, "fabric_bump_map", L"weave.png", false);
        // One texture is expected for choice 2 and none otherwise.
        const InstanceRef generic =
            Translate(TranslationOf("Fabric"), *material, choice == 2 ? 1 : 0);
        ASSERT_NE(generic, nullptr);
        if (choice == 2) {
            ExpectTextureCopy(*generic, "generic_bump_map", texture, false);
        } else {
            ExpectNoTexture(*generic, "generic_bump_map");
        }
        // Written whatever the choice, so the Generic can hold a bump amount without a bump map.
        EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.65f));
    }
}

// The copy keeps the disabled flag of its source, unlike the bump copy that Hardwood makes from
// its colour texture.
TEST_F(FabricTest, CarriesTheColorTextureAsACopy) {
    const InstanceRef material = Make("Fabric");
    IAssetInstance* texture = ConnectBitmap(*material, "fabric_color", L"weave.png", false);
    const InstanceRef generic = Translate(TranslationOf("Fabric"), *material, 1);
    ASSERT_NE(generic, nullptr);
    ExpectTextureCopy(*generic, "generic_diffuse", texture, false);
    // Texture and colour exclude each other for Fabric: once the texture is carried, the
    // material's own colour is not written.
    ExpectColor(*generic, "generic_diffuse", kGenericDefaultDiffuse);
}

}  // namespace
}  // namespace vlrnasset_converters::generic_translation::testing
