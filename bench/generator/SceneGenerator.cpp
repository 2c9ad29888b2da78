/*
 * Generates scenes and a material library whose content follows from a seed. Each public generator
 * seeds one SeededRandom, passes it by reference through the helpers and returns its objects with
 * a GeneratedCounts tallied along the way. The order of draws is therefore part of the output:
 * adding, removing or moving one changes the values drawn after it. The material and deep scenes
 * fill a legacy library first, because their scene materials and textures are copied from its
 * objects. The material library is made differently, by extending JSON text, loading it and saving
 * instances of its definitions.
 */
#include "SceneGenerator.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "SceneBuilders.h"

namespace velorin::bench::generator {

using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): source file only
namespace assets = velorin::platform::assets;

const char* const kLegacyLibraryUrl = "file:///opt/velorin/libraries/VLRNLibrary.vlrnlib";
const char* const kBaseLibraryUrl = "file:///opt/velorin/libraries/assetlibrary_base.vlrnlib";

// The state only ever advances by a fixed step; the shifts and multiplications mix a copy of it.
// Unsigned arithmetic wraps modulo 2^64, which the sequence relies on, so the types must stay
// 64-bit and unsigned.
std::uint64_t SeededRandom::Next() {
    std::uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Takes the remainder of one draw: a draw of 47 with bound 20 gives 7. A bound of 0 would divide
// by zero, so callers with a list to pick from must check that it is not empty.
int SeededRandom::Below(int bound) {
    return static_cast<int>(Next() % static_cast<std::uint64_t>(bound));
}

// One draw picks one of 1024 equal steps of the range, so the step is (high - low) / 1024. With 0
// to 90, a remainder of 512 gives 45; the largest remainder, 1023, stays just below high.
double SeededRandom::Between(double low, double high) {
    return low + (high - low) * static_cast<double>(Next() % 1024) / 1024.0;
}

namespace {

// ---- Random values -------------------------------------------------------------------------

// The order of a call's arguments is the compiler's choice, so values drawn for one call are
// drawn into named steps first (blue, green, red: the files generated so far hold that order).
zorDouble4 Color(SeededRandom& random) {
    const double blue = random.Between(0.05, 0.95);
    const double green = random.Between(0.05, 0.95);
    const double red = random.Between(0.05, 0.95);
    return zorDouble4(red, green, blue, 1.0);
}

// ---- The legacy material library -----------------------------------------------------------

/// A legacy library material: its name, and the names of its colour property and the reference
/// property a bump map is connected to.
struct LegacyMaterialKind {
    const char* name;
    const char* colorProperty;
    const char* bumpProperty;
    // A number property, drawn in [0, 1) for the library material and drawn again for each scene
    // material made from it.
    const char* amountProperty;
};

// The row number is also the index into LegacyLibrary::materials. Adding a row changes the bound
// of the draw that picks a kind, and adds draws while the library is filled, so existing seeds
// then give different scenes.
constexpr LegacyMaterialKind kLegacyMaterialKinds[] = {
    {"Hardwood", "hardwood_color", "hardwood_imperfections_shader",
     "hardwood_imperfections_amount"},
    {"Ceramic", "ceramic_color", "ceramic_bump_map", "ceramic_bump_amount"},
    {"MetallicPaint", "metallicpaint_color", "metallicpaint_flake_map", "metallicpaint_finish"},
    {"Stone", "stone_color", "stone_bump_map", "stone_bump_amount"},
    {"Metal", "metal_color", "metal_pattern_shader", "metal_pattern_height"},
    // No definition of the new library replaces it: it stays as it is.
    {"Velvet", "velvet_color", "velvet_bump_map", "velvet_bump_amount"},
};
constexpr int kLegacyMaterialKindCount =
    static_cast<int>(sizeof(kLegacyMaterialKinds) / sizeof(kLegacyMaterialKinds[0]));

// The objects that scene materials and textures are copied from. They are created inside the
// document, which has to be saved along with the scene that refers to them.
struct LegacyLibrary {
    KZorLibrary* document = nullptr;
    KZorTexture* bitmap = nullptr;
    KZorTexture* bumpmap = nullptr;
    std::vector<KZorSurfaceMaterial*> materials;  // in the order of kLegacyMaterialKinds
};

// Property names start with the kind, so "bitmap" gives "bitmap_UOffset". Each statement holds a
// single draw, which keeps the sequence independent of the order in which a compiler evaluates
// arguments.
void TextureValues(KZorObject* texture, const std::string& kind, SeededRandom& random) {
    Value(texture, kind + "_Bitmap", DTString,
          KString(("textures/" + kind + std::to_string(random.Below(64)) + ".png").c_str()));
    Value(texture, kind + "_UOffset", DTDouble, random.Between(0.0, 1.0));
    Value(texture, kind + "_VOffset", DTDouble, random.Between(0.0, 1.0));
    Value(texture, kind + "_WAngle", DTDouble, random.Between(0.0, 90.0));
    Value(texture, kind + "_RealWorldScale", DTDistance,
          zorDistance(random.Between(10.0, 200.0), KString("cm")));
}

// Must run before any scene material is made, and uses the same random sequence, so the library's
// draws come ahead of the scene's.
LegacyLibrary FillLegacyLibrary(KZorSdkManager& manager, SeededRandom& random,
                                const char* url = kLegacyLibraryUrl) {
    LegacyLibrary l;
    l.document = LegacyLibraryDocument(manager, url);

    l.bitmap = KZorTexture::Create(l.document, "Bitmap");
    TextureValues(l.bitmap, "bitmap", random);
    Value(l.bitmap, "bitmap_URepeat", DTBool, true);
    l.bumpmap = KZorTexture::Create(l.document, "Bumpmap");
    TextureValues(l.bumpmap, "bumpmap", random);

    for (const LegacyMaterialKind& kind : kLegacyMaterialKinds) {
        KZorSurfaceMaterial* material = KZorSurfaceMaterial::Create(l.document, kind.name);
        Value(material, kind.colorProperty, DTColor4, Color(random));
        // Left unconnected in the library. It has to exist here so that the copy in the scene has
        // a property for SceneMaterial to connect the bump texture to.
        KZorProperty::Create(material, kind.bumpProperty, DTReference);
        Value(material, kind.amountProperty, DTDouble, random.Between(0.0, 1.0));
        l.materials.push_back(material);
    }
    return l;
}

// The kind must be the prefix the library texture was filled with, since the two lookups below
// rely on properties copied from it. Only the file and the U offset are replaced; the other values
// stay those of the library. "Diffuse 3" gets the file "maps/Diffuse 3.png".
KZorTexture* SceneTexture(KZorScene* scene, const std::string& name, KZorTexture* libraryTexture,
                          const char* kind, SeededRandom& random, GeneratedCounts& counts) {
    KZorTexture* texture = TakeIntoScene<KZorTexture>(scene, name, libraryTexture);
    texture->FindProperty((std::string(kind) + "_Bitmap").c_str())
        .Set(KString(("maps/" + name + ".png").c_str()));
    texture->FindProperty((std::string(kind) + "_UOffset").c_str()).Set(random.Between(0.0, 1.0));
    ++counts.textures;
    return texture;
}

/// One material of the scene, with its textures connected.
KZorSurfaceMaterial* SceneMaterial(KZorScene* scene, const LegacyLibrary& l, int index,
                                   SeededRandom& random, GeneratedCounts& counts) {
    const std::string number = std::to_string(index);
    // Made before the kind of material is chosen, because both branches connect it. A legacy
    // material therefore adds two textures to the counts and a Phong or Lambert material one.
    KZorTexture* diffuse =
        SceneTexture(scene, "Diffuse " + number, l.bitmap, "bitmap", random, counts);
    if (random.Below(20) == 0) {
        // A material of the scene's own, which only the Phong and Lambert upgrade replaces.
        KZorSurfaceMaterial* material =
            random.Below(2) == 0 ? static_cast<KZorSurfaceMaterial*>(
                                       KZorSurfacePhong::Create(scene, ("Phong " + number).c_str()))
                                 : static_cast<KZorSurfaceMaterial*>(KZorSurfaceLambert::Create(
                                       scene, ("Lambert " + number).c_str()));
        // Green is drawn before red in separate statements for the same reason as in Color above;
        // blue is fixed at 0.5 and uses no draw.
        const double green = random.Between(0.0, 1.0);
        const double red = random.Between(0.0, 1.0);
        material->FindProperty("Diffuse").Set(zorDouble3(red, green, 0.5));
        material->FindProperty("Diffuse").ConnectSrcObject(diffuse);
        ++counts.standardMaterials;
        return material;
    }
    // One index selects both the row of property names and the library material built from that
    // row, so the names looked up below exist on the copy.
    const int kindIndex = random.Below(kLegacyMaterialKindCount);
    const LegacyMaterialKind& kind = kLegacyMaterialKinds[kindIndex];
    KZorSurfaceMaterial* material = TakeIntoScene<KZorSurfaceMaterial>(
        scene, std::string(kind.name) + " " + number, l.materials[kindIndex]);
    KZorProperty color = material->FindProperty(kind.colorProperty);
    color.Set(Color(random));
    color.ConnectSrcObject(diffuse);
    // The bump texture's own draws happen inside this call, ahead of the amount drawn below.
    material->FindProperty(kind.bumpProperty)
        .ConnectSrcObject(
            SceneTexture(scene, "Bump " + number, l.bumpmap, "bumpmap", random, counts));
    material->FindProperty(kind.amountProperty).Set(random.Between(0.0, 1.0));
    ++counts.materials;
    return material;
}

// ---- Orrin lights --------------------------------------------------------------------------

constexpr const char* kPhotometricBaseNames[] = {"Orrin|TPoint",  "Orrin|FPoint", "Orrin|TLinear",
                                                 "Orrin|FLinear", "Orrin|TArea",  "Orrin|FArea"};

// Builds the groups by appending to the base: "Orrin|TPoint" gives "Orrin|TPointParameters",
// "Orrin|TPointShadows" and so on. Group reuses the "Orrin" compound after the first call, so they
// all end up side by side in it.
void PhotometricParameters(KZorObject* holder, const std::string& base, int distribution,
                           SeededRandom& random) {
    KZorProperty p = Group(holder, base + "Parameters");
    Value(p, "on", DTBool, true);
    Value(p, "intensity", DTDouble, random.Between(100.0, 3000.0));
    Value(p, "useMultiplier", DTBool, random.Below(2) == 0);
    Value(p, "multiplier", DTDouble, random.Between(10.0, 100.0));
    Value(p, "BlockID_0_ParameterID_1", DTInteger, distribution);
    Value(p, "castShadows", DTBool, random.Below(2) == 0);
    Value(p, "rgb", DTColor4, Color(random));
    Value(p, "rgbFilter", DTColor4, Color(random));
    KZorProperty s = Group(holder, base + "Shadows");
    Value(s, "atmosShadows", DTBool, false);
    Value(s, "atmosOpacity", DTDouble, random.Between(0.0, 100.0));
    Value(s, "atmosColorAmt", DTDouble, 100.0);
    Value(s, "shadowMultiplier", DTDouble, 1.0);
    Value(s, "shadowColorMapEnable", DTBool, false);
    Value(s, "shadowColor", DTColor4, zorDouble4(0.0, 0.0, 0.0, 1.0));
    KZorProperty e = Group(holder, base + "ExtParameters");
    Value(e, "contrast", DTDouble, random.Between(0.0, 100.0));
    Value(e, "softenDiffuseEdge", DTDouble, random.Between(0.0, 100.0));
    Value(e, "projector", DTBool, false);
    Value(e, "affectDiffuse", DTBool, true);
    Value(e, "affectSpecular", DTBool, true);
    Value(e, "ambientOnly", DTBool, false);
    // Only distributions 1 and 3 have a group of their own; 0 adds nothing. They also use
    // different numbers of draws, one for the spotlight and three for the web, so the distribution
    // affects the values of later lights.
    if (distribution == 1) {
        KZorProperty cone = Group(holder, base + "Spotlight");
        // Kept in a variable because the falloff is derived from it: a hot spot of 40 gives a
        // falloff of 55, so the falloff is always the wider of the two.
        const double hotSpot = random.Between(10.0, 60.0);
        Value(cone, "hotSpot", DTDouble, hotSpot);
        Value(cone, "falloff", DTDouble, hotSpot + 15.0);
    } else if (distribution == 3) {
        KZorProperty web = Group(holder, base + "Web");
        Value(web, "webFile", DTString,
              KString(("ies/web" + std::to_string(random.Below(16)) + ".ies").c_str()));
        Value(web, "xRotation", DTDouble, random.Between(0.0, 180.0));
        Value(web, "yRotation", DTDouble, 0.0);
        Value(web, "zRotation", DTDouble, random.Between(0.0, 180.0));
    }
}

// Counts the node only. The caller counts the kind of light, as a sun or a sky is neither a portal
// nor a photometric light.
KZorLight* CountedLightNode(KZorScene* scene, KZorNode* parent, const std::string& name,
                            KZorNode** nodeOut, GeneratedCounts& counts) {
    ++counts.nodes;
    return LightNode(scene, parent, name, nodeOut);
}

void Portal(KZorScene* scene, KZorNode* root, int index, SeededRandom& random,
            GeneratedCounts& counts) {
    const std::string name = "Portal " + std::to_string(index);
    KZorLight* portal = CountedLightNode(scene, root, name, nullptr, counts);
    // This compound is found again by the "Orrin|TexSkyParams" path below, so the ID values and
    // the sky parameters share one parent. Both sit on the light, not on its node.
    KZorProperty orrin = Group(portal, "Orrin");
    Value(orrin, "ClassIDa", DTInteger, 861693276);
    Value(orrin, "ClassIDb", DTInteger, 941707697);
    Value(orrin, "SuperClassID", DTInteger, 48);
    KZorProperty sky = Group(portal, "Orrin|TexSkyParams");
    Value(sky, "on", DTBool, true);
    Value(sky, "multiplier", DTDouble, random.Between(0.5, 3.0));
    Value(sky, "rgbFilter", DTColor4, Color(random));
    Value(sky, "reversed", DTBool, random.Below(4) == 0);
    Value(sky, "castShadows", DTBool, true);
    Value(sky, "Area_Visible", DTBool, false);
    Value(sky, "transparency", DTColor4, zorDouble4(1.0, 1.0, 1.0, 1.0));
    Value(sky, "light_length", DTDouble, random.Between(50.0, 300.0));
    Value(sky, "light_width", DTDouble, random.Between(50.0, 300.0));
    // The value is a float literal to match the DTFloat type of the property; the neighbouring
    // numbers are doubles under DTDouble.
    Value(sky, "cutoff", DTFloat, 0.1f);
    Value(sky, "cutoff_rr", DTBool, false);
    Value(sky, "mode", DTInteger, 1);
    // About half of the portals get a map. The others have no "map" property at all, rather than
    // an unconnected one. The texture stands for no library texture, so it is left out of
    // counts.textures.
    if (random.Below(2) == 0) {
        KZorTexture* skyMap = KZorTexture::Create(scene, (name + " Sky Map").c_str());
        Value(skyMap, "bitmap_Bitmap", DTString, KString("textures/overcast_sky.hdr"));
        KZorProperty::Create(sky, "map", DTReference).ConnectSrcObject(skyMap);
    }
    ++counts.portals;
}

// Builds compass, assembly, then sun and sky as siblings, with the last two at depth 3. It draws
// no random values, so the number of systems does not shift the values of the lights made
// afterwards.
void DaylightSystem(KZorScene* scene, KZorNode* root, int index, GeneratedCounts& counts) {
    const std::string number = std::to_string(index);
    KZorNode* compass = KZorNode::Create(scene, ("Compass" + number).c_str());
    root->AddChild(compass);
    KZorNode* assembly = KZorNode::Create(scene, ("Daylight Assembly " + number).c_str());
    compass->AddChild(assembly);
    assembly->SetNodeAttribute(
        KZorNull::Create(scene, ("Daylight Assembly Null " + number).c_str()));
    // Covers the compass and the assembly; CountedLightNode adds the sun and the sky, which makes
    // four nodes per system.
    counts.nodes += 2;
    CountedLightNode(scene, assembly, "Sun " + number, nullptr, counts);
    CountedLightNode(scene, assembly, "Sky " + number, nullptr, counts);
    counts.depth = std::max(counts.depth, 3);
    ++counts.daylightSystems;
}

void ExposureControl(KZorScene* scene, SeededRandom& random, GeneratedCounts& counts) {
    PhotographicExposureControl(scene, random.Between(6.0, 14.0));
    ++counts.exposureControls;
}

// ---- Saved materials -----------------------------------------------------------------------

/// A specialised definition of the default library, the colour it is given and the map
/// property a texture may be connected to ("" for none).
struct SavedMaterialKind {
    const char* definition;
    const char* colorProperty;
    const char* mapProperty;
};

// "Ceramic" has to stay the first row: GenerateMaterialLibrary uses row 0 for instances of the
// derived schemas, whose definitions are copies of Ceramic's. For "Glazing" one property serves
// both purposes, so it is given a colour and may then have a texture connected as well.
constexpr SavedMaterialKind kSavedMaterialKinds[] = {
    {"Ceramic", "ceramic_color", "ceramic_bump_map"},
    {"Stone", "stone_color", "stone_pattern_map"},
    {"Metal", "metal_color", ""},
    {"MetallicPaint", "metallicpaint_base_color", ""},
    {"Glazing", "glazing_transmittance_map", "glazing_transmittance_map"},
    {"Hardwood", "hardwood_color", "hardwood_imperfections_shader"},
    {"WallPaint", "wallpaint_color", ""},
    {"Fabric", "fabric_color", "fabric_bump_map"},
    {"PlasticVinyl", "plasticvinyl_color", "plasticvinyl_bump_map"},
    {"Concrete", "concrete_color", "concrete_bump_map"},
};

/// The default library's text with schemaDepth material schemas added below "Ceramic", each
/// derived from the one before, and a definition per schema with Ceramic's properties.
std::string LibraryText(int schemaDepth) {
    // The ordered variant keeps keys in the order of the default text, so the generated text does
    // not get its keys sorted.
    nlohmann::ordered_json root =
        nlohmann::ordered_json::parse(assets::AssetLibrary::GetDefaultLibraryText());
    root["name"] = "GeneratedMaterials";
    // Holds a copy, not a reference, because the loop below appends to the same array and could
    // move its elements. It stays null when no definition matches, which is what the check after
    // the search tests.
    nlohmann::ordered_json ceramic;
    for (const auto& definition : root["definitions"])
        if (definition["name"] == "Ceramic") ceramic = definition;
    if (ceramic.is_null()) throw std::runtime_error("the default library has no Ceramic");
    std::string parent = "Ceramic";
    for (int level = 1; level <= schemaDepth; ++level) {
        const std::string name = "StudioCeramic" + std::to_string(level);
        // Pairs that start with a string are read as an object, so this appends one schema. With a
        // depth of 2, "StudioCeramic1" has the parent "Ceramic" and "StudioCeramic2" has the
        // parent "StudioCeramic1".
        root["schemas"].push_back(
            {{"name", name}, {"assetType", "materialappearance"}, {"parent", parent}});
        nlohmann::ordered_json definition = ceramic;
        definition["name"] = name;
        definition["schema"] = name;
        root["definitions"].push_back(std::move(definition));
        parent = name;
    }
    return root.dump(1);
}

// Gives the first definition of that name, which the caller must release. A missing name throws
// instead of returning null, so callers use the result unchecked.
assets::IAssetDefinition* FindDefinition(assets::AssetLibrary& library, const std::string& name) {
    assets::IAssetDefinitionCollection* found =
        library.FindDefinitionsByName(assets::UTF8String(name.c_str()));
    assets::IAssetDefinition* definition = found ? found->Next() : nullptr;
    // Released before the check below, so the collection is given back even when the definition is
    // missing and the function throws.
    if (found) library.ReleaseCollection(found);
    if (!definition) throw std::runtime_error("the generated library has no " + name);
    return definition;
}

void SetColor(assets::IAssetInstance& instance, const char* name, SeededRandom& random) {
    assets::IProperty* property = instance.GetMutableProperty(assets::UTF8String(name));
    // The cast gives null when the value is not a colour, so a missing property and one of another
    // type end in the same exception.
    auto* color =
        property ? dynamic_cast<assets::IColorValue*>(property->GetMutableValue()) : nullptr;
    if (!color) throw std::runtime_error(std::string("no colour property ") + name);
    const zorDouble4 value = Color(random);
    color->SetColor(value[0], value[1], value[2], 1.0, 0);
}

}  // namespace

GeneratedScene GenerateLegacyMaterialScene(KZorSdkManager& manager, int materialCount,
                                           std::uint64_t seed, const char* libraryUrl) {
    SeededRandom random(seed);
    GeneratedScene generated;
    KZorScene* scene = KZorScene::Create(&manager, "Generated Materials");
    generated.scene = scene;
    const LegacyLibrary l = FillLegacyLibrary(manager, random, libraryUrl);
    generated.extraDocuments.push_back(l.document);
    GeneratedCounts& counts = generated.counts;

    int made = 0;
    while (made < materialCount) {
        // Capped by what is left, so the total is exactly materialCount: with 10 wanted and 9
        // made, the last node gets 1 whatever was drawn. The mesh is mapped for this number, so
        // the loop below has to add just as many materials.
        const int onNode = std::min(1 + random.Below(3), materialCount - made);
        // The name uses the count before it is raised, so objects are numbered from 0. Materials
        // are numbered by made, which runs on across the nodes.
        KZorNode* node =
            MeshNode(scene, scene->GetRootNode(), "Object " + std::to_string(counts.nodes), onNode);
        ++counts.nodes;
        ++counts.meshes;
        for (int i = 0; i < onNode; ++i)
            node->AddMaterial(SceneMaterial(scene, l, made++, random, counts));
    }
    // With a materialCount of 0 there is no node and the depth stays 0, but the legacy library is
    // still created and returned.
    if (counts.nodes > 0) counts.depth = 1;
    return generated;
}

GeneratedScene GenerateOrrinLightScene(KZorSdkManager& manager, int lightCount,
                                       std::uint64_t seed) {
    SeededRandom random(seed);
    GeneratedScene generated;
    KZorScene* scene = KZorScene::Create(&manager, "Generated Orrin Lighting");
    generated.scene = scene;
    GeneratedCounts& counts = generated.counts;
    KZorNode* root = scene->GetRootNode();

    KZorSurfaceLambert* plaster = KZorSurfaceLambert::Create(scene, "Plaster");
    MeshNode(scene, root, "Room", 1)->AddMaterial(plaster);
    ++counts.nodes;
    ++counts.meshes;
    ++counts.standardMaterials;
    counts.depth = 1;

    // Integer division with a minimum of one: 2500 lights give 2 systems, 999 give 1, and 0 still
    // gives 1. Their suns and skies come on top of lightCount.
    const int daylightSystems = std::max(1, lightCount / 1000);
    for (int i = 0; i < daylightSystems; ++i) DaylightSystem(scene, root, i, counts);
    ExposureControl(scene, random, counts);

    for (int i = 0; i < lightCount; ++i) {
        // About one light in ten is a portal. Each pass makes one or the other, so portals and
        // photometricLights add up to lightCount.
        if (random.Below(10) == 0) {
            Portal(scene, root, i, random, counts);
            continue;
        }
        const int kind = random.Below(6);
        const std::string base = kPhotometricBaseNames[kind];
        KZorNode* node = nullptr;
        // The name is the base without its "Orrin|" prefix plus the index, such as "TPoint7".
        // Portals use the same index, so numbers are not consecutive within a kind.
        KZorLight* light = CountedLightNode(
            scene, root, base.substr(base.find('|') + 1) + std::to_string(i), &node, counts);
        // Distributions 0 (uniform), 1 (spot) and 3 (web); Orrin keeps the parameters on the
        // light or, for some kinds, on the node.
        constexpr int kDistributions[] = {0, 1, 3};
        const int distribution = kDistributions[random.Below(3)];
        // About a third of the lights keep their parameters on the node, which is why the node is
        // asked for above. Readers of the scene have to look in both places.
        KZorObject* holder = random.Below(3) == 0 ? static_cast<KZorObject*>(node) : light;
        PhotometricParameters(holder, base, distribution, random);
        ++counts.photometricLights;
    }
    return generated;
}

GeneratedScene GenerateDeepScene(KZorSdkManager& manager, int depth, int chainLength,
                                 std::uint64_t seed) {
    SeededRandom random(seed);
    GeneratedScene generated;
    KZorScene* scene = KZorScene::Create(&manager, "Generated Depth");
    generated.scene = scene;
    GeneratedCounts& counts = generated.counts;
    const LegacyLibrary l = FillLegacyLibrary(manager, random);
    generated.extraDocuments.push_back(l.document);

    KZorNode* parent = scene->GetRootNode();
    // Makes the plain nodes above the deepest one. For a depth of 4 these are levels 1 to 3, and
    // the mesh node below becomes level 4.
    for (int level = 1; level < depth; ++level) {
        KZorNode* node = KZorNode::Create(scene, ("Level " + std::to_string(level)).c_str());
        parent->AddChild(node);
        parent = node;
        ++counts.nodes;
    }
    // A depth below 1 gives a scene without nodes, material or texture chain; only the library
    // document comes with it.
    if (depth < 1) return generated;
    KZorNode* deepest = MeshNode(scene, parent, "Level " + std::to_string(depth), 1);
    ++counts.nodes;
    ++counts.meshes;
    counts.depth = depth;

    // This can also be a Phong or Lambert material. The chain below hangs from either, because it
    // only needs an object to create a property on.
    KZorSurfaceMaterial* material = SceneMaterial(scene, l, 0, random, counts);
    deepest->AddMaterial(material);
    KZorObject* previous = material;
    for (int i = 0; i < chainLength; ++i) {
        KZorTexture* texture = KZorTexture::Create(scene, ("Chain " + std::to_string(i)).c_str());
        Value(texture, "checker_UOffset", DTDouble, random.Between(0.0, 1.0));
        // The property is created on the previous object and the new texture becomes the next
        // holder, so each texture lies one connection further from the material. These textures
        // are counted in chainLength and not in textures.
        KZorProperty link = KZorProperty::Create(previous, "chain_next", DTReference);
        link.ConnectSrcObject(texture);
        previous = texture;
        ++counts.chainLength;
    }
    return generated;
}

GeneratedLibrary GenerateMaterialLibrary(KZorSdkManager& manager, int instanceCount,
                                         int schemaDepth, std::uint64_t seed) {
    SeededRandom random(seed);
    GeneratedLibrary generated;
    GeneratedCounts& counts = generated.counts;
    assets::AssetLibrary* library =
        assets::AssetLibrary::LoadFromText(manager, LibraryText(schemaDepth), "generated library");
    generated.library = library;
    counts.schemaDepth = schemaDepth;

    // The definitions are found once; each keeps its reference until the end.
    std::vector<assets::IAssetDefinition*> definitions;
    for (const SavedMaterialKind& kind : kSavedMaterialKinds)
        definitions.push_back(FindDefinition(*library, kind.definition));
    std::vector<assets::IAssetDefinition*> derived;
    // Samples the levels 1, 3, 7, 15 and so on, so the list stays short for deep chains: a depth
    // of 10 gives levels 1, 3 and 7. A depth of 0 leaves it empty.
    for (int level = 1; level <= schemaDepth; level = level * 2 + 1)
        derived.push_back(FindDefinition(*library, "StudioCeramic" + std::to_string(level)));
    assets::IAssetDefinition* bitmap = FindDefinition(*library, "UnifiedBitmap");

    constexpr int kKindCount =
        static_cast<int>(sizeof(kSavedMaterialKinds) / sizeof(kSavedMaterialKinds[0]));
    for (int i = 0; i < instanceCount; ++i) {
        // One in ten is of a derived schema, when there are any.
        const bool ofDerived = !derived.empty() && random.Below(10) == 0;
        // A derived instance uses the Ceramic row without a draw, since its definition has
        // Ceramic's properties. The pick from the derived list follows below.
        const int kindIndex = ofDerived ? 0 : random.Below(kKindCount);
        const SavedMaterialKind& kind = kSavedMaterialKinds[kindIndex];
        assets::IAssetDefinition* definition =
            ofDerived ? derived[random.Below(static_cast<int>(derived.size()))]
                      : definitions[kindIndex];
        assets::IAssetInstance* instance = definition->CreateInstance();
        if (!instance) throw std::runtime_error(std::string(kind.definition) + " made no instance");
        SetColor(*instance, kind.colorProperty, random);
        // The empty name is tested first, so kinds without a map use no draw here.
        if (kind.mapProperty[0] != '\0' && random.Below(2) == 0) {
            assets::IAssetInstance* texture = bitmap->CreateInstance();
            dynamic_cast<KZorObject&>(*texture).SetName(("Map " + std::to_string(i)).c_str());
            assets::IProperty* map =
                instance->GetMutableProperty(assets::UTF8String(kind.mapProperty));
            if (!map) throw std::runtime_error(std::string("no map property ") + kind.mapProperty);
            map->SetConnectedInstance(texture);
            // Gives up the reference held here, which must come after the connection is made.
            texture->Release();
            ++counts.connectedTextures;
        }
        // The name comes from the table row, so a derived instance is called "Ceramic 12" and not
        // after its StudioCeramic definition. The cast is to a reference and throws if the
        // instance is not a scene SDK object.
        dynamic_cast<KZorObject&>(*instance).SetName(
            (std::string(kind.definition) + " " + std::to_string(i)).c_str());
        // Added to the library before the local reference is released on the next line; the order
        // must not be swapped.
        library->AddSavedInstance(instance);
        instance->Release();
        ++counts.savedInstances;
    }
    // Returns the references taken by FindDefinition. They are held until here because the loop
    // creates instances from these definitions on every pass.
    for (assets::IAssetDefinition* definition : definitions) definition->Release();
    for (assets::IAssetDefinition* definition : derived) definition->Release();
    bitmap->Release();
    return generated;
}

}  // namespace velorin::bench::generator
