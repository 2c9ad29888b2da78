// Ceramic, Concrete, Stone and MasonryCMU: their enumerated choices select glossiness and
// reflectivity from fixed tables, their colour or texture becomes the diffuse, and one of their
// textures becomes the bump map.

#include "TranslationHelpers.h"
#include "Translations.h"

namespace vlrnasset_converters::generic_translation {

namespace {

// The amount that goes with the chosen bump map: the bump amount when there is a bump
// texture, else the pattern amount when there is a pattern texture, else the bump amount.
float ChooseBumpAmount(const TextureRead& bump, float bumpAmount, const TextureRead& pattern,
                       float patternAmount) {
    if (bump.texture) return bumpAmount;
    if (pattern.texture) return patternAmount;
    return bumpAmount;
}

// A pattern texture and its amount: read only when the pattern choice selects it; the amount
// is the material's when the texture exists, else 1.
struct PatternRead {
    TextureRead texture;
    float amount = 1.0f;
};

PatternRead ReadPattern(const IAssetInstance& material, bool selected, const char* mapName,
                        const char* amountName) {
    PatternRead pattern;
    if (selected) pattern.texture = ReadTexture(material, mapName);
    if (pattern.texture.texture) pattern.amount = ReadScalar(material, amountName);
    return pattern;
}

// ---- Ceramic ----

struct GlossReflect {
    float glossiness;
    float reflectivity;
};

// By type (rows) and application (columns); any other type or application gives the default.
constexpr GlossReflect kCeramicDefault = {1.0f, 5.0f};
// clang-format off
constexpr GlossReflect kCeramicTable[2][3] = {
    {{0.85f, 5.0f}, {0.5f, 5.0f}, {0.325f, 5.0f}},
    {{0.9f, 5.0f}, {0.4f, 3.0f}, {0.25f, 2.0f}},
};
// clang-format on

// ---- Concrete ----

struct ReflectFactors {
    float atZero;
    float atNinety;
};

// By finish (rows) and sealant (columns); any other finish or sealant gives 0, 0.
// clang-format off
constexpr ReflectFactors kConcreteTable[5][3] = {
    {{0.9f, 0.1f}, {0.2f, 1.0f}, {0.2f, 1.0f}},
    {{0.9f, 0.2f}, {0.2f, 1.0f}, {0.2f, 1.0f}},
    {{0.9f, 0.2f}, {0.2f, 1.0f}, {0.2f, 1.0f}},
    {{0.6f, 0.3f}, {0.2f, 1.0f}, {0.2f, 1.0f}},
    {{0.9f, 0.2f}, {0.2f, 1.0f}, {0.2f, 1.0f}},
};
// clang-format on

// ---- Stone ----

struct StoneRow {
    float glossiness;
    float atZero;
    float atNinety;
};

// By application; any other application gives 0 for all three.
// clang-format off
constexpr StoneRow kStoneTable[4] = {
    {0.8f, 0.15f, 0.85f},
    {0.5f, 0.125f, 0.65f},
    {0.425f, 0.2f, 0.5f},
    {0.2f, 0.1f, 0.15f},
};
// clang-format on

// ---- MasonryCMU ----

// Glossiness by type (rows) and application (columns); anything else gives 1.
constexpr float kMasonryDefault = 1.0f;
// clang-format off
constexpr float kMasonryTable[2][3] = {
    {0.5f, 0.5f, 0.15f},
    {0.55f, 0.3f, 0.175f},
};
// clang-format on

}  // namespace

IAssetInstance* TranslateCeramic(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    const int type = ReadInteger(material, "ceramic_type");
    const int application = ReadInteger(material, "ceramic_application");
    CopyColorByObject("ceramic", material, *generic);
    TransferDiffuse(material, "ceramic_color", *generic);

    TextureRead bump;
    if (ReadInteger(material, "ceramic_bump") == 2)
        bump = ReadTexture(material, "ceramic_bump_map");
    const float bumpAmount = ReadScalar(material, "ceramic_bump_amount");
    const PatternRead pattern = ReadPattern(material, ReadInteger(material, "ceramic_pattern") == 1,
                                            "ceramic_pattern_map", "ceramic_pattern_amount");

    const GlossReflect* cell = FindCell(kCeramicTable, type, application);
    const GlossReflect choice = cell ? *cell : kCeramicDefault;
    WriteScalar(*generic, "generic_glossiness", static_cast<double>(choice.glossiness));
    WriteScalar(*generic, "generic_reflectivity_at_0deg",
                static_cast<double>(choice.reflectivity) * 0.1);
    WriteScalar(*generic, "generic_reflectivity_at_90deg",
                static_cast<double>(choice.reflectivity));
    CopyGlossySamples(material, "reflection_glossy_samples", *generic,
                      "generic_reflection_glossy_samples");

    // Ceramic prefers the pattern for the map but the bump amount for the amount.
    ConnectTextureCopyTo(*generic, "generic_bump_map",
                         pattern.texture.texture ? pattern.texture : bump);
    WriteScalar(
        *generic, "generic_bump_amount",
        static_cast<double>(ChooseBumpAmount(bump, bumpAmount, pattern.texture, pattern.amount)));
    return generic.release();
}

IAssetInstance* TranslateConcrete(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    const int finish = ReadInteger(material, "concrete_finish");
    const int sealant = ReadInteger(material, "concrete_sealant");
    CopyColorByObject("concrete", material, *generic);
    TransferDiffuse(material, "concrete_color", *generic);

    const ReflectFactors* cell = FindCell(kConcreteTable, finish, sealant);
    const ReflectFactors factors = cell ? *cell : ReflectFactors{0.0f, 0.0f};

    // Broomed finishes bring their own bitmap; the stamped finish uses a copy of the
    // material's bump texture.
    InstanceRef bump;
    bool bumpEnabled = true;
    WideString path;
    if (finish == 0) {
        if (ResolveUriProperty(material, "broom_straight", path))
            bump = CreateBitmapFromFile(library, path);
    } else if (finish == 1) {
        if (ResolveUriProperty(material, "broom_curved", path))
            bump = CreateBitmapFromFile(library, path);
    } else if (finish == 4) {
        if (const IProperty* property = material.GetProperty(PropertyName("concrete_bump_map"))) {
            if (const InstanceRef texture{property->GetConnectedInstance(0)})
                bump.reset(texture->Clone());
            bumpEnabled = property->IsConnectionEnabled();
        }
    }

    CopyGlossySamples(material, "reflection_glossy_samples", *generic,
                      "generic_reflection_glossy_samples");
    if (bump) {
        // The bump instance is already separate from the material; it is given as it is.
        if (IProperty* target = generic->GetMutableProperty(PropertyName("generic_bump_map"))) {
            target->SetConnectedInstance(bump.get());
            target->SetConnectionEnabled(bumpEnabled);
        }
    }
    WriteScalar(*generic, "generic_bump_amount",
                static_cast<double>(ReadScalar(material, "concrete_bump_amount")));
    WriteScalar(*generic, "generic_reflectivity_at_0deg",
                static_cast<double>(factors.atZero) * 0.6);
    WriteScalar(*generic, "generic_reflectivity_at_90deg",
                static_cast<double>(factors.atNinety) * 0.6);
    return generic.release();
}

IAssetInstance* TranslateStone(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    const int application = ReadInteger(material, "stone_application");
    TransferDiffuse(material, "stone_color", *generic);

    TextureRead bump;
    if (ReadInteger(material, "stone_bump") == 1) bump = ReadTexture(material, "stone_bump_map");
    const float bumpAmount = ReadScalar(material, "stone_bump_amount");
    const PatternRead pattern = ReadPattern(material, ReadInteger(material, "stone_pattern") == 1,
                                            "stone_pattern_map", "stone_pattern_amount");

    const StoneRow* found = FindEntry(kStoneTable, application);
    const StoneRow row = found ? *found : StoneRow{0.0f, 0.0f, 0.0f};
    WriteScalar(*generic, "generic_glossiness", static_cast<double>(row.glossiness));
    CopyGlossySamples(material, "reflection_glossy_samples", *generic,
                      "generic_reflection_glossy_samples");

    // Stone prefers the bump texture, for the map and the amount alike.
    ConnectTextureCopyTo(*generic, "generic_bump_map", bump.texture ? bump : pattern.texture);
    WriteScalar(
        *generic, "generic_bump_amount",
        static_cast<double>(ChooseBumpAmount(bump, bumpAmount, pattern.texture, pattern.amount)));
    WriteScalar(*generic, "generic_reflectivity_at_0deg", static_cast<double>(row.atZero));
    WriteScalar(*generic, "generic_reflectivity_at_90deg", static_cast<double>(row.atNinety));
    return generic.release();
}

IAssetInstance* TranslateMasonryCMU(const IAssetInstance& material, const IAssetLibrary& library) {
    InstanceRef generic = CreateDefinitionInstance(library, "Generic");
    if (!generic) return nullptr;

    CopyColorByObject("masonrycmu", material, *generic);
    const int type = ReadInteger(material, "masonrycmu_type");
    const int application = ReadInteger(material, "masonrycmu_application");
    TransferDiffuse(material, "masonrycmu_color", *generic);

    TextureRead pattern;
    if (ReadInteger(material, "masonrycmu_pattern") == 1)
        pattern = ReadTexture(material, "masonrycmu_pattern_map");
    const float patternHeight = ReadScalar(material, "masonrycmu_pattern_height");

    const float* cell = FindCell(kMasonryTable, type, application);
    WriteScalar(*generic, "generic_glossiness",
                static_cast<double>(cell ? *cell : kMasonryDefault));
    ConnectTextureCopyTo(*generic, "generic_bump_map", pattern);
    WriteScalar(*generic, "generic_bump_amount", static_cast<double>(patternHeight));
    CopyGlossySamples(material, "reflection_glossy_samples", *generic,
                      "generic_reflection_glossy_samples");
    return generic.release();
}

}  // namespace vlrnasset_converters::generic_translation
