// Hardwood, PlasticVinyl, WallPaint and Fabric: enumerated choices select glossiness (and for
// some transparency and reflectivity) from fixed tables; colour, textures and bump travel.

#include "TranslationHelpers.h"
#include "Translations.h"

namespace vlrnasset_converters::generic_translation {

namespace {

// Hardwood glossiness by finish; any other finish gives 1.
constexpr float kHardwoodGlossiness[] = {0.7f, 0.55f, 0.375f, 0.275f};
constexpr float kHardwoodOtherGlossiness = 1.0f;
constexpr int kImperfectionsFromColor = 1;
constexpr int kImperfectionsFromShader = 2;

struct GlossTransparency {
    float glossiness;
    float transparency;
};

// PlasticVinyl by type (rows) and application (columns); anything else gives the default.
constexpr GlossTransparency kPlasticDefault = {1.0f, 0.0f};
// clang-format off
constexpr GlossTransparency kPlasticTable[3][3] = {
    {{0.8f, 0.0f}, {0.45f, 0.0f}, {0.2f, 0.0f}},
    {{0.8f, 0.975f}, {0.45f, 0.95f}, {0.2f, 0.875f}},
    {{0.465f, 0.0f}, {0.465f, 0.0f}, {0.2f, 0.0f}},
};
// clang-format on

// WallPaint glossiness by finish (rows) and application (columns); anything else gives 0.
// clang-format off
constexpr float kWallPaintTable[6][3] = {
    {0.3f, 0.3f, 0.3f},
    {0.2f, 0.215f, 0.55f},
    {0.28f, 0.335f, 0.3f},
    {0.345f, 0.375f, 0.35f},
    {0.37f, 0.445f, 0.4f},
    {0.52f, 0.575f, 0.54f},
};
// clang-format on

// Fabric transparency by type; any other type gives 0.
constexpr float kFabricTransparency[] = {0.35f, 0.8f};

struct FabricApplication {
    float glossiness;
    float atZero;
    float atNinety;
};

// Fabric glossiness and reflectivity factors by application; any other gives 0 for all.
// clang-format off
constexpr FabricApplication kFabricApplications[] = {
    {0.2f, 0.2f, 1.0f},
    {0.45f, 0.05f, 0.9f},
};
// clang-format on

}  // namespace

IAssetInstance* TranslateHardwood(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    // Tint and application leave the result alone; only the colour texture travels.
    const TextureRead color = ReadTexture(material, "hardwood_color");
    const int finish = ReadInteger(material, "hardwood_finish");
    const float imperfectionsAmount = ReadScalar(material, "hardwood_imperfections_amount");
    const int imperfections = ReadInteger(material, "hardwood_imperfections");

    // With imperfections taken from the colour, that one texture serves twice: its reference
    // is held once (by color) and the bump map always gets it enabled.
    TextureRead shader;
    const IAssetInstance* bumpTexture = nullptr;
    bool bumpEnabled = true;
    if (imperfections == kImperfectionsFromColor) {
        bumpTexture = color.texture.get();
    } else if (imperfections == kImperfectionsFromShader) {
        shader = ReadTexture(material, "hardwood_imperfections_shader");
        bumpTexture = shader.texture.get();
        bumpEnabled = shader.enabled;
    }

    const float* glossiness = FindEntry(kHardwoodGlossiness, finish);
    ConnectTextureCopyTo(*generic, "generic_diffuse", color);
    WriteScalar(*generic, "generic_glossiness",
                static_cast<double>(glossiness ? *glossiness : kHardwoodOtherGlossiness));
    CopyGlossySamples(material, "reflection_glossy_samples", *generic,
                      "generic_reflection_glossy_samples");
    if (bumpTexture) {
        if (IProperty* target = generic->GetMutableProperty(PropertyName("generic_bump_map")))
            ConnectTextureCopy(*target, *bumpTexture, bumpEnabled);
    }
    WriteScalar(*generic, "generic_bump_amount", static_cast<double>(imperfectionsAmount));
    return generic.release();
}

IAssetInstance* TranslatePlasticVinyl(const IAssetInstance& material,
                                      const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    CopyColorByObject("plasticvinyl", material, *generic);
    const int type = ReadInteger(material, "plasticvinyl_type");
    const int application = ReadInteger(material, "plasticvinyl_application");
    TransferDiffuse(material, "plasticvinyl_color", *generic);

    TextureRead bump;
    if (ReadInteger(material, "plasticvinyl_bump") == 1)
        bump = ReadTexture(material, "plasticvinyl_bump_map");
    const float bumpAmount = ReadScalar(material, "plasticvinyl_bump_amount");
    TextureRead pattern;
    if (ReadInteger(material, "plasticvinyl_pattern") == 1)
        pattern = ReadTexture(material, "plasticvinyl_pattern_map");
    const float patternAmount =
        pattern.texture ? ReadScalar(material, "plasticvinyl_pattern_amount") : 1.0f;

    const GlossTransparency* cell = FindCell(kPlasticTable, type, application);
    const GlossTransparency choice = cell ? *cell : kPlasticDefault;
    WriteScalar(*generic, "generic_glossiness", static_cast<double>(choice.glossiness));
    CopyGlossySamples(material, "reflection_glossy_samples", *generic,
                      "generic_reflection_glossy_samples");
    CopyGlossySamples(material, "refraction_glossy_samples", *generic,
                      "generic_refraction_glossy_samples");

    // The map prefers the pattern; the amount prefers the bump.
    ConnectTextureCopyTo(*generic, "generic_bump_map", pattern.texture ? pattern : bump);
    const float amount = bump.texture ? bumpAmount : (pattern.texture ? patternAmount : bumpAmount);
    WriteScalar(*generic, "generic_bump_amount", static_cast<double>(amount));
    WriteScalar(*generic, "generic_transparency", static_cast<double>(choice.transparency));
    return generic.release();
}

IAssetInstance* TranslateWallPaint(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    CopyColorByObject("wallpaint", material, *generic);
    const int application = ReadInteger(material, "wallpaint_application");
    const int finish = ReadInteger(material, "wallpaint_finish");
    // Only the colour value travels; a texture on "wallpaint_color" does not.
    WriteColor(*generic, "generic_diffuse", ReadColor(material, "wallpaint_color"));

    const float* glossiness = FindCell(kWallPaintTable, finish, application);
    WriteScalar(*generic, "generic_glossiness",
                static_cast<double>(glossiness ? *glossiness : 0.0f));
    CopyGlossySamples(material, "wallpaint_reflection_glossy_samples", *generic,
                      "generic_reflection_glossy_samples");
    return generic.release();
}

IAssetInstance* TranslateFabric(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    const int type = ReadInteger(material, "fabric_type");
    const int application = ReadInteger(material, "fabric_application");
    TransferDiffuse(material, "fabric_color", *generic);

    TextureRead bump;
    if (ReadInteger(material, "fabric_bump") == 2) bump = ReadTexture(material, "fabric_bump_map");
    const float bumpAmount = ReadScalar(material, "fabric_bump_amount");

    const float* transparency = FindEntry(kFabricTransparency, type);
    const FabricApplication* found = FindEntry(kFabricApplications, application);
    const FabricApplication choice = found ? *found : FabricApplication{0.0f, 0.0f, 0.0f};

    WriteScalar(*generic, "generic_glossiness", static_cast<double>(choice.glossiness));
    CopyGlossySamples(material, "reflection_glossy_samples", *generic,
                      "generic_reflection_glossy_samples");
    ConnectTextureCopyTo(*generic, "generic_bump_map", bump);
    WriteScalar(*generic, "generic_bump_amount", static_cast<double>(bumpAmount));
    WriteScalar(*generic, "generic_transparency",
                static_cast<double>(transparency ? *transparency : 0.0f));
    WriteScalar(*generic, "generic_reflectivity_at_0deg",
                static_cast<double>(choice.atZero) * 0.65);
    WriteScalar(*generic, "generic_reflectivity_at_90deg",
                static_cast<double>(choice.atNinety) * 0.65);
    return generic.release();
}

}  // namespace vlrnasset_converters::generic_translation
