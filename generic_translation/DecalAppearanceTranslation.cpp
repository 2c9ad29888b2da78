// DecalAppearance mirrors the Generic schema property by property under the prefix "decApp_",
// so its translation is a fixed list of one-to-one copies.

#include "TranslationHelpers.h"
#include "Translations.h"

namespace vlrnasset_converters::generic_translation {

namespace {

using velorin::platform::assets::kAssetTypeBoolean;
using velorin::platform::assets::kAssetTypeScalar;

enum class DecalCopyKind {
    kColor,           // read directly; only the colour value travels, not a texture
    kScalar,          // read directly
    kInteger,         // read directly
    kGuardedScalar,   // read only from a scalar-typed source, else 0.0
    kGuardedBoolean,  // read only from a boolean-typed source, else false
};

struct DecalCopy {
    const char* source;
    const char* target;
    DecalCopyKind kind;
};

// The copies after the diffuse, in the order they are made.
constexpr DecalCopy kDecalCopies[] = {
    {"decApp_bump_map", "generic_bump_map", DecalCopyKind::kColor},
    {"decApp_bump_amount", "generic_bump_amount", DecalCopyKind::kScalar},
    {"decApp_glossiness", "generic_glossiness", DecalCopyKind::kGuardedScalar},
    {"decApp_reflection_glossy_samples", "generic_reflection_glossy_samples", DecalCopyKind::kInteger},
    {"decApp_refraction_glossy_samples", "generic_refraction_glossy_samples", DecalCopyKind::kInteger},
    {"decApp_transparency", "generic_transparency", DecalCopyKind::kScalar},
    {"decApp_reflectivity_at_0deg", "generic_reflectivity_at_0deg", DecalCopyKind::kGuardedScalar},
    {"decApp_reflectivity_at_90deg", "generic_reflectivity_at_90deg", DecalCopyKind::kGuardedScalar},
    {"decApp_refraction_index", "generic_refraction_index", DecalCopyKind::kGuardedScalar},
    {"decApp_refraction_translucency_weight", "generic_refraction_translucency_weight",
     DecalCopyKind::kGuardedScalar},
    {"decApp_cutout_opacity", "generic_cutout_opacity", DecalCopyKind::kGuardedScalar},
    {"decApp_self_illum_luminance", "generic_self_illum_luminance", DecalCopyKind::kGuardedScalar},
    {"decApp_self_illum_color_temperature", "generic_self_illum_color_temperature",
     DecalCopyKind::kGuardedScalar},
    {"decApp_backface_cull", "generic_backface_cull", DecalCopyKind::kGuardedBoolean},
    {"decApp_self_illum_filter_map", "generic_self_illum_filter_map", DecalCopyKind::kColor},
};

void MakeCopy(const DecalCopy& copy, const IAssetInstance& material, IAssetInstance& generic) {
    switch (copy.kind) {
        case DecalCopyKind::kColor:
            WriteColor(generic, copy.target, ReadColor(material, copy.source));
            break;
        case DecalCopyKind::kScalar:
            WriteScalar(generic, copy.target, static_cast<double>(ReadScalar(material, copy.source)));
            break;
        case DecalCopyKind::kInteger:
            WriteInteger(generic, copy.target, ReadInteger(material, copy.source));
            break;
        case DecalCopyKind::kGuardedScalar: {
            const float value = HasPropertyOfType(material, copy.source, kAssetTypeScalar)
                                    ? ReadScalar(material, copy.source)
                                    : 0.0f;
            WriteScalar(generic, copy.target, static_cast<double>(value));
            break;
        }
        case DecalCopyKind::kGuardedBoolean:
            WriteBoolean(generic, copy.target,
                         HasPropertyOfType(material, copy.source, kAssetTypeBoolean) &&
                             ReadBoolean(material, copy.source));
            break;
    }
}

}  // namespace

IAssetInstance* TranslateDecalAppearance(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    TransferDiffuse(material, "decApp_diffuse", *generic);
    for (const DecalCopy& copy : kDecalCopies) MakeCopy(copy, material, *generic);
    return generic.release();
}

}  // namespace vlrnasset_converters::generic_translation
