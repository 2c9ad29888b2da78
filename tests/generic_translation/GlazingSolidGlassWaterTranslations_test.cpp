/*
 * Checks how Glazing, SolidGlass and Water materials become Generic instances. Mappings from an
 * integer choice to a colour or a transparency are written as decision tables, which CasesOf turns
 * into parameters for the shared DecisionTableTest. Glazing and SolidGlass draw on one list of
 * colours and differ in their custom colour, while Water has a list of its own. Textures, copied
 * flags and single-precision arithmetic do not fit the tables, so separate tests build a material,
 * translate it and read the result.
 */
#include <gtest/gtest.h>

#include "TranslationTestSupport.h"

namespace vlrnasset_converters::generic_translation::testing {
namespace {

// The diffuse of an untouched Generic instance. The texture tests look for it to show that no
// colour was written beside the texture.
constexpr Color kGenericDefaultDiffuse = {0.11, 0.22, 0.33, 0.44};
// The result for a choice outside the known ones, such as 9 or -1, and for a custom colour that
// cannot be read.
constexpr Color kBlack = {0.0, 0.0, 0.0, 1.0};
// The fixture's custom colours; their own alpha is never written.
constexpr Color kGlazingCustom = {0.2, 0.4, 0.6, 1.0};
constexpr Color kSolidGlassCustom = {0.3, 0.5, 0.7, 1.0};
// Water's custom choice is 7, because 6 is one more preset there; Glazing and SolidGlass have
// their custom colour at 6.
constexpr Color kWaterCustom = {0.1, 0.3, 0.5, 1.0};

struct TintCell {
    const char* name;
    int choice;
    Color color;
};

// The transmittance colours of Glazing and SolidGlass; the choice 6 is each schema's custom
// colour (a placeholder here, replaced per schema).
// clang-format off
const TintCell kTransmittanceCells[] = {
    {"Choice0", 0, {0.858, 0.893, 0.879, 1.0}},
    {"Choice1", 1, {0.676, 0.797, 0.737, 1.0}},
    {"Choice2", 2, {0.451, 0.449, 0.472, 1.0}},
    {"Choice3", 3, {0.367, 0.514, 0.651, 1.0}},
    {"Choice4", 4, {0.654, 0.788, 0.772, 1.0}},
    {"Choice5", 5, {0.583, 0.516, 0.467, 1.0}},
    {"Custom", 6, {}},
    {"OtherChoice", 9, kBlack},
    {"NegativeChoice", -1, kBlack},
};
// clang-format on

/// The transmittance cases of one schema: the choice set on choiceProperty gives the colour of
/// its cell, or the schema's custom colour for the choice 6.
std::vector<DecisionCase> TransmittanceCases(const char* choiceProperty, const Color& custom) {
    // This runs while the tables below are initialized, so it reads only constants defined above
    // them. For Glazing the cell of choice 6 becomes 0.2, 0.4, 0.6, for SolidGlass 0.3, 0.5, 0.7;
    // the other cells are the same for both.
    std::vector<DecisionCase> cases;
    for (const TintCell& cell : kTransmittanceCells)
        cases.push_back({cell.name,
                         {{choiceProperty, cell.choice}},
                         {{"generic_diffuse", cell.choice == 6 ? custom : cell.color}}});
    return cases;
}

// ---- Glazing ----

// Glazing gives the transmittance colour opaque and writes no glossiness, reflectivity or
// samples.
const DecisionTable kGlazingTable = {
    "Glazing",
    {},
    {{"generic_transparency", Float(1.0f - 0.1f)},
     {"generic_glossiness", 0.123},
     {"generic_reflectivity_at_0deg", 0.234},
     {"generic_reflection_glossy_samples", 7}},
    TransmittanceCases("glazing_transmittance_color", kGlazingCustom)};

// The shared values 0.123, 0.234 and 7 are the fixture's Generic defaults, so they hold only while
// the translation leaves those properties alone. The first argument must differ between the
// instantiations of DecisionTableTest, as GoogleTest builds the test names from it.
INSTANTIATE_TEST_SUITE_P(Glazing, DecisionTableTest, ::testing::ValuesIn(CasesOf(kGlazingTable)),
                         CaseName());

class GlazingTest : public TranslationTest {};

TEST_F(GlazingTest, ATextureOnTheMapIsCopiedForEveryChoiceAndNoColorIsWritten) {
    // Two presets, the custom choice and an unknown one: the map wins over each kind of colour.
    // Without a map, choice 3 would give 0.367, 0.514, 0.651.
    for (const int choice : {0, 3, 6, 9}) {
        for (const bool enabled : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << "choice " << choice << (enabled ? " enabled" : " disabled"));
            const InstanceRef material =
                MakeMaterial("Glazing", {{"glazing_transmittance_color", choice}});
            IAssetInstance* texture =
                ConnectBitmap(*material, "glazing_transmittance_map", L"frost.png", enabled);
            const InstanceRef generic = Translate(TranslationOf("Glazing"), *material, 1);
            ASSERT_NE(generic, nullptr);
            ExpectTextureCopy(*generic, "generic_diffuse", texture, enabled);
            ExpectColor(*generic, "generic_diffuse", kGenericDefaultDiffuse);
        }
    }
}

// The custom colour is the value of the map property itself, so once that property is no longer a
// colour there is nothing to read and the result falls back to black.
TEST_F(GlazingTest, TheCustomChoiceWithAMapOfAnotherTypeIsBlack) {
    ReloadLibrary([](nlohmann::json& library) {
        nlohmann::json& map = DefinitionProperty(library, "Glazing", "glazing_transmittance_map");
        map["type"] = "reference";
        map.erase("value");
    });
    const InstanceRef material = MakeMaterial("Glazing", {{"glazing_transmittance_color", 6}});
    const InstanceRef generic = Translate(TranslationOf("Glazing"), *material);
    ASSERT_NE(generic, nullptr);
    ExpectColor(*generic, "generic_diffuse", kBlack);
}

// For 0.1 the float subtraction gives about 0.89999998, which the check tells apart from the
// double 0.9. The values 0.25 and 0.0 are exact in both precisions and give 0.75 and 1.0.
TEST_F(GlazingTest, TransparencyIsOneMinusReflectanceInSinglePrecision) {
    for (const double reflectance : {0.25, 0.1, 0.0, 0.7}) {
        SCOPED_TRACE(reflectance);
        const InstanceRef material =
            MakeMaterial("Glazing", {{"glazing_reflectance", reflectance}});
        const InstanceRef generic = Translate(TranslationOf("Glazing"), *material);
        ASSERT_NE(generic, nullptr);
        EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_transparency"),
                         static_cast<double>(1.0f - static_cast<float>(reflectance)));
    }
}

TEST_F(GlazingTest, CopiesColorByObject) {
    // True is the value to set here, because the Generic default is false and a missing copy would
    // go unnoticed with it.
    const InstanceRef material = MakeMaterial("Glazing", {{"glazing_color_by_object", true}});
    const InstanceRef generic = Translate(TranslationOf("Glazing"), *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_TRUE(GetBoolean(*generic, "color_by_object"));
}

// ---- SolidGlass ----

// SolidGlass gives the transmittance colour and its fixed values.
const DecisionTable kSolidGlassTable = {
    "SolidGlass",
    {},
    {{"generic_transparency", 0.75},
     {"generic_reflectivity_at_90deg", 1.0},
     {"generic_reflectivity_at_0deg", Float(0.1f)},
     {"generic_refraction_index", Float(1.52f)},
     {"generic_glossiness", Float(0.7f)},
     {"generic_bump_amount", Float(0.3f)},
     {"generic_reflection_glossy_samples", 8},
     {"generic_refraction_glossy_samples", 12}},
    TransmittanceCases("solidglass_transmittance", kSolidGlassCustom)};

INSTANTIATE_TEST_SUITE_P(SolidGlass, DecisionTableTest,
                         ::testing::ValuesIn(CasesOf(kSolidGlassTable)), CaseName());

class SolidGlassTest : public TranslationTest {};

// The scale is turned round, so 0.0 gives 1.0 and 0.85 gives about 0.15. For 0.3 the
// single-precision input is about 0.30000001 and the result about 0.69999999, not the double 0.7.
TEST_F(SolidGlassTest, GlossinessIsOneMinusTheMaterialsGlossinessNarrowedToSingle) {
    for (const double glossiness : {0.3, 0.0, 0.85, 0.123456789}) {
        SCOPED_TRACE(glossiness);
        const InstanceRef material =
            MakeMaterial("SolidGlass", {{"solidglass_glossiness", glossiness}});
        const InstanceRef generic = Translate(TranslationOf("SolidGlass"), *material);
        ASSERT_NE(generic, nullptr);
        const auto expected =
            static_cast<float>(1.0 - static_cast<double>(static_cast<float>(glossiness)));
        EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"), static_cast<double>(expected));
    }
}

TEST_F(SolidGlassTest, TheCustomTextureIsCopiedOnlyForTheCustomChoiceAndThenNoColorIsWritten) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        const InstanceRef material = MakeMaterial("SolidGlass", {{"solidglass_transmittance", 6}});
        IAssetInstance* texture =
            ConnectBitmap(*material, "solidglass_transmittance_custom_color", L"tint.png", enabled);
        const InstanceRef generic = Translate(TranslationOf("SolidGlass"), *material, 1);
        ASSERT_NE(generic, nullptr);
        ExpectTextureCopy(*generic, "generic_diffuse", texture, enabled);
        ExpectColor(*generic, "generic_diffuse", kGenericDefaultDiffuse);
    }
    // With a preset chosen, the same connected texture is ignored and the preset's colour is
    // written. Glazing differs here, since its map replaces the colour for presets too.
    const InstanceRef preset = MakeMaterial("SolidGlass", {{"solidglass_transmittance", 3}});
    ConnectBitmap(*preset, "solidglass_transmittance_custom_color", L"tint.png");
    const InstanceRef generic = Translate(TranslationOf("SolidGlass"), *preset);
    ASSERT_NE(generic, nullptr);
    ExpectNoTexture(*generic, "generic_diffuse");
    ExpectColor(*generic, "generic_diffuse", Color{0.367, 0.514, 0.651, 1.0});
}

// The amount is copied whatever the choice, so 0.65 must arrive even where the map does not. The
// texture is connected disabled, and its copy for choice 3 is expected to be disabled as well.
TEST_F(SolidGlassTest, OnlyTheBumpChoice3CopiesTheBumpMap) {
    for (const int choice : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(choice);
        const InstanceRef material = MakeMaterial(
            "SolidGlass", {{"solidglass_bump_enable", choice}, {"solidglass_bump_amount", 0.65}});
        IAssetInstance* texture =
            ConnectBitmap(*material, "solidglass_bump_map", L"ripple.png", false);
        const InstanceRef generic =
            Translate(TranslationOf("SolidGlass"), *material, choice == 3 ? 1 : 0);
        ASSERT_NE(generic, nullptr);
        if (choice == 3) {
            ExpectTextureCopy(*generic, "generic_bump_map", texture, false);
        } else {
            ExpectNoTexture(*generic, "generic_bump_map");
        }
        EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), static_cast<double>(0.65f));
    }
}

// ---- Water ----

DecisionCase TintCase(const char* name, int choice, const Color& color) {
    return {name, {{"water_tint_enable", choice}}, {{"generic_diffuse", color}}};
}

// Water gives the tint opaque.
// clang-format off
const DecisionTable kWaterTintTable = {"Water", {},
    {{"generic_glossiness", 0.0}, {"generic_reflection_glossy_samples", 8},
     {"generic_refraction_glossy_samples", 12}}, {
    TintCase("Choice0", 0, {0.2, 0.92, 0.77, 1.0}),
    TintCase("Choice1", 1, {0.412, 0.49, 0.27, 1.0}),
    TintCase("Choice2", 2, {0.486, 0.298, 0.078, 1.0}),
    TintCase("Choice3", 3, {0.059, 0.071, 0.007, 1.0}),
    TintCase("Choice4", 4, {0.0, 0.773, 0.675, 1.0}),
    TintCase("Choice5", 5, {0.098, 0.137, 0.019, 1.0}),
    TintCase("Choice6", 6, {0.141, 0.357, 0.314, 1.0}),
    TintCase("Custom", 7, kWaterCustom),
    TintCase("OtherChoice", 8, kBlack),
    TintCase("NegativeChoice", -1, kBlack),
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(WaterTint, DecisionTableTest,
                         ::testing::ValuesIn(CasesOf(kWaterTintTable)), CaseName());

// Clearness is a float so that the expected value is rounded the same way: 0.9f gives about
// 0.10000002, not 0.1. Types 1 and 4, with clearness 1.0, give transparency 0.0, and the unknown
// types 5 and -1, with clearness 0.0, give 1.0.
DecisionCase ClearnessCase(const char* name, int type, float clearness) {
    // The transparency is one minus the clearness in single precision.
    return {name, {{"water_type", type}}, {{"generic_transparency", Float(1.0f - clearness)}}};
}

// clang-format off
const DecisionTable kWaterClearnessTable = {"Water", {}, {{"generic_glossiness", 0.0}}, {
    ClearnessCase("Type0", 0, 0.9f),
    ClearnessCase("Type1", 1, 1.0f),
    ClearnessCase("Type2", 2, 0.887f),
    ClearnessCase("Type3", 3, 0.979f),
    ClearnessCase("Type4", 4, 1.0f),
    ClearnessCase("OtherType", 5, 0.0f),
    ClearnessCase("NegativeType", -1, 0.0f),
}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(WaterClearness, DecisionTableTest,
                         ::testing::ValuesIn(CasesOf(kWaterClearnessTable)), CaseName());

class WaterTest : public TranslationTest {};

// Even the custom choice leaves the connected bitmap behind and writes the colour, where
// SolidGlass would copy the texture and write none. No texture copy is expected, so Translate gets
// no count.
TEST_F(WaterTest, ReadsNoTextureAndTakesTheCustomTintsColor) {
    const InstanceRef material = MakeMaterial("Water", {{"water_tint_enable", 7}});
    ConnectBitmap(*material, "water_tint_color", L"murk.png");
    const InstanceRef generic = Translate(TranslationOf("Water"), *material);
    ASSERT_NE(generic, nullptr);
    ExpectNoTexture(*generic, "generic_diffuse");
    ExpectColor(*generic, "generic_diffuse", kWaterCustom);
}

}  // namespace
}  // namespace vlrnasset_converters::generic_translation::testing
