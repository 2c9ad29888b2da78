// DecalAppearance mirrors the Generic schema property by property under the prefix "decApp_",
// so its translation is a fixed list of one-to-one copies.

#include "TranslationHelpers.h"
#include "Translations.h"

namespace vlrnasset_converters::generic_translation {

namespace {

using velorin::platform::assets::kAssetTypeBoolean;
using velorin::platform::assets::kAssetTypeScalar;

enum DecalCopyKind {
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
// clang-format off
constexpr DecalCopy kDecalCopies[] = {
    {"decApp_bump_map", "generic_bump_map", kColor},
    {"decApp_bump_amount", "generic_bump_amount", kScalar},
    {"decApp_glossiness", "generic_glossiness", kGuardedScalar},
    {"decApp_reflection_glossy_samples", "generic_reflection_glossy_samples", kInteger},
    {"decApp_refraction_glossy_samples", "generic_refraction_glossy_samples", kInteger},
    {"decApp_transparency", "generic_transparency", kScalar},
    {"decApp_reflectivity_at_0deg", "generic_reflectivity_at_0deg", kGuardedScalar},
    {"decApp_reflectivity_at_90deg", "generic_reflectivity_at_90deg", kGuardedScalar},
    {"decApp_refraction_index", "generic_refraction_index", kGuardedScalar},
    {"decApp_refraction_translucency_weight", "generic_refraction_translucency_weight",
     kGuardedScalar},
    {"decApp_cutout_opacity", "generic_cutout_opacity", kGuardedScalar},
    {"decApp_self_illum_luminance", "generic_self_illum_luminance", kGuardedScalar},
    {"decApp_self_illum_color_temperature", "generic_self_illum_color_temperature", kGuardedScalar},
    {"decApp_backface_cull", "generic_backface_cull", kGuardedBoolean},
    {"decApp_self_illum_filter_map", "generic_self_illum_filter_map", kColor},
};
// clang-format on

void MakeCopy(const DecalCopy& copy, const IAssetInstance& material, IAssetInstance& generic) {
    switch (copy.kind) {
        case kColor: WriteColor(generic, copy.target, ReadColor(material, copy.source)); break;
        case kScalar:
            WriteScalar(generic, copy.target,
                        static_cast<double>(ReadScalar(material, copy.source)));
            break;
        case kInteger:
            WriteInteger(generic, copy.target, ReadInteger(material, copy.source));
            break;
        case kGuardedScalar: {
            const float value = HasPropertyOfType(material, copy.source, kAssetTypeScalar)
                                    ? ReadScalar(material, copy.source)
                                    : 0.0f;
            WriteScalar(generic, copy.target, static_cast<double>(value));
            break;
        }
        case kGuardedBoolean:
            WriteBoolean(generic, copy.target,
                         HasPropertyOfType(material, copy.source, kAssetTypeBoolean) &&
                             ReadBoolean(material, copy.source));
            break;
    }
}

}  // namespace

IAssetInstance* TranslateDecalAppearance(const IAssetInstance& material,
                                         const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    TransferDiffuse(material, "decApp_diffuse", *generic);
    for (const DecalCopy& copy : kDecalCopies) MakeCopy(copy, material, *generic);
    return generic.release();
}

}  // namespace vlrnasset_converters::generic_translation
