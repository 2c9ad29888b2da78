/*
 * Pins how Metal, MetallicPaint and Mirror materials turn into a Generic one. Metal's colour and
 * glossiness depend on type and finish together, so they are checked by a decision table run as a
 * parameterised suite. The remaining tests build a material, connect a bitmap where one matters,
 * translate and read the Generic back. Some edit the library first, to see what happens when a
 * definition is missing or a property has another type. Values that a translation must not write
 * are compared with the Generic defaults.
 */
#include <gtest/gtest.h>

#include "TranslationTestSupport.h"

namespace vlrnasset_converters::generic_translation::testing {
namespace {

// Fixture values the translations carry over.
constexpr Color kMetalColor = {0.3, 0.4, 0.5, 0.6};
// Expected with or without a texture on the base colour, since MetallicPaint carries both.
constexpr Color kMetallicPaintColor = {0.7, 0.1, 0.1, 1.0};
constexpr Color kMirrorTint = {0.9, 0.95, 1.0, 0.5};
// Not a value carried over from a material: finding it in the result means that no colour was
// written.
constexpr Color kGenericDefaultDiffuse = {0.11, 0.22, 0.33, 0.44};

// ---- Metal: type x finish, with colours ----

DecisionCase MetalCase(const char* name, int type, int finish, const Color& color,
                       float glossiness) {
    // Type picks the colour and, with finish, the glossiness. Type 1 alone uses the material's own
    // colour and stays at 0.3 for all finishes, and type 7 likewise stays at 0.225. Type 0 changes
    // colour with the finish: finish 3 gives 0.808, 0.824, 0.839 instead of 0.957 three times. For
    // the other known types, an unknown finish keeps the colour and gives glossiness 1.0; an
    // unknown type gives white and 1.0. The fixed colours have alpha 0.0, unlike the copied one.
    return {name,
            {{"metal_type", type}, {"metal_finish", finish}},
            {{"generic_diffuse", color}, {"generic_glossiness", Float(glossiness)}}};
}

// clang-format off
const DecisionTable kMetalTable = {"Metal", {},
    {{"generic_bump_amount", Float(0.3f)}, {"generic_reflection_glossy_samples", 8}}, {
    MetalCase("Type0Finish0", 0, 0, Color{0.957, 0.957, 0.957, 0.0}, 1.0f),
    MetalCase("Type0Finish1", 0, 1, Color{0.957, 0.957, 0.957, 0.0}, 0.425f),
    MetalCase("Type0Finish2", 0, 2, Color{0.957, 0.957, 0.957, 0.0}, 0.225f),
    MetalCase("Type0Finish3", 0, 3, Color{0.808, 0.824, 0.839, 0.0}, 0.2f),
    MetalCase("Type0OtherFinish", 0, 4, Color{0.957, 0.957, 0.957, 0.0}, 1.0f),
    MetalCase("Type1Finish0", 1, 0, kMetalColor, 0.3f),
    MetalCase("Type1Finish1", 1, 1, kMetalColor, 0.3f),
    MetalCase("Type1Finish2", 1, 2, kMetalColor, 0.3f),
    MetalCase("Type1Finish3", 1, 3, kMetalColor, 0.3f),
    MetalCase("Type1OtherFinish", 1, 4, kMetalColor, 0.3f),
    MetalCase("Type2Finish0", 2, 0, Color{0.957, 0.957, 0.957, 0.0}, 0.92f),
    MetalCase("Type2Finish1", 2, 1, Color{0.957, 0.957, 0.957, 0.0}, 0.5f),
    MetalCase("Type2Finish2", 2, 2, Color{0.957, 0.957, 0.957, 0.0}, 0.275f),
    MetalCase("Type2Finish3", 2, 3, Color{0.957, 0.957, 0.957, 0.0}, 0.225f),
    MetalCase("Type2OtherFinish", 2, 4, Color{0.957, 0.957, 0.957, 0.0}, 1.0f),
    MetalCase("Type3Finish0", 3, 0, Color{0.737, 0.314, 0.184, 0.0}, 0.9f),
    MetalCase("Type3Finish1", 3, 1, Color{0.737, 0.314, 0.184, 0.0}, 0.6f),
    MetalCase("Type3Finish2", 3, 2, Color{0.737, 0.314, 0.184, 0.0}, 0.225f),
    MetalCase("Type3Finish3", 3, 3, Color{0.737, 0.314, 0.184, 0.0}, 0.275f),
    MetalCase("Type3OtherFinish", 3, 4, Color{0.737, 0.314, 0.184, 0.0}, 1.0f),
    MetalCase("Type4Finish0", 4, 0, Color{0.796, 0.604, 0.231, 0.0}, 0.9f),
    MetalCase("Type4Finish1", 4, 1, Color{0.796, 0.604, 0.231, 0.0}, 0.6f),
    MetalCase("Type4Finish2", 4, 2, Color{0.796, 0.604, 0.231, 0.0}, 0.225f),
    MetalCase("Type4Finish3", 4, 3, Color{0.796, 0.604, 0.231, 0.0}, 0.275f),
    MetalCase("Type4OtherFinish", 4, 4, Color{0.796, 0.604, 0.231, 0.0}, 1.0f),
    MetalCase("Type5Finish0", 5, 0, Color{0.412, 0.302, 0.231, 0.0}, 0.9f),
    MetalCase("Type5Finish1", 5, 1, Color{0.412, 0.302, 0.231, 0.0}, 0.6f),
    MetalCase("Type5Finish2", 5, 2, Color{0.412, 0.302, 0.231, 0.0}, 0.25f),
    MetalCase("Type5Finish3", 5, 3, Color{0.412, 0.302, 0.231, 0.0}, 0.275f),
    MetalCase("Type5OtherFinish", 5, 4, Color{0.412, 0.302, 0.231, 0.0}, 1.0f),
    MetalCase("Type6Finish0", 6, 0, Color{0.745, 0.737, 0.729, 0.0}, 0.9f),
    MetalCase("Type6Finish1", 6, 1, Color{0.745, 0.737, 0.729, 0.0}, 0.6f),
    MetalCase("Type6Finish2", 6, 2, Color{0.745, 0.737, 0.729, 0.0}, 0.225f),
    MetalCase("Type6Finish3", 6, 3, Color{0.745, 0.737, 0.729, 0.0}, 0.275f),
    MetalCase("Type6OtherFinish", 6, 4, Color{0.745, 0.737, 0.729, 0.0}, 1.0f),
    MetalCase("Type7Finish0", 7, 0, Color{0.647, 0.678, 0.694, 0.0}, 0.225f),
    MetalCase("Type7Finish1", 7, 1, Color{0.647, 0.678, 0.694, 0.0}, 0.225f),
    MetalCase("Type7Finish2", 7, 2, Color{0.647, 0.678, 0.694, 0.0}, 0.225f),
    MetalCase("Type7Finish3", 7, 3, Color{0.647, 0.678, 0.694, 0.0}, 0.225f),
    MetalCase("Type7OtherFinish", 7, 4, Color{0.647, 0.678, 0.694, 0.0}, 0.225f),
    MetalCase("OtherTypeFinish0", 8, 0, Color{1.0, 1.0, 1.0, 0.0}, 1.0f),
    MetalCase("OtherTypeFinish1", 8, 1, Color{1.0, 1.0, 1.0, 0.0}, 1.0f),
    MetalCase("OtherTypeFinish2", 8, 2, Color{1.0, 1.0, 1.0, 0.0}, 1.0f),
    MetalCase("OtherTypeFinish3", 8, 3, Color{1.0, 1.0, 1.0, 0.0}, 1.0f),
    MetalCase("OtherTypeOtherFinish", 8, 4, Color{1.0, 1.0, 1.0, 0.0}, 1.0f),
    MetalCase("NegativeTypeFinish0", -1, 0, Color{1.0, 1.0, 1.0, 0.0}, 1.0f),
    MetalCase("Type9Finish2", 9, 2, Color{1.0, 1.0, 1.0, 0.0}, 1.0f),
    MetalCase("Type3NegativeFinish", 3, -1, Color{0.737, 0.314, 0.184, 0.0}, 1.0f),
    MetalCase("Type0NegativeFinish", 0, -1, Color{0.957, 0.957, 0.957, 0.0}, 1.0f),
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Metal, DecisionTableTest, ::testing::ValuesIn(CasesOf(kMetalTable)),
                         CaseName());

// Also hosts the Mirror test at the end, which needs nothing beyond the base fixture.
class MetalTranslationTest : public TranslationTest {};

// Patterns 0 and 3 check that a connected shader is ignored unless the pattern is 4.
TEST_F(MetalTranslationTest, ThePatternChoice4CopiesThePatternShaderOntoTheBumpMap) {
    const struct {
        const char* name;
        int pattern;
        // Flag given to the source bitmap. For pattern 4 the copy must show the same one.
        bool enabled;
        // The expected outcome, not part of the setup: the bitmap is attached to
        // metal_pattern_shader in all the rows.
        bool connected;
    } rows[] = {{"Pattern4", 4, true, true},
                {"Pattern4Disabled", 4, false, true},
                {"Pattern3", 3, true, false},
                {"Pattern0", 0, true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const InstanceRef material =
            MakeMaterial("Metal", {{"metal_pattern", row.pattern}, {"metal_pattern_height", 0.65}});
        IAssetInstance* texture =
            ConnectBitmap(*material, "metal_pattern_shader", L"knurl.png", row.enabled);
        // A copied shader counts as one texture; a row that ignores it expects none.
        const InstanceRef generic =
            Translate(TranslationOf("Metal"), *material, row.connected ? 1 : 0);
        ASSERT_NE(generic, nullptr);
        if (row.connected) {
            ExpectTextureCopy(*generic, "generic_bump_map", texture, row.enabled);
        } else {
            ExpectNoTexture(*generic, "generic_bump_map");
        }
        // The height is written for all four rows, even those without a bump map. The shared 0.3
        // in the table above applies when no height is set.
        EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.65f));
    }
}

// Type 1 is chosen because it is the type that reads metal_color. With another type the colour
// check could not show that the plain value survives next to a dropped texture.
TEST_F(MetalTranslationTest, ATextureOnTheMetalColorIsNotCarriedOver) {
    const InstanceRef material =
        MakeMaterial("Metal", {{"metal_type", 1}, {"metal_color_by_object", true}});
    ConnectBitmap(*material, "metal_color", L"brushed.png");
    const InstanceRef generic = Translate(TranslationOf("Metal"), *material);
    ASSERT_NE(generic, nullptr);
    ExpectNoTexture(*generic, "generic_diffuse");
    ExpectColor(*generic, "generic_diffuse", kMetalColor);
    EXPECT_TRUE(GetBoolean(*generic, "color_by_object"));
}

// ---- MetallicPaint ----

class MetallicPaintTest : public TranslationTest {};

// Any finish tested here other than 0 counts as peeling, -1 included. The bump amount is the peel
// amount times 5, so 0.5 gives 2.5 and 0.25 gives 1.25.
TEST_F(MetallicPaintTest, APeelingFinishBecomesAnEmptyEnabledBitmapAndAScaledBumpAmount) {
    const struct {
        const char* name;
        int finish;
        double peel;
        // Kept as float because the product is rounded there. 0.3f * 5.0f comes to 1.5 in float,
        // whereas multiplying the widened 0.3f in double gives about 1.50000006, too far off for
        // EXPECT_DOUBLE_EQ.
        float expectedAmount;
    } rows[] = {{"Finish2Peel05", 2, 0.5, 0.5f * 5.0f},
                {"Finish1Peel03", 1, 0.3, 0.3f * 5.0f},
                {"NegativeFinish", -1, 0.25, 0.25f * 5.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const InstanceRef material = MakeMaterial(
            "MetallicPaint",
            {{"metallicpaint_finish", row.finish}, {"metallicpaint_finish_peelamount", row.peel}});
        // One texture is expected although the test connects none: the translation creates this
        // bitmap itself.
        const InstanceRef generic = Translate(TranslationOf("MetallicPaint"), *material, 1);
        ASSERT_NE(generic, nullptr);
        const Connection bump = GetConnection(*generic, "generic_bump_map");
        EXPECT_EQ(bump.count, 1);
        // An assertion, not an expectation, because the next lines dereference the instance.
        ASSERT_NE(bump.instance, nullptr);
        EXPECT_EQ(GetDefinitionName(*bump.instance), "UnifiedBitmap");
        EXPECT_EQ(GetUri(*bump.instance, "unifiedbitmap_Bitmap"), L"");
        EXPECT_TRUE(bump.enabled);
        EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"),
                         static_cast<double>(row.expectedAmount));
    }
}

// The peel amount is set to 0.5 on purpose. Finish 0 must ignore it and write 1.0, neither the
// scaled 2.5 nor the Generic default 0.456.
TEST_F(MetallicPaintTest, AnUnpeeledFinishHasBumpAmount1AndNoBitmap) {
    const InstanceRef material = MakeMaterial(
        "MetallicPaint", {{"metallicpaint_finish", 0}, {"metallicpaint_finish_peelamount", 0.5}});
    const InstanceRef generic = Translate(TranslationOf("MetallicPaint"), *material);
    ASSERT_NE(generic, nullptr);
    ExpectNoTexture(*generic, "generic_bump_map");
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), 1.0);
}

// Without the UnifiedBitmap definition no bitmap can be created. The translation must still
// succeed and write 0.5 * 5 = 2.5, so the amount does not depend on the bitmap.
TEST_F(MetallicPaintTest, WithoutAUnifiedBitmapTheBumpAmountIsStillScaled) {
    ReloadLibrary([](nlohmann::json& library) { RemoveDefinition(library, "UnifiedBitmap"); });
    const InstanceRef material = MakeMaterial(
        "MetallicPaint", {{"metallicpaint_finish", 2}, {"metallicpaint_finish_peelamount", 0.5}});
    const InstanceRef generic = Translate(TranslationOf("MetallicPaint"), *material);
    ASSERT_NE(generic, nullptr);
    ExpectNoTexture(*generic, "generic_bump_map");
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), 2.5);
}

// Unlike Fabric, where a texture keeps the colour from being written, MetallicPaint delivers both.
// The loop shows that the texture's enabled flag makes no difference to the colour.
TEST_F(MetallicPaintTest, ABaseTextureAndAColorTypedBaseColorBothArrive) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        const InstanceRef material =
            MakeMaterial("MetallicPaint", {{"metallicpaint_base_color_by_object", true}});
        IAssetInstance* texture =
            ConnectBitmap(*material, "metallicpaint_base_color", L"flakes.png", enabled);
        const InstanceRef generic = Translate(TranslationOf("MetallicPaint"), *material, 1);
        ASSERT_NE(generic, nullptr);
        ExpectTextureCopy(*generic, "generic_diffuse", texture, enabled);
        ExpectColor(*generic, "generic_diffuse", kMetallicPaintColor);
        EXPECT_TRUE(GetBoolean(*generic, "color_by_object"));
    }
}

// The colour is copied just when the property holds a colour; the texture is carried whatever the
// property's type.
TEST_F(MetallicPaintTest, ABaseColorOfAnotherTypeGivesOnlyItsTexture) {
    ReloadLibrary([](nlohmann::json& library) {
        // Has to be a reference: the two edits below must change the library itself, not a copy of
        // the property.
        nlohmann::json& base =
            DefinitionProperty(library, "MetallicPaint", "metallicpaint_base_color");
        base["type"] = "reference";
        // The stored colour goes together with the old type, so none is left in the definition.
        base.erase("value");
    });
    const InstanceRef material = Make("MetallicPaint");
    IAssetInstance* texture = ConnectBitmap(*material, "metallicpaint_base_color", L"flakes.png");
    const InstanceRef generic = Translate(TranslationOf("MetallicPaint"), *material, 1);
    ASSERT_NE(generic, nullptr);
    ExpectTextureCopy(*generic, "generic_diffuse", texture, true);
    // The default proves that the texture arrived without a colour.
    ExpectColor(*generic, "generic_diffuse", kGenericDefaultDiffuse);
}

// Finish and peel amount are left alone here. The sample count 21 differs from the Generic default
// 7 and from the 8 that Metal writes, so it can come from nowhere but the material.
TEST_F(MetallicPaintTest, CopiesItsOwnSampleCountAndWritesNoGlossinessOrReflectivity) {
    const InstanceRef material =
        MakeMaterial("MetallicPaint", {{"metallicpaint_reflection_glossy_samples", 21}});
    const InstanceRef generic = Translate(TranslationOf("MetallicPaint"), *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(GetInteger(*generic, "generic_reflection_glossy_samples"), 21);
    // This and the two reflectivities below are Generic defaults with unusual digits, which makes
    // an unwanted write easy to spot.
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"), 0.123);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_0deg"), 0.234);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_90deg"), 0.345);
    ExpectColor(*generic, "generic_diffuse", kMetallicPaintColor);
}

// ---- Mirror ----

TEST_F(MetalTranslationTest, AMirrorKeepsOnlyItsTintAndColorByObject) {
    const InstanceRef material = MakeMaterial("Mirror", {{"mirror_color_by_object", true}});
    // Connected to show that it is ignored; no texture count is passed to Translate below.
    ConnectBitmap(*material, "mirror_tintcolor", L"tint.png");
    const InstanceRef generic = Translate(TranslationOf("Mirror"), *material);
    ASSERT_NE(generic, nullptr);
    ExpectColor(*generic, "generic_diffuse", kMirrorTint);
    ExpectNoTexture(*generic, "generic_diffuse");
    EXPECT_TRUE(GetBoolean(*generic, "color_by_object"));
    // Everything else keeps the Generic defaults.
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"), 0.123);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_reflectivity_at_0deg"), 0.234);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), 0.456);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_transparency"), 0.567);
    // Still the default 7, so Mirror writes no sample count, whereas Metal sets 8 and
    // MetallicPaint copies its own.
    EXPECT_EQ(GetInteger(*generic, "generic_reflection_glossy_samples"), 7);
}

}  // namespace
}  // namespace vlrnasset_converters::generic_translation::testing
