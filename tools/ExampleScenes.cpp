// Writes the examples of examples/ (zorscene_examples FOLDER). The scenes are built with the
// scene SDK the way the legacy material library and Orrin leave them, then saved in the scene
// file format; the material library is the embedded default library with saved materials
// added. The committed files are this program's output.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "SceneBuilders.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorscene/SceneFile.h"
#include "zorsdk/zorsdk.h"

namespace {

using namespace zorsdk_cm_infra;
using velorin::platform::scenefile::SceneFile;
namespace assets = velorin::platform::assets;
using velorin::bench::generator::Color;
using velorin::bench::generator::CopyLibraryValues;
using velorin::bench::generator::Group;
using velorin::bench::generator::LegacyLibraryDocument;
using velorin::bench::generator::LightNode;
using velorin::bench::generator::MeshNode;
using velorin::bench::generator::PhotographicExposureControl;
using velorin::bench::generator::TakeIntoScene;
using velorin::bench::generator::Value;

// ---- The interior: legacy library materials and textures ---------------------------------

struct LegacyLibrary {
    // A set of plain pointers into one document, with nothing to free here. The checker and noise
    // textures have no field, because callers need them only through the ceramic and stone colours
    // they are connected to.
    KZorLibrary* document;
    KZorTexture* bitmap;
    KZorSurfaceMaterial* hardwood;
    KZorSurfaceMaterial* ceramic;
    KZorSurfaceMaterial* metallicPaint;
    KZorSurfaceMaterial* stone;
    KZorSurfaceMaterial* velvet;
    KZorProceduralGeometry* plant;
};

// Builds the same library content whatever the url, so WriteInterior and WriteBaseLibrary differ
// in the url they pass and in the materials they pick from the result. Textures are made before
// the materials that use them, since each connection needs an existing source object.
LegacyLibrary FillLegacyLibrary(KZorSdkManager& manager, const char* url) {
    // The empty braces set every pointer to null, so a field added later but not filled here reads
    // as null and not as garbage.
    LegacyLibrary l{};
    l.document = LegacyLibraryDocument(manager, url);

    l.bitmap = KZorTexture::Create(l.document, "Bitmap");
    Value(l.bitmap, "bitmap_Bitmap", DTString, KString("textures/oak_floor.png"));
    Value(l.bitmap, "bitmap_UOffset", DTDouble, 0.25);
    Value(l.bitmap, "bitmap_VOffset", DTDouble, 0.0);
    Value(l.bitmap, "bitmap_WAngle", DTDouble, 15.0);
    Value(l.bitmap, "bitmap_RealWorldScale", DTDistance, zorDistance(120.0, KString("cm")));
    Value(l.bitmap, "bitmap_URepeat", DTBool, true);

    // Kept in a local only: the checker is reached later through its connection to ceramic_color,
    // just as the noise is through stone_color.
    KZorTexture* checker = KZorTexture::Create(l.document, "Checker");
    Value(checker, "checker_Color1", DTColor4, Color(0.92, 0.9, 0.85));
    Value(checker, "checker_Color2", DTColor4, Color(0.12, 0.12, 0.14));
    Value(checker, "checker_RepeatX", DTDouble, 8.0);
    Value(checker, "checker_RepeatY", DTDouble, 8.0);
    Value(checker, "checker_UOffset", DTDouble, 0.5);

    KZorTexture* noise = KZorTexture::Create(l.document, "Noise");
    Value(noise, "noise_Tiling", DTDouble3, zorDouble3(2.0, 2.0, 2.0));
    Value(noise, "noise_Angle", DTDouble3, zorDouble3(0.0, 0.0, 30.0));
    Value(noise, "noise_Size", DTDouble, 0.35);

    l.hardwood = KZorSurfaceMaterial::Create(l.document, "Hardwood");
    // The colour property gets both a constant and a source: 0.55, 0.36, 0.2 is its own value, and
    // the bitmap is connected on top of it. The chained call works because Value gives back the
    // property it has just written.
    Value(l.hardwood, "hardwood_color", DTColor4, Color(0.55, 0.36, 0.2))
        .ConnectSrcObject(l.bitmap);
    Value(l.hardwood, "hardwood_finish", DTEnum, 1);

    l.ceramic = KZorSurfaceMaterial::Create(l.document, "Ceramic");
    Value(l.ceramic, "ceramic_color", DTColor4, Color(0.9, 0.9, 0.88)).ConnectSrcObject(checker);
    Value(l.ceramic, "ceramic_type", DTEnum, 2);
    Value(l.ceramic, "ceramic_bump_amount", DTDouble, 0.3);

    // The one material in this library with several colours and no texture, so its look rests on
    // constants alone.
    l.metallicPaint = KZorSurfaceMaterial::Create(l.document, "MetallicPaint");
    Value(l.metallicPaint, "metallicpaint_color", DTColor4, Color(0.6, 0.05, 0.05));
    Value(l.metallicPaint, "metallicpaint_flake_enable", DTBool, true);
    Value(l.metallicPaint, "metallicpaint_flake_color", DTColor4, Color(0.95, 0.8, 0.8));

    l.stone = KZorSurfaceMaterial::Create(l.document, "Stone");
    Value(l.stone, "stone_color", DTColor4, Color(0.5, 0.48, 0.45)).ConnectSrcObject(noise);

    // The library of this vintage also had materials that no Tessel 2 definition replaces.
    l.velvet = KZorSurfaceMaterial::Create(l.document, "Velvet");
    Value(l.velvet, "velvet_color", DTColor4, Color(0.2, 0.1, 0.35));

    // Procedural plants: their definition exists, but its object class ("RPCGeometry") is one
    // that only some hosts register, so the upgrade cannot make the new object here.
    l.plant = KZorProceduralGeometry::Create(l.document, "RPCGeometry");
    Value(l.plant, "rpc_content", DTString, KString("Ficus Benjamina"));
    Value(l.plant, "rpc_height", DTDistance, zorDistance(180.0, KString("cm")));
    return l;
}

// Builds the interior from the library down: the legacy objects first, then scene materials taken
// from them or made directly, each added to a mesh node, and the save last, once everything is
// connected.
void WriteInterior(const std::string& folder) {
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Interior");
    KZorNode* root = scene->GetRootNode();
    const LegacyLibrary l =
        FillLegacyLibrary(manager, "file:///opt/velorin/libraries/VLRNLibrary.vlrnlib");

    // The new colour must be set after the material is taken from the library. Oak Floor then has
    // 0.42, 0.27, 0.15 where the library's hardwood was given 0.55, 0.36, 0.2, so the scene shows
    // a material edited after it was assigned.
    KZorSurfaceMaterial* oakFloor =
        TakeIntoScene<KZorSurfaceMaterial>(scene, "Oak Floor", l.hardwood);
    oakFloor->FindProperty("hardwood_color").Set(Color(0.42, 0.27, 0.15));
    MeshNode(scene, root, "Floor")->AddMaterial(oakFloor);

    // A table whose mesh uses three materials, face by face.
    KZorNode* table = MeshNode(scene, root, "Table", 3);
    // The order of the three AddMaterial calls gives each material its place on the node: tiles 0,
    // chrome 1, lacquer 2. Keep their number equal to the 3 passed to MeshNode above when a
    // material is added or removed.
    table->AddMaterial(TakeIntoScene<KZorSurfaceMaterial>(scene, "Table Tiles", l.ceramic));
    // Made directly in the scene with no library counterpart, so one mesh mixes a plain Phong
    // material with two library ones.
    KZorSurfacePhong* chrome = KZorSurfacePhong::Create(scene, "Chrome");
    chrome->FindProperty("Diffuse").Set(zorDouble3(0.75, 0.75, 0.78));
    chrome->FindProperty("Specular").Set(zorDouble3(1.0, 1.0, 1.0));
    chrome->FindProperty("Shininess").Set(90.0);
    table->AddMaterial(chrome);
    table->AddMaterial(TakeIntoScene<KZorSurfaceMaterial>(scene, "Red Lacquer", l.metallicPaint));

    KZorSurfaceLambert* wallPaint = KZorSurfaceLambert::Create(scene, "Wall Paint");
    wallPaint->FindProperty("Diffuse").Set(zorDouble3(0.92, 0.9, 0.85));
    MeshNode(scene, root, "Walls")->AddMaterial(wallPaint);
    MeshNode(scene, root, "Fireplace")
        ->AddMaterial(TakeIntoScene<KZorSurfaceMaterial>(scene, "Fireplace Stone", l.stone));
    MeshNode(scene, root, "Sofa")
        ->AddMaterial(TakeIntoScene<KZorSurfaceMaterial>(scene, "Sofa Velvet", l.velvet));

    // A picture whose Phong frame holds a scene texture that stands for the library bitmap.
    KZorSurfacePhong* frame = KZorSurfacePhong::Create(scene, "Picture Frame");
    // A new texture owned by the scene, not the library's bitmap itself, so its file can differ
    // from the one the floor uses.
    KZorTexture* picture = KZorTexture::Create(scene, "Picture Bitmap");
    CopyLibraryValues(picture, l.bitmap);
    // Set after CopyLibraryValues, which brings the bitmap values over; set before it, the path
    // would give way to the library's textures/oak_floor.png.
    picture->FindProperty("bitmap_Bitmap").Set(KString("textures/harbour_painting.png"));
    frame->FindProperty("Diffuse").ConnectSrcObject(picture);
    MeshNode(scene, root, "Picture")->AddMaterial(frame);

    KZorNode* plant = KZorNode::Create(scene, "Plant");
    root->AddChild(plant);
    KZorProceduralGeometry* ficus = KZorProceduralGeometry::Create(scene, "Ficus");
    CopyLibraryValues(ficus, l.plant);
    // The geometry is attached by a connection to the node, unlike the lamp below, whose light is
    // set as the node attribute.
    plant->ConnectSrcObject(ficus);

    KZorNode* lamp = KZorNode::Create(scene, "Ceiling Lamp");
    root->AddChild(lamp);
    lamp->SetNodeAttribute(KZorLight::Create(scene, "Ceiling Lamp Light"));

    // The library document goes along in the list, because the scene's materials were taken from
    // it. The lighting scene uses no library and leaves this argument out.
    SceneFile::Save(*scene, folder + "/interior.zorscene", {l.document});
}

// ---- Orrin lighting ---------------------------------------------------------------------

/// The parameter groups Orrin writes for every photometric light, under its base name.
void PhotometricParameters(KZorObject* holder, const std::string& base, double intensity,
                           int distribution) {
    // Each group name is the base with a suffix: "Orrin|TPoint" gives "Orrin|TPointParameters",
    // "Orrin|TPointShadows" and "Orrin|TPointExtParameters". The holder may be a light or a node,
    // as both are used by the callers.
    KZorProperty p = Group(holder, base + "Parameters");
    Value(p, "on", DTBool, true);
    Value(p, "intensity", DTDouble, intensity);
    Value(p, "useMultiplier", DTBool, true);
    Value(p, "multiplier", DTDouble, 80.0);
    // The distribution is stored under this odd name, not a readable one. The callers pass 1 for
    // the spot, 3 for the web and 0 for uniform, and the spot and web lights also need a group of
    // their own, which the caller adds.
    Value(p, "BlockID_0_ParameterID_1", DTInteger, distribution);
    Value(p, "castShadows", DTBool, true);
    Value(p, "rgb", DTColor4, Color(1.0, 0.94, 0.86));
    Value(p, "rgbFilter", DTColor4, Color(1.0, 1.0, 1.0));
    KZorProperty s = Group(holder, base + "Shadows");
    Value(s, "atmosShadows", DTBool, false);
    Value(s, "atmosOpacity", DTDouble, 75.0);
    Value(s, "atmosColorAmt", DTDouble, 100.0);
    Value(s, "shadowMultiplier", DTDouble, 1.0);
    Value(s, "shadowColorMapEnable", DTBool, false);
    Value(s, "shadowColor", DTColor4, Color(0.0, 0.0, 0.0));
    KZorProperty e = Group(holder, base + "ExtParameters");
    Value(e, "contrast", DTDouble, 0.0);
    Value(e, "softenDiffuseEdge", DTDouble, 50.0);
    Value(e, "projector", DTBool, false);
    Value(e, "affectDiffuse", DTBool, true);
    Value(e, "affectSpecular", DTBool, true);
    Value(e, "ambientOnly", DTBool, false);
}

/// Three photometric lights: a spot, an area light with a web, a uniform linear light.
void AddPhotometricLights(KZorScene* scene, KZorNode* root) {
    // A spotlight (distribution 1) with its parameters on the light.
    KZorLight* spot = LightNode(scene, root, "TPoint01");
    // The base name here must match the start of the cone group below, or the two groups would no
    // longer belong to the same light by name.
    PhotometricParameters(spot, "Orrin|TPoint", 1500.0, 1);
    KZorProperty spotCone = Group(spot, "Orrin|TPointSpotlight");
    // The hot spot of 30 lies inside the falloff of 45; keep the first no larger than the second
    // when changing them.
    Value(spotCone, "hotSpot", DTDouble, 30.0);
    Value(spotCone, "falloff", DTDouble, 45.0);

    // An area light with a photometric web (distribution 3), its parameters on the node.
    KZorNode* areaNode = nullptr;
    // The call fills areaNode, which is null until then, so it must come before any use of the
    // node. The returned light is ignored because this example stores everything on the node.
    LightNode(scene, root, "FArea01", &areaNode);
    PhotometricParameters(areaNode, "Orrin|FArea", 800.0, 3);
    // The web group goes on the same holder as the parameters, so that both are found in one
    // place.
    KZorProperty web = Group(areaNode, "Orrin|FAreaWeb");
    Value(web, "webFile", DTString, KString("ies/recessed_downlight.ies"));
    Value(web, "xRotation", DTDouble, 90.0);
    Value(web, "yRotation", DTDouble, 0.0);
    Value(web, "zRotation", DTDouble, 45.0);

    // A linear light with a uniform distribution (0).
    PhotometricParameters(LightNode(scene, root, "TLinear01"), "Orrin|TLinear", 1200.0, 0);
}

void AddDaylightPortal(KZorScene* scene, KZorNode* root) {
    // A daylight portal in the window, with a sky map.
    KZorLight* portal = LightNode(scene, root, "Window Portal");
    // The class numbers have a group of their own, named by the bare prefix, while the settings go
    // under "Orrin|TexSkyParams".
    KZorProperty orrin = Group(portal, "Orrin");
    Value(orrin, "ClassIDa", DTInteger, 861693276);
    Value(orrin, "ClassIDb", DTInteger, 941707697);
    Value(orrin, "SuperClassID", DTInteger, 48);
    KZorProperty sky = Group(portal, "Orrin|TexSkyParams");
    Value(sky, "on", DTBool, true);
    Value(sky, "multiplier", DTDouble, 1.5);
    Value(sky, "rgbFilter", DTColor4, Color(1.0, 0.98, 0.95));
    Value(sky, "reversed", DTBool, false);
    Value(sky, "castShadows", DTBool, true);
    Value(sky, "Area_Visible", DTBool, false);
    Value(sky, "transparency", DTColor4, Color(1.0, 1.0, 1.0));
    Value(sky, "light_length", DTDouble, 120.0);
    Value(sky, "light_width", DTDouble, 90.0);
    // The only DTFloat value among these parameters, hence the f on the literal: the C++ type
    // follows the declared one.
    Value(sky, "cutoff", DTFloat, 0.1f);
    Value(sky, "cutoff_rr", DTBool, false);
    Value(sky, "mode", DTInteger, 1);
    // Created on the manager and not on the scene, so the connection to the map property below is
    // what ties it to the portal.
    KZorTexture* skyMap = KZorTexture::Create(scene->GetZorSdkManager(), "Sky Map");
    Value(skyMap, "bitmap_Bitmap", DTString, KString("textures/overcast_sky.hdr"));
    // A reference property carries no value of its own, so it is created directly and not through
    // Value; the connected texture is its content.
    KZorProperty::Create(sky, "map", DTReference).ConnectSrcObject(skyMap);
}

void AddDaylightSystem(KZorScene* scene, KZorNode* root) {
    // Orrin's daylight system: a compass with an assembly (a null) holding the sun and the sky.
    KZorNode* compass = KZorNode::Create(scene, "Compass01");
    root->AddChild(compass);
    KZorNode* assembly = KZorNode::Create(scene, "Daylight Assembly");
    compass->AddChild(assembly);
    assembly->SetNodeAttribute(KZorNull::Create(scene, "Daylight Assembly Null"));
    LightNode(scene, assembly, "Sun");
    LightNode(scene, assembly, "Sky");
}

void AddExposureControl(KZorScene* scene) {
    // The photographic exposure control, set by camera: f/8, 1/125 s, ISO 100, EV 10.
    PhotographicExposureControl(scene, 10.0);
}

void WriteOrrinLighting(const std::string& folder) {
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Orrin Lighting");
    KZorNode* root = scene->GetRootNode();

    // No property is set, so the room shows a Lambert material with the values it was created
    // with.
    KZorSurfaceLambert* plaster = KZorSurfaceLambert::Create(scene, "Plaster");
    MeshNode(scene, root, "Room")->AddMaterial(plaster);
    // These four functions share nothing but the scene and its root, so one can be changed or
    // dropped without touching the others.
    AddPhotometricLights(scene, root);
    AddDaylightPortal(scene, root);
    AddDaylightSystem(scene, root);
    AddExposureControl(scene);

    SceneFile::Save(*scene, folder + "/orrin_lighting.zorscene");
}

// ---- A scene on the base asset library ----------------------------------------------------

void WriteBaseLibrary(const std::string& folder) {
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Base Library Kitchen");
    KZorNode* root = scene->GetRootNode();
    // Same content as the interior's library under a different file name,
    // assetlibrary_base.vlrnlib. Only the hardwood, ceramic and bitmap are used, but the whole
    // document is passed to the save.
    const LegacyLibrary l =
        FillLegacyLibrary(manager, "file:///opt/velorin/libraries/assetlibrary_base.vlrnlib");
    MeshNode(scene, root, "Floor")
        ->AddMaterial(TakeIntoScene<KZorSurfaceMaterial>(scene, "Kitchen Floor", l.hardwood));
    KZorSurfaceMaterial* counter =
        TakeIntoScene<KZorSurfaceMaterial>(scene, "Counter Tiles", l.ceramic);
    MeshNode(scene, root, "Counter")->AddMaterial(counter);
    KZorTexture* label = KZorTexture::Create(scene, "Label Bitmap");
    // Unlike the interior's picture, no new path is set afterwards, so the label keeps the
    // library's bitmap values.
    CopyLibraryValues(label, l.bitmap);
    KZorSurfacePhong* steel = KZorSurfacePhong::Create(scene, "Steel");
    steel->FindProperty("Diffuse").ConnectSrcObject(label);
    MeshNode(scene, root, "Fridge")->AddMaterial(steel);
    SceneFile::Save(*scene, folder + "/base_library.zorscene", {l.document});
}

// ---- A library of saved materials, for `zorconvert translate` -----------------------------

/// One value of a saved material: an asset property and the value it is given.
struct MaterialValue {
    const char* property;
    // Decides which value interface SetValue asks for and how many of the numbers it reads. The
    // enumerator Color hides the Color function inside this struct.
    enum { Color, Scalar, Integer } kind;
    // A colour uses all four numbers, the other kinds only the first. Missing ones are zero:
    // {0.15} becomes 0.15, 0, 0, 0, so a colour must spell out its fourth value.
    double values[4];
};

struct SavedMaterial {
    const char* name;
    const char* definition;
    // May be empty: the instance is then saved as its definition made it, with only a name added.
    std::vector<MaterialValue> values;
};

void SetValue(assets::IAssetInstance& instance, const SavedMaterial& material,
              const MaterialValue& v) {
    // A missing property leaves value null, and dynamic_cast on null gives null, so an unknown
    // name and a value of the wrong type both end in the one error below.
    assets::IProperty* property = instance.GetMutableProperty(assets::UTF8String(v.property));
    assets::IValue* value = property ? property->GetMutableValue() : nullptr;
    bool set = false;
    if (v.kind == MaterialValue::Color) {
        if (auto* color = dynamic_cast<assets::IColorValue*>(value)) {
            color->SetColor(v.values[0], v.values[1], v.values[2], v.values[3], 0);
            set = true;
        }
    } else if (v.kind == MaterialValue::Scalar) {
        if (auto* scalar = dynamic_cast<assets::IScalarValue*>(value)) {
            scalar->SetScalar(v.values[0], 0);
            set = true;
        }
    } else if (auto* integer = dynamic_cast<assets::IIntegerValue*>(value)) {
        // The table keeps integers as doubles; the cast drops any fraction, so 2.0 gives 2 but 2.7
        // would too.
        integer->SetInteger(static_cast<int>(v.values[0]), 0);
        set = true;
    }
    // The examples must show what they claim: a value the definition cannot take is an error.
    if (!set)
        throw std::runtime_error(std::string(material.name) + ": " + material.definition +
                                 " has no fitting " + v.property);
}

void WriteMaterialLibrary(const std::string& folder) {
    KZorSdkManager manager;
    assets::AssetLibrary* library = assets::AssetLibrary::LoadDefault(manager);
    library->SetName("ExampleMaterials");
    // Row order is the order in which the instances are saved. Property names must be those of the
    // default library's definitions, which can differ from the legacy ones:
    // metallicpaint_base_color here, metallicpaint_color in FillLegacyLibrary.
    const SavedMaterial materials[] = {
        {"Blue Tiles",
         "Ceramic",
         {{"ceramic_color", MaterialValue::Color, {0.1, 0.25, 0.6, 1.0}},
          {"ceramic_type", MaterialValue::Integer, {1}}}},
        {"Polished Granite",
         "Stone",
         {{"stone_color", MaterialValue::Color, {0.35, 0.33, 0.32, 1.0}}}},
        {"Brushed Aluminium",
         "Metal",
         {{"metal_type", MaterialValue::Integer, {0}},
          {"metal_finish", MaterialValue::Integer, {2}}}},
        {"Car Red",
         "MetallicPaint",
         {{"metallicpaint_base_color", MaterialValue::Color, {0.6, 0.02, 0.02, 1.0}}}},
        {"Clear Glass", "Glazing", {{"glazing_reflectance", MaterialValue::Scalar, {0.15}}}},
        {"Oak Floor",
         "Hardwood",
         {{"hardwood_color", MaterialValue::Color, {0.55, 0.36, 0.2, 1.0}},
          {"hardwood_finish", MaterialValue::Integer, {1}}}},
        {"Eggshell White",
         "WallPaint",
         {{"wallpaint_color", MaterialValue::Color, {0.93, 0.92, 0.88, 1.0}},
          {"wallpaint_finish", MaterialValue::Integer, {1}}}},
        {"Linen", "Fabric", {{"fabric_color", MaterialValue::Color, {0.85, 0.8, 0.7, 1.0}}}},
        {"Plain Grey",
         "Generic",
         {{"generic_diffuse", MaterialValue::Color, {0.5, 0.5, 0.5, 1.0}},
          {"generic_glossiness", MaterialValue::Scalar, {0.4}}}},
        // Not a material: nothing translates a texture.
        {"Oak Texture", "UnifiedBitmap", {}},
    };
    for (const SavedMaterial& material : materials) {
        assets::IAssetDefinitionCollection* found =
            library->FindDefinitionsByName(assets::UTF8String(material.definition));
        // Takes the first match and ignores further ones. The collection is released before the
        // null check, so the throw cannot skip that release.
        assets::IAssetDefinition* definition = found->Next();
        library->ReleaseCollection(found);
        if (!definition)
            throw std::runtime_error(std::string("the default library has no ") +
                                     material.definition);
        assets::IAssetInstance* instance = definition->CreateInstance();
        // The definition is needed only to make the instance, so its reference is given up before
        // the result is checked.
        definition->Release();
        if (!instance)
            throw std::runtime_error(std::string(material.definition) + " made no instance");
        for (const MaterialValue& value : material.values) SetValue(*instance, material, value);
        // The cast is to a reference, so an instance that is no scene object throws std::bad_cast,
        // which main reports like the other errors.
        dynamic_cast<KZorObject&>(*instance).SetName(material.name);
        library->AddSavedInstance(instance);
        // The library holds its own reference once the instance is added, so this drops only the
        // one from CreateInstance.
        instance->Release();
    }
    // Reached only when every row has succeeded; an error in the loop leaves the library file
    // unwritten.
    SceneFile::WriteFileAtomically(folder + "/materials.vlrnlib", library->ToText());
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage exits with 2 and a failed write with 1, so a calling script can tell them apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorscene_examples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    try {
        // Each writer has its own manager, so the order is free. The first exception stops the
        // rest, while files already written stay in the folder.
        WriteInterior(folder);
        WriteOrrinLighting(folder);
        WriteBaseLibrary(folder);
        WriteMaterialLibrary(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorscene_examples: %s\n", e.what());
        return 1;
    }
    return 0;
}
