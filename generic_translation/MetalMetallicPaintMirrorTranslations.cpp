// Metal, MetallicPaint and Mirror: metal picks a preset colour and glossiness by type and
// finish, metallic paint keeps its base colour and texture and turns a peeling finish into a
// bump, and a mirror keeps only its tint.

#include "TranslationHelpers.h"
#include "Translations.h"

namespace vlrnasset_converters::generic_translation {

namespace {

using velorin::platform::assets::kAssetTypeColor;

constexpr int kMetalFinishCount = 4;

struct MetalRow {
    double red;
    double green;
    double blue;
    float glossiness[kMetalFinishCount];  // by finish 0 to 3
    float otherFinishGlossiness;
};

// By type. Type 0 has a colour of its own for finish 3, and type 1 takes the material's
// colour; both are handled where the table is read.
// clang-format off
constexpr MetalRow kMetalTable[] = {
    {0.957, 0.957, 0.957, {1.0f, 0.425f, 0.225f, 0.2f}, 1.0f},
    {1.0, 1.0, 1.0, {0.3f, 0.3f, 0.3f, 0.3f}, 0.3f},
    {0.957, 0.957, 0.957, {0.92f, 0.5f, 0.275f, 0.225f}, 1.0f},
    {0.737, 0.314, 0.184, {0.9f, 0.6f, 0.225f, 0.275f}, 1.0f},
    {0.796, 0.604, 0.231, {0.9f, 0.6f, 0.225f, 0.275f}, 1.0f},
    {0.412, 0.302, 0.231, {0.9f, 0.6f, 0.25f, 0.275f}, 1.0f},
    {0.745, 0.737, 0.729, {0.9f, 0.6f, 0.225f, 0.275f}, 1.0f},
    {0.647, 0.678, 0.694, {0.225f, 0.225f, 0.225f, 0.225f}, 0.225f},
};
// clang-format on
constexpr MetalRow kMetalOtherType = {1.0, 1.0, 1.0, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f};
constexpr int kMetalColoredType = 1;
constexpr Color kMetalType0Finish3 = {0.808, 0.824, 0.839, 0.0};

// A peeling finish's bump amount is the peel amount scaled by this factor.
constexpr float kPeelBumpScale = 5.0f;

}  // namespace

IAssetInstance* TranslateMetal(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    CopyColorByObject("metal", material, *generic);
    const int type = ReadInteger(material, "metal_type");
    const int finish = ReadInteger(material, "metal_finish");
    const float patternHeight = ReadScalar(material, "metal_pattern_height");
    TextureRead pattern;
    if (ReadInteger(material, "metal_pattern") == 4)
        pattern = ReadTexture(material, "metal_pattern_shader");

    const MetalRow* found = FindEntry(kMetalTable, type);
    const MetalRow& row = found ? *found : kMetalOtherType;
    const bool listedFinish = finish >= 0 && finish < kMetalFinishCount;
    const float glossiness = listedFinish ? row.glossiness[finish] : row.otherFinishGlossiness;
    Color color = {row.red, row.green, row.blue, 0.0};
    if (type == 0 && finish == 3) {
        color = kMetalType0Finish3;
    } else if (type == kMetalColoredType) {
        // Only the colour value travels; a texture on "metal_color" does not.
        color = ReadColor(material, "metal_color");
    }

    WriteColor(*generic, "generic_diffuse", color);
    WriteScalar(*generic, "generic_glossiness", static_cast<double>(glossiness));
    CopyGlossySamples(material, "reflection_glossy_samples", *generic,
                      "generic_reflection_glossy_samples");
    ConnectTextureCopyTo(*generic, "generic_bump_map", pattern);
    WriteScalar(*generic, "generic_bump_amount", static_cast<double>(patternHeight));
    return generic.release();
}

IAssetInstance* TranslateMetallicPaint(const IAssetInstance& material,
                                       const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    CopyColorByObject("metallicpaint_base", material, *generic);
    const TextureRead base = ReadTexture(material, "metallicpaint_base_color");
    // Unlike the other translations, the colour is read even when a texture is connected.
    const bool colorRead = HasPropertyOfType(material, "metallicpaint_base_color", kAssetTypeColor);
    const Color color = colorRead ? ReadColor(material, "metallicpaint_base_color") : Color{};

    float bumpAmount = 1.0f;
    if (ReadInteger(material, "metallicpaint_finish") != 0) {
        // A peeling finish becomes an empty bitmap on the bump map; the bitmap itself is
        // given, as nothing else holds it.
        const InstanceRef bitmap = CreateDefinitionInstance(library, "UnifiedBitmap");
        bumpAmount = ReadScalar(material, "metallicpaint_finish_peelamount") * kPeelBumpScale;
        if (bitmap) {
            if (IProperty* target = generic->GetMutableProperty(PropertyName("generic_bump_map"))) {
                target->SetConnectedInstance(bitmap.get());
                target->SetConnectionEnabled(true);
            }
        }
    }
    WriteScalar(*generic, "generic_bump_amount", static_cast<double>(bumpAmount));

    // The texture copy and the colour are set independently, so both may arrive.
    ConnectTextureCopyTo(*generic, "generic_diffuse", base);
    if (colorRead) WriteColor(*generic, "generic_diffuse", color);

    CopyGlossySamples(material, "metallicpaint_reflection_glossy_samples", *generic,
                      "generic_reflection_glossy_samples");
    return generic.release();
}

IAssetInstance* TranslateMirror(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    CopyColorByObject("mirror", material, *generic);
    WriteColor(*generic, "generic_diffuse", ReadColor(material, "mirror_tintcolor"));
    return generic.release();
}

}  // namespace vlrnasset_converters::generic_translation
