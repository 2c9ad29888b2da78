// Glazing, SolidGlass and Water: an enumerated tint choice becomes the diffuse colour from a
// fixed table (or a custom colour), and the material's clearness becomes transparency.

#include "TranslationHelpers.h"
#include "Translations.h"

namespace vlrnasset_converters::generic_translation {

namespace {

using velorin::platform::assets::kAssetTypeColor;

struct Tint {
    double red;
    double green;
    double blue;
};

// Preset transmittance colours of Glazing and SolidGlass by choice; the choice after the
// presets is the material's custom colour, and any other choice is black.
// clang-format off
constexpr Tint kTransmittanceColors[] = {
    {0.858, 0.893, 0.879},  // 0
    {0.676, 0.797, 0.737},  // 1
    {0.451, 0.449, 0.472},  // 2
    {0.367, 0.514, 0.651},  // 3
    {0.654, 0.788, 0.772},  // 4
    {0.583, 0.516, 0.467},  // 5
};
// clang-format on
constexpr int kCustomTransmittance = 6;

// Preset water tints by choice; the choice after the presets is the material's own tint.
// clang-format off
constexpr Tint kWaterTintColors[] = {
    {0.2, 0.92, 0.77},      // 0
    {0.412, 0.49, 0.27},    // 1
    {0.486, 0.298, 0.078},  // 2
    {0.059, 0.071, 0.007},  // 3
    {0.0, 0.773, 0.675},    // 4
    {0.098, 0.137, 0.019},  // 5
    {0.141, 0.357, 0.314},  // 6
};
// clang-format on
constexpr int kCustomWaterTint = 7;

// Clearness of water by type; any other type is 0.
constexpr float kWaterClearness[] = {0.9f, 1.0f, 0.887f, 0.979f, 1.0f};

// Tints are always written opaque, custom ones included.
constexpr double kTintAlpha = 1.0;

Color PresetColor(const Tint* tint) {
    return tint ? Color{tint->red, tint->green, tint->blue, kTintAlpha}
                : Color{0.0, 0.0, 0.0, kTintAlpha};
}

Color Opaque(const Color& color) {
    return Color{color.red, color.green, color.blue, kTintAlpha};
}

// The material's custom colour property: a connected texture (read as it is), or else, when
// the texture is missing or disabled and the property is colour-typed, its colour.
struct CustomColorRead {
    TextureRead texture;
    Color color{0.0, 0.0, 0.0, kTintAlpha};
};

CustomColorRead ReadCustomColor(const IAssetInstance& material, const char* name) {
    CustomColorRead read;
    read.texture = ReadTexture(material, name);
    if ((!read.texture.texture || !read.texture.enabled) &&
        HasPropertyOfType(material, name, kAssetTypeColor))
        read.color = Opaque(ReadColor(material, name));
    return read;
}

// The diffuse of the transparent schemas: a texture copy when there is a texture, else the
// colour.
void WriteTintOrTexture(IAssetInstance& generic, const TextureRead& texture, const Color& color) {
    if (texture.texture) {
        ConnectTextureCopyTo(generic, "generic_diffuse", texture);
        return;
    }
    WriteColor(generic, "generic_diffuse", color);
}

}  // namespace

IAssetInstance* TranslateGlazing(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    CopyColorByObject("glazing", material, *generic);
    const int choice = ReadInteger(material, "glazing_transmittance_color");
    // The map's texture travels whatever the choice; its colour counts only for the custom choice.
    const CustomColorRead custom = ReadCustomColor(material, "glazing_transmittance_map");
    const Color color = choice == kCustomTransmittance
                            ? custom.color
                            : PresetColor(FindEntry(kTransmittanceColors, choice));

    WriteTintOrTexture(*generic, custom.texture, color);
    WriteScalar(*generic, "generic_transparency",
                static_cast<double>(1.0f - ReadScalar(material, "glazing_reflectance")));
    return generic.release();
}

IAssetInstance* TranslateSolidGlass(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    CopyColorByObject("solidglass", material, *generic);
    const int choice = ReadInteger(material, "solidglass_transmittance");
    CustomColorRead custom;
    if (choice == kCustomTransmittance)
        custom = ReadCustomColor(material, "solidglass_transmittance_custom_color");
    else
        custom.color = PresetColor(FindEntry(kTransmittanceColors, choice));

    const float reflectance = ReadScalar(material, "solidglass_reflectance");
    const float refractionIndex = ReadScalar(material, "solidglass_refr_ior");
    const auto glossiness = static_cast<float>(
        1.0 - static_cast<double>(ReadScalar(material, "solidglass_glossiness")));

    TextureRead bump;
    if (ReadInteger(material, "solidglass_bump_enable") == 3)
        bump = ReadTexture(material, "solidglass_bump_map");
    const float bumpAmount = ReadScalar(material, "solidglass_bump_amount");

    WriteTintOrTexture(*generic, custom.texture, custom.color);
    WriteScalar(*generic, "generic_glossiness", static_cast<double>(glossiness));
    WriteScalar(*generic, "generic_reflectivity_at_0deg", static_cast<double>(reflectance));
    WriteScalar(*generic, "generic_reflectivity_at_90deg", 1.0);
    CopyGlossySamples(material, "reflection_glossy_samples", *generic,
                      "generic_reflection_glossy_samples");
    CopyGlossySamples(material, "refraction_glossy_samples", *generic,
                      "generic_refraction_glossy_samples");
    ConnectTextureCopyTo(*generic, "generic_bump_map", bump);
    WriteScalar(*generic, "generic_bump_amount", static_cast<double>(bumpAmount));
    WriteScalar(*generic, "generic_transparency", 0.75);
    WriteScalar(*generic, "generic_refraction_index", static_cast<double>(refractionIndex));
    return generic.release();
}

IAssetInstance* TranslateWater(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    const int type = ReadInteger(material, "water_type");
    const int choice = ReadInteger(material, "water_tint_enable");
    const Color tint = ReadColor(material, "water_tint_color");
    const Color color = choice == kCustomWaterTint
                            ? Opaque(tint)
                            : PresetColor(FindEntry(kWaterTintColors, choice));
    const float* clearness = FindEntry(kWaterClearness, type);

    WriteColor(*generic, "generic_diffuse", color);
    WriteScalar(*generic, "generic_glossiness", 0.0);
    WriteScalar(*generic, "generic_transparency",
                static_cast<double>(1.0f - (clearness ? *clearness : 0.0f)));
    CopyGlossySamples(material, "reflection_glossy_samples", *generic,
                      "generic_reflection_glossy_samples");
    CopyGlossySamples(material, "refraction_glossy_samples", *generic,
                      "generic_refraction_glossy_samples");
    return generic.release();
}

}  // namespace vlrnasset_converters::generic_translation
