/*
 * Checks how a DecalAppearance material becomes a Generic instance: which values are copied, what
 * is written when a source cannot be read, and which texture comes through. A test makes a
 * material, runs the translation found under "DecalAppearance" on it and compares properties of
 * the result with known values. The guarded tests rewrite the library definition first, and must
 * do so before the material is made from it. Materials made without settings carry the fixture
 * library's values, so a change there has to be matched here.
 */
#include <gtest/gtest.h>

#include "TranslationTestSupport.h"

namespace vlrnasset_converters::generic_translation::testing {
namespace {

using vlrnasset_converters::generic_translation::testing::operator<<;

// The diffuse colour of an untouched Generic instance. Reading it back from a result shows that no
// colour was written, since the decal's own diffuse is 0.25, 0.35, 0.45, 0.55.
constexpr Color kGenericDefaultDiffuse = {0.11, 0.22, 0.33, 0.44};

class DecalAppearanceTest : public TranslationTest {};

TEST_F(DecalAppearanceTest, CopiesEveryPropertyOntoItsGenericCounterpart) {
    const InstanceRef material = Make("DecalAppearance");
    const InstanceRef generic = Translate(TranslationOf("DecalAppearance"), *material);
    ASSERT_NE(generic, nullptr);
    // Scalars pass through single precision.
    const std::vector<Setting> expected = {
        {"generic_diffuse", Color{0.25, 0.35, 0.45, 0.55}},
        {"generic_bump_map", Color{0.15, 0.25, 0.35, 0.45}},
        {"generic_bump_amount", static_cast<double>(0.3f)},
        {"generic_glossiness", static_cast<double>(0.7f)},
        {"generic_reflection_glossy_samples", 3},
        {"generic_refraction_glossy_samples", 5},
        {"generic_transparency", static_cast<double>(0.1f)},
        {"generic_reflectivity_at_0deg", static_cast<double>(0.2f)},
        {"generic_reflectivity_at_90deg", static_cast<double>(0.9f)},
        {"generic_refraction_index", static_cast<double>(1.3f)},
        {"generic_refraction_translucency_weight", static_cast<double>(0.4f)},
        {"generic_cutout_opacity", static_cast<double>(0.6f)},
        {"generic_self_illum_luminance", static_cast<double>(100.5f)},
        {"generic_self_illum_color_temperature", static_cast<double>(3200.1f)},
        {"generic_backface_cull", true},
        {"generic_self_illum_filter_map", Color{0.6, 0.5, 0.4, 0.3}},
    };
    for (const Setting& value : expected) ExpectValue(*generic, value.property, value.value);
}

// The Generic defaults for these two properties are true and 0.123, so a copy that skipped false
// or zero would leave those in the result and fail both checks.
TEST_F(DecalAppearanceTest, CopiesFalseAndZeroValuesToo) {
    const InstanceRef material = MakeMaterial(
        "DecalAppearance", {{"decApp_backface_cull", false}, {"decApp_glossiness", 0.0}});
    const InstanceRef generic = Translate(TranslationOf("DecalAppearance"), *material);
    ASSERT_NE(generic, nullptr);
    EXPECT_FALSE(GetBoolean(*generic, "generic_backface_cull"));
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_glossiness"), 0.0);
}

struct GuardedCopy {
    const char* name;
    const char* source;
    const char* target;
    // Held as a Value because the rows mix scalars, which fall back to 0.0, with a boolean, which
    // falls back to false.
    Value fallback;
};

// A guarded source that is missing, or of another type, gives its default, which is still
// written over the Generic default.
// clang-format off
const GuardedCopy kGuardedCopies[] = {
    {"Glossiness", "decApp_glossiness", "generic_glossiness", 0.0},
    {"ReflectivityAt0", "decApp_reflectivity_at_0deg", "generic_reflectivity_at_0deg", 0.0},
    {"ReflectivityAt90", "decApp_reflectivity_at_90deg", "generic_reflectivity_at_90deg", 0.0},
    {"RefractionIndex", "decApp_refraction_index", "generic_refraction_index", 0.0},
    {"TranslucencyWeight", "decApp_refraction_translucency_weight",
     "generic_refraction_translucency_weight", 0.0},
    {"CutoutOpacity", "decApp_cutout_opacity", "generic_cutout_opacity", 0.0},
    {"SelfIllumLuminance", "decApp_self_illum_luminance", "generic_self_illum_luminance", 0.0},
    {"SelfIllumColorTemperature", "decApp_self_illum_color_temperature",
     "generic_self_illum_color_temperature", 0.0},
    {"BackfaceCull", "decApp_backface_cull", "generic_backface_cull", false},
};
// clang-format on

class DecalAppearanceGuarded : public TranslationTest,
                               public ::testing::WithParamInterface<GuardedCopy> {};

// For the Glossiness row, decApp_glossiness leaves the definition and generic_glossiness must then
// read 0.0, where an unwritten result would still show 0.123.
TEST_P(DecalAppearanceGuarded, AMissingSourceWritesTheDefault) {
    const GuardedCopy& copy = GetParam();
    ReloadLibrary([&copy](nlohmann::json& library) {
        RemoveProperty(library, "DecalAppearance", copy.source);
    });
    const InstanceRef material = Make("DecalAppearance");
    const InstanceRef generic = Translate(TranslationOf("DecalAppearance"), *material);
    ASSERT_NE(generic, nullptr);
    ExpectValue(*generic, copy.target, copy.fallback);
}

TEST_P(DecalAppearanceGuarded, ASourceOfAnotherTypeWritesTheDefault) {
    const GuardedCopy& copy = GetParam();
    ReloadLibrary([&copy](nlohmann::json& library) {
        nlohmann::json& source = DefinitionProperty(library, "DecalAppearance", copy.source);
        // Type and value change together so that they agree. The integer 1 matches neither
        // default, 0.0 or false, so a translation that converted it would be caught.
        source["type"] = "integer";
        source["value"] = 1;
    });
    const InstanceRef material = Make("DecalAppearance");
    const InstanceRef generic = Translate(TranslationOf("DecalAppearance"), *material);
    ASSERT_NE(generic, nullptr);
    ExpectValue(*generic, copy.target, copy.fallback);
}

INSTANTIATE_TEST_SUITE_P(Copies, DecalAppearanceGuarded, ::testing::ValuesIn(kGuardedCopies),
                         CaseName());

TEST_F(DecalAppearanceTest, OnlyTheDiffuseCarriesATexture) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        const InstanceRef material = Make("DecalAppearance");
        IAssetInstance* diffuse = ConnectBitmap(*material, "decApp_diffuse", L"logo.png", enabled);
        // This texture and the next are dropped while the colours of the same two properties are
        // still copied, which the checks below test separately.
        ConnectBitmap(*material, "decApp_bump_map", L"logo_bump.png");
        ConnectBitmap(*material, "decApp_self_illum_filter_map", L"logo_glow.png");
        // The last argument is 1 because one texture copy is expected; calls that expect none
        // leave it out.
        const InstanceRef generic = Translate(TranslationOf("DecalAppearance"), *material, 1);
        ASSERT_NE(generic, nullptr);
        ExpectTextureCopy(*generic, "generic_diffuse", diffuse, enabled);
        // The copied texture takes the place of the colour, even when it is disabled, so the
        // diffuse keeps its default.
        ExpectColor(*generic, "generic_diffuse", kGenericDefaultDiffuse);
        ExpectNoTexture(*generic, "generic_bump_map");
        ExpectColor(*generic, "generic_bump_map", Color{0.15, 0.25, 0.35, 0.45});
        ExpectNoTexture(*generic, "generic_self_illum_filter_map");
        ExpectColor(*generic, "generic_self_illum_filter_map", Color{0.6, 0.5, 0.4, 0.3});
    }
}

}  // namespace
}  // namespace vlrnasset_converters::generic_translation::testing
