/*
 * Treats the fuzz bytes as a small program: one byte picks a building step, and the step draws
 * more bytes for names, types, values and the objects it works on. Steps share pools of pointers
 * to what earlier steps made, which is how later ones can connect, rename, retype or destroy it.
 * The pools start with the scene's root node, and an object has to leave them before it is
 * destroyed. The result holds the scene, the library documents still in their pool at the end and
 * the last tone mapper, if it was not destroyed.
 */
#include "HostileSceneBuilder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <string>

namespace fuzzscene {

using namespace zorsdk_cm_infra;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// ---- Tables the bytes choose from --------------------------------------------------------

constexpr double kOddDoubles[] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    0.5,
    2.2,
    8.0,
    30.0,
    45.0,
    90.0,
    100.0,
    125.0,
    1500.0,
    6500.0,
    1e-320,
    1e-300,
    3.4e38,
    1e39,
    1e300,
    -1e300,
    kInfinity,
    -kInfinity,
    std::numeric_limits<double>::quiet_NaN(),
    2147483647.0,
    2147483648.0,
    -2147483649.0,
    4294967296.0,
    1e19,
    -1e19,
};
// 861693276, 941707697 and 48 are the ids that AddDaylightPortal writes, and 861693277 and 49 are
// each one too high. AddMesh also takes material indices from here, so negative and huge indices
// occur.
constexpr int kOddIntegers[] = {0,         1,         2,         3,       4,       5,
                                -1,        7,         48,        49,      INT_MAX, INT_MIN,
                                861693276, 941707697, 861693277, 1000000, -48};

// Names a legacy library, a scene or Orrin would give, and a few that no one expects.
constexpr const char* kObjectNames[] = {
    "Hardwood",
    "Ceramic",
    "MetallicPaint",
    "Stone",
    "Velvet",
    "Bitmap",
    "Checker",
    "Noise",
    "Marble",
    "Wood",
    "Gradient",
    "Speckle",
    "Tile",
    "Wave",
    "RPCGeometry",
    "Generic",
    "Metal",
    "Glazing",
    "Mirror",
    "Concrete",
    "MasonryCMU",
    "SolidGlass",
    "Water",
    "PlasticVinyl",
    "WallPaint",
    "Fabric",
    "Decal",
    "SunAndSky",
    "UnifiedBitmap",
    "PhysicalMaterial",
    "Daylight01",
    "Compass01",
    "DAYLIGHT",
    "Sun",
    "Sky",
    "Oak Floor",
    "",
    " ",
    "Line\nBreak",
    "Esc\x1b[0m",
    "RootNode",
    "VLRNLibrary",
    "hardwood",
    "Default Sun And Sky",
};
// Three of the six entries are the exact name, so about half of the libraries carry it. The others
// differ in case, by a trailing space or altogether.
constexpr const char* kLibraryNames[] = {"VLRNLibrary", "VLRNLibrary", "VLRNLibrary",
                                         "vlrnlibrary", "Materials",   "VLRNLibrary "};
// The same file name appears with a folder, without one and in upper case, beside an empty URL and
// one with no file.
constexpr const char* kLibraryUrls[] = {
    "file:///opt/velorin/libraries/VLRNLibrary.vlrnlib",
    "file:///opt/velorin/libraries/assetlibrary_base.vlrnlib",
    "assetlibrary_base.vlrnlib",
    "",
    "file:///",
    "file:///opt/velorin/libraries/ASSETLIBRARY_BASE.VLRNLIB",
};
// The word stands first or last and in different cases. AddDaylightSystem and Rename both draw
// from here.
constexpr const char* kDaylightNames[] = {"Daylight01", "Compass Daylight", "DAYLIGHT",
                                          "daylight assembly", "Daylight"};

// Legacy material and texture parameters, and the Phong and Lambert ones.
constexpr const char* kPropertyNames[] = {
    "hardwood_color",
    "hardwood_finish",
    "ceramic_color",
    "ceramic_type",
    "ceramic_bump_amount",
    "metallicpaint_color",
    "metallicpaint_flake_enable",
    "metallicpaint_flake_color",
    "metallicpaint_type",
    "stone_color",
    "velvet_color",
    "generic_diffuse",
    "bitmap_Bitmap",
    "bitmap_UOffset",
    "bitmap_VOffset",
    "bitmap_WAngle",
    "bitmap_RealWorldScale",
    "bitmap_URepeat",
    "checker_Color1",
    "checker_RepeatX",
    "checker_UOffset",
    "noise_Tiling",
    "noise_Angle",
    "noise_Size",
    "marble_Tiling",
    "tile_UVScale",
    "texture_UOffset",
    "unifiedbitmap_Bitmap",
    "rpc_content",
    "rpc_height",
    "Diffuse",
    "Specular",
    "Shininess",
    "assettype",
    "Orrin",
    "Materials",
};

// Orrin's parameter groups and the parameters in them.
constexpr const char* kOrrinGroups[] = {
    "Orrin|TPointParameters",
    "Orrin|FPointParameters",
    "Orrin|TLinearParameters",
    "Orrin|FLinearParameters",
    "Orrin|TAreaParameters",
    "Orrin|FAreaParameters",
    "Orrin|TPointShadows",
    "Orrin|FAreaShadows",
    "Orrin|TPointExtParameters",
    "Orrin|TPointSpotlight",
    "Orrin|FAreaSpotlight",
    "Orrin|TPointWeb",
    "Orrin|FAreaWeb",
    "Orrin|TexSkyParams",
    "Orrin|p",
    "Orrin",
};
// Drawn independently of the group, so a parameter can land in a group where it does not belong,
// such as "f_stop" among shadow parameters.
constexpr const char* kOrrinParameters[] = {
    "on",
    "intensity",
    "useMultiplier",
    "multiplier",
    "BlockID_0_ParameterID_1",
    "castShadows",
    "rgb",
    "rgbFilter",
    "atmosShadows",
    "atmosOpacity",
    "shadowMultiplier",
    "shadowColor",
    "contrast",
    "softenDiffuseEdge",
    "projector",
    "affectDiffuse",
    "hotSpot",
    "falloff",
    "webFile",
    "xRotation",
    "yRotation",
    "zRotation",
    "reversed",
    "Area_Visible",
    "transparency",
    "light_length",
    "light_width",
    "cutoff",
    "cutoff_rr",
    "mode",
    "map",
    "exposure_mode",
    "exposure_value",
    "f_stop",
    "shutter_speed",
    "film_isoUI",
    "burn_highlights",
    "gammaOnOff",
    "gamma",
    "midtones",
    "shadows",
    "whitepointKelvin",
    "saturation",
    "ClassIDa",
    "ClassIDb",
    "SuperClassID",
};
// AddPhotometricLight appends a group suffix: "Orrin|TPoint" and "Shadows" give
// "Orrin|TPointShadows", which Group splits into two nested compounds.
constexpr const char* kPhotometricBases[] = {"Orrin|TPoint",  "Orrin|FPoint", "Orrin|TLinear",
                                             "Orrin|FLinear", "Orrin|TArea",  "Orrin|FArea"};

// AddValue creates properties with these types, while SetValue uses just their type codes to
// decide which kind of value to write.
const KZorDataType* const kDataTypes[] = {
    &DTBool,      &DTInteger,    &DTEnum,        &DTFloat,      &DTDouble,
    &DTDouble2,   &DTDouble3,    &DTDouble4,     &DTDouble44,   &DTColor4,
    &DTString,    &DTStringList, &DTBlob,        &DTDistance,   &DTXRefUri,
    &DTReference, &DTScalarList, &DTIntegerList, &DTColor4List, &DTCompound,
};
// These serve as string values, as URI parts and as blob contents, where the empty one gives a
// blob of size zero.
constexpr const char* kStrings[] = {
    "textures/oak_floor.png",   "",       "ies/recessed_downlight.ies", "Ficus Benjamina",
    "file:///no/such/file.png", "%zz%00", "C:\\textures\\stone.jpg"};
constexpr const char* kUnits[] = {"cm", "m", "inch", "ft", "mm", "", "parsec"};

// ---- The builder -------------------------------------------------------------------------

class Builder {
public:
    // Only references are kept, so the manager and the bytes must outlive the builder.
    Builder(KZorSdkManager& manager, FuzzBytes& bytes) : mManager(manager), mBytes(bytes) {}

    HostileScene Build(int maxSteps) {
        // The first byte of the input names the scene.
        mResult.scene = KZorScene::Create(&mManager, mBytes.Pick(kObjectNames));
        // The root node enters both pools before the first step, so that even a first AddNode
        // finds a parent.
        mNodes.push_back(mResult.scene->GetRootNode());
        mAll.push_back(mResult.scene->GetRootNode());
        // The input is tested only between steps. A step that runs out of bytes midway still
        // finishes, with zeros for its remaining draws.
        for (int step = 0; step < maxSteps && !mBytes.IsEmpty(); ++step) Step();
        // Copied at the end and not on creation, so a library that DestroyObject removed is not
        // handed out.
        for (KZorLibrary* library : mLibraries) mResult.libraryDocuments.push_back(library);
        return mResult;
    }

private:
    void Step() {
        // The byte is taken modulo 20: 45 gives 5 and adds a mesh, and 19 falls to the default.
        // Renumbering cases or changing the count gives stored inputs a different meaning.
        switch (mBytes.TakeIndex(20)) {
            case 0: AddNode(); break;
            case 1: AddLibraryDocument(); break;
            case 2: AddLibraryObject(); break;
            case 3: AddSceneReference(); break;
            case 4: AddMaterials(); break;
            case 5: AddMesh(); break;
            case 6: AddPhotometricLight(); break;
            case 7: AddDaylightPortal(); break;
            case 8: AddDaylightSystem(); break;
            case 9: AddExposureControl(); break;
            case 10: AddOrrinParameter(); break;
            case 11: ConnectObjects(); break;
            case 12: ConnectProperty(); break;
            case 13: AddTexture(); break;
            case 14: AddPhongOrLambert(); break;
            case 15: DestroyObject(); break;
            case 16: AddProperty(); break;
            case 17: AddEnvironmentOrToneMapper(); break;
            case 18: Rename(); break;
            default: MoveRootNode(); break;
        }
    }

    // -- Values --

    KZorProperty Group(KZorObject* object, const std::string& path) {
        // Walks the path from bar to bar, making one compound for each piece inside the previous
        // one. "Orrin|p" makes "Orrin" on the object, then "p" within it, and the innermost
        // compound is returned.
        KZorProperty parent;
        std::size_t start = 0;
        // An empty path, or one ending in a bar, still gets a pass with an empty name. start is at
        // most one past the last bar, so it never exceeds the size and substr cannot throw.
        while (start <= path.size()) {
            const std::size_t bar = path.find('|', start);
            const std::string name =
                path.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            // The invalid default property marks the first piece, which goes on the object itself.
            parent = parent.IsValid() ? KZorProperty::Create(parent, name.c_str(), DTCompound)
                                      : KZorProperty::Create(object, name.c_str(), DTCompound);
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        return parent;
    }

    /// Writes a value of a type the bytes choose (the property's own type half of the time),
    /// so that values also arrive through the SDK's conversions or are refused by them.
    void SetValue(KZorProperty property) {
        // Returns before any byte is drawn, so callers may pass the result of a failed lookup.
        if (!property.IsValid()) return;
        const EZorType type = mBytes.TakeBool() ? property.GetPropertyDataType().GetType()
                                                : mBytes.Pick(kDataTypes)->GetType();
        // Both numbers are drawn whatever the type is, so each case begins its own draws at the
        // same place in the input.
        const double d = TakeOddDouble(mBytes);
        const int i = TakeOddInteger(mBytes);
        switch (type) {
            case eZorBool: property.Set(mBytes.TakeBool()); break;
            case eZorInt:
            // Integers and enums share one call by passing the address together with the type
            // code.
            case eZorEnum: property.Set(&i, type); break;
            case eZorFloat:
            case eZorDouble: property.Set(d); break;
            case eZorDouble2: property.Set(zorDouble2(d, TakeOddDouble(mBytes))); break;
            case eZorDouble3: property.Set(zorDouble3(d, TakeOddDouble(mBytes), 0.5)); break;
            case eZorDouble4: property.Set(zorDouble4(d, d, TakeOddDouble(mBytes), 1.0)); break;
            case eZorDouble4x4: {
                zorDouble44 m;
                // Fills the diagonal with d, d, d, 1. With d at 0 that is a scale to nothing, and
                // d may also be infinite or NaN.
                for (int r = 0; r < 4; ++r) m[r][r] = r == 3 ? 1.0 : d;
                property.Set(m);
                break;
            }
            case eZorString: property.Set(KString(mBytes.Pick(kStrings))); break;
            case eZorDistance: property.Set(zorDistance(d, KString(mBytes.Pick(kUnits)))); break;
            case eZorURI: {
                zorURI uri;
                // Adds zero to two parts; with zero the URI is set while still empty.
                for (int n = mBytes.TakeIndex(3); n > 0; --n) uri.AddURI(mBytes.Pick(kStrings));
                property.Set(uri);
                break;
            }
            case eZorBlob: {
                const char* text = mBytes.Pick(kStrings);
                // The length leaves out the terminating zero, so the blob holds only the
                // characters.
                property.Set(zorBlob(text, static_cast<int>(std::strlen(text))));
                break;
            }
            case eZorStringList: property.Set(zorStringList{KString(mBytes.Pick(kStrings))}); break;
            case eZorScalarList: property.Set(zorScalarList(mBytes.TakeIndex(4), d)); break;
            case eZorIntegerList: property.Set(zorIntegerList(mBytes.TakeIndex(4), i)); break;
            case eZorColor4List:
                property.Set(zorColor4List(mBytes.TakeIndex(3), zorDouble4(d, d, d, 1.0)));
                break;
            default: break;  // references and compounds hold no value
        }
    }

    /// A property of a type the bytes choose, so that a converter finds it missing, mistyped
    /// or as it expects; an existing property of that name is kept with its type.
    KZorProperty AddValue(KZorProperty parent, const char* name) {
        // The type of the property and that of the value are drawn separately. Bytes 0, 0, 10
        // create a DTBool property, decline its own type because 0 is even, and pick entry 10,
        // DTString, for the value.
        const KZorDataType& type = *mBytes.Pick(kDataTypes);
        KZorProperty property = KZorProperty::Create(parent, name, type);
        SetValue(property);
        return property;
    }
    KZorProperty AddValue(KZorObject* object, const char* name) {
        // Same draws as the overload above, for a property placed directly on an object instead of
        // inside a compound.
        const KZorDataType& type = *mBytes.Pick(kDataTypes);
        KZorProperty property = KZorProperty::Create(object, name, type);
        SetValue(property);
        return property;
    }

    // -- Pools --

    void Keep(KZorObject* object) {
        // Makes the object available to later steps. Dropping nulls here means that a null pick
        // from mAll can only come from an empty pool.
        if (object) mAll.push_back(object);
    }
    // Null once all nodes have been destroyed, and then no byte is drawn. Callers have to allow
    // for that.
    KZorNode* PickNode() { return mBytes.Pick(mNodes); }
    KZorNode* NewNode(KZorNode* parent, const char* name) {
        KZorNode* node = KZorNode::Create(mResult.scene, name);
        // Without a parent the node is still created in the scene and pooled, just not put below
        // another node.
        if (parent) parent->AddChild(node);
        mNodes.push_back(node);
        Keep(node);
        return node;
    }
    KZorLibrary* PickOrMakeLibrary() {
        // Makes a library when there is none, and otherwise about one time in eight. The pool is
        // therefore never empty at the pick below, which may still choose an older library.
        if (mLibraries.empty() || mBytes.TakeIndex(8) == 0) AddLibraryDocument();
        return mBytes.Pick(mLibraries);
    }
    // Removes the object from each pool by comparing pointers, without touching the object itself.
    // A pool added to the class has to be added here too, or later steps could pick a destroyed
    // object.
    void Forget(KZorObject* object) {
        const auto drop = [object](auto& items) {
            items.erase(std::remove(items.begin(), items.end(), object), items.end());
        };
        drop(mAll), drop(mNodes), drop(mLibraries), drop(mLibraryObjects), drop(mMaterials),
            drop(mTextures), drop(mHolders);
        // The caller receives this pointer as well, so a destroyed tone mapper must not stay in
        // the result.
        if (mResult.imageProcess == object) mResult.imageProcess = nullptr;
    }

    // -- Steps --

    void AddNode() {
        KZorNode* node = NewNode(PickNode(), mBytes.Pick(kObjectNames));
        // About half of the plain nodes can later receive Orrin parameters through
        // AddOrrinParameter.
        if (mBytes.TakeBool()) mHolders.push_back(node);
    }

    void AddLibraryDocument() {
        KZorLibrary* library = KZorLibrary::Create(&mManager, mBytes.Pick(kLibraryNames));
        // About one library in four gets no document info and so no URL.
        if (mBytes.TakeIndex(4) != 0) {
            KZorDocumentInfo* info = KZorDocumentInfo::Create(library, "VLRNLibrary Info");
            library->SetDocumentInfo(info);
            info->GetUrlProperty().Set(zorURI(KString(mBytes.Pick(kLibraryUrls))));
            Keep(info);
        }
        mLibraries.push_back(library);
        Keep(library);
    }

    // The container decides where the object lives: a library for AddLibraryObject, the scene for
    // AddSceneReference. Kind 9 falls to the default and gives a plain object with no special
    // class.
    KZorObject* CreateLegacyObject(KZorObject* container, int kind, const char* name) {
        switch (kind) {
            case 0: return KZorSurfaceMaterial::Create(container, name);
            case 1: return KZorTexture::Create(container, name);
            case 2: return KZorEnvironment::Create(container, name);
            case 3: return KZorLight::Create(container, name);
            case 4: return KZorProceduralGeometry::Create(container, name);
            case 5: return KZorSwatchScene::Create(container, name);
            case 6: return KZorSceneEffect::Create(container, name);
            case 7: return KZorSurfacePhong::Create(container, name);
            case 8: return KZorSurfaceLambert::Create(container, name);
            default: return KZorObject::Create(container, name);
        }
    }

    void AddLibraryObject() {
        KZorLibrary* library = PickOrMakeLibrary();
        KZorObject* object =
            CreateLegacyObject(library, mBytes.TakeIndex(10), mBytes.Pick(kObjectNames));
        // Gives the object zero to four properties. Names may repeat, in which case the later draw
        // only writes a new value.
        for (int n = mBytes.TakeIndex(5); n > 0; --n) {
            KZorProperty property = AddValue(object, mBytes.Pick(kPropertyNames));
            // About one property in four also gets a texture as its source, provided that one
            // exists already.
            if (mBytes.TakeIndex(4) == 0 && !mTextures.empty())
                property.ConnectSrcObject(mBytes.Pick(mTextures));
        }
        mLibraryObjects.push_back(object);
        // Library textures join the common pool, so scene materials can be connected to them.
        // Library materials stay out of mMaterials, which keeps them from being put on nodes by
        // the material steps.
        if (object->Is(KZorTexture::ClassId)) mTextures.push_back(object);
        Keep(object);
    }

    /// A scene object standing for a library object, as the legacy library leaves it: the
    /// reference and copies of the library object's properties, some left out or retyped.
    void AddSceneReference() {
        if (mLibraryObjects.empty()) AddLibraryObject();
        KZorObject* libraryObject = mBytes.Pick(mLibraryObjects);
        // Kinds 0 to 9 choose a class regardless of the library object's, so the two often
        // disagree; 10 and 11 take over its runtime class.
        const int kind = mBytes.TakeIndex(12);
        KZorObject* object =
            kind >= 10
                ? mManager.CreateClass(libraryObject->GetRuntimeClassId(), libraryObject->GetName())
                : CreateLegacyObject(mResult.scene, kind, libraryObject->GetName());
        // CreateClass may give nothing, and then the step ends without a reference.
        if (!object) return;
        // CreateClass is given no scene, so this connection is what ties the object to it. The
        // other kinds got the scene as their container.
        if (kind >= 10) mResult.scene->ConnectSrcObject(object);
        // About one in eight refers to nothing, although it still carries the library object's
        // name and properties.
        object->SetReferenceTo(mBytes.TakeIndex(8) == 0 ? nullptr : libraryObject);
        for (KZorProperty p = libraryObject->GetFirstProperty(); p.IsValid();
             p = libraryObject->GetNextProperty(p)) {
            // The walk also reaches nested properties; only those directly below the root are
            // considered here.
            if (p.GetParent() != libraryObject->GetRootProperty()) continue;
            // Of six outcomes one leaves the property out, one creates it with a drawn type and
            // value, and four copy it from the library object.
            switch (mBytes.TakeIndex(6)) {
                case 0: break;  // missing
                case 1: AddValue(object, p.GetName().Buffer()); break;
                default: KZorProperty::Create(object, p); break;
            }
        }
        Keep(object);
        // The cast also accepts Phong and Lambert objects, so these join the material pool as
        // well.
        if (auto* material = dynamic_cast<KZorSurfaceMaterial*>(object)) {
            mMaterials.push_back(material);
            if (KZorNode* node = PickNode()) node->AddMaterial(material);
        } else if (object->Is(KZorTexture::ClassId)) {
            mTextures.push_back(object);
        } else if (auto* light = dynamic_cast<KZorLight*>(object)) {
            // A light is attached to a fresh node as its attribute, so no existing node loses the
            // attribute it has.
            NewNode(PickNode(), "Legacy Light")->SetNodeAttribute(light);
        } else if (KZorNode* node = PickNode()) {
            node->ConnectSrcObject(object);
        }
    }

    void AddMaterials() {
        KZorNode* node = PickNode();
        if (!node || mMaterials.empty()) return;
        // Adds 1 to 12 materials with repetition, so one node can list the same material several
        // times.
        for (int n = 1 + mBytes.TakeIndex(12); n > 0; --n)
            node->AddMaterial(mBytes.Pick(mMaterials));
    }

    void AddMesh() {
        KZorNode* node = PickNode();
        if (!node) return;
        KZorMesh* mesh = KZorMesh::Create(mResult.scene, "Mesh");
        node->SetNodeAttribute(mesh);
        Keep(mesh);
        // Zero to two layers. The mesh is given no points or polygons, so the indices below match
        // no real faces.
        for (int layers = mBytes.TakeIndex(3); layers > 0; --layers) {
            KZorLayer* layer = mesh->GetLayer(mesh->CreateLayer());
            if (mBytes.TakeIndex(4) == 0) continue;  // a layer without a material element
            KZorLayerElementMaterial* element = KZorLayerElementMaterial::Create(mesh, "");
            // The mapping mode (0 to 5) and the reference mode (0 to 2) are drawn separately, so
            // unusual pairs occur.
            element->SetMappingMode(
                static_cast<KZorLayerElement::EMappingMode>(mBytes.TakeIndex(6)));
            element->SetReferenceMode(
                static_cast<KZorLayerElement::EReferenceMode>(mBytes.TakeIndex(3)));
            const int count = mBytes.TakeIndex(9);
            // The array has to have its size before SetAt writes into it. The size, 0 to 8, has no
            // relation to the materials on the node.
            element->GetIndexArray().SetCount(count);
            for (int i = 0; i < count; ++i) {
                // Can be negative or far beyond the number of materials on the node.
                const int index = mBytes.Pick(kOddIntegers);
                element->GetIndexArray().SetAt(i, &index, eZorInt);
            }
            layer->SetMaterials(element);
        }
    }

    // Creates a node and a light of the same name and attaches the light as the node's attribute.
    // The light becomes a parameter holder but the node does not; nodeOut, which may be null, lets
    // the caller write to the node as well.
    KZorLight* NewLight(const char* name, KZorNode** nodeOut) {
        KZorNode* node = NewNode(PickNode(), name);
        KZorLight* light = KZorLight::Create(mResult.scene, name);
        node->SetNodeAttribute(light);
        Keep(light);
        mHolders.push_back(light);
        if (nodeOut) *nodeOut = node;
        return light;
    }

    void AddPhotometricLight() {
        KZorNode* node = nullptr;
        KZorLight* light = NewLight(mBytes.Pick(kObjectNames), &node);
        // The parameters go on the light or on its node, about equally often, but for one light
        // all on the same object.
        KZorObject* holder = mBytes.TakeBool() ? static_cast<KZorObject*>(light) : node;
        const std::string base = mBytes.Pick(kPhotometricBases);
        const char* groups[] = {"Parameters", "Shadows", "ExtParameters", "Spotlight", "Web"};
        // One base is kept for all 1 to 6 draws, so the groups of a light belong together. A group
        // drawn twice gathers more parameters.
        for (int n = 1 + mBytes.TakeIndex(6); n > 0; --n) {
            KZorProperty group = Group(holder, base + mBytes.Pick(groups));
            AddValue(group, mBytes.Pick(kOrrinParameters));
        }
    }

    void AddDaylightPortal() {
        KZorNode* node = nullptr;
        KZorLight* light = NewLight("Window Portal", &node);
        KZorObject* holder = mBytes.TakeBool() ? static_cast<KZorObject*>(light) : node;
        const KZorProperty orrin = Group(holder, "Orrin");
        const char* ids[] = {"ClassIDa", "ClassIDb", "SuperClassID"};
        // Runs parallel to ids: the same index gives a name and the value it gets in the regular
        // case.
        const int right[] = {861693276, 941707697, 48};
        for (int i = 0; i < 3; ++i) {
            // Each id is right about five times in six, so all three are right in a little under
            // three portals in five (5/6 cubed is about 0.58).
            if (mBytes.TakeIndex(6) == 0) {
                AddValue(orrin, ids[i]);  // missing, mistyped or off by some
            } else {
                KZorProperty id = KZorProperty::Create(orrin, ids[i], DTInteger);
                id.Set(right[i]);
            }
        }
        // The path starts at "Orrin" again, so the sky group ends up beside the ids and not on an
        // object of its own.
        const KZorProperty sky = Group(holder, "Orrin|TexSkyParams");
        for (int n = mBytes.TakeIndex(8); n > 0; --n) {
            KZorProperty property = AddValue(sky, mBytes.Pick(kOrrinParameters));
            // About one parameter in three gets a source object of whatever class the pool yields,
            // not just a texture.
            if (mBytes.TakeIndex(3) == 0 && !mAll.empty())
                property.ConnectSrcObject(mBytes.Pick(mAll));
        }
    }

    void AddDaylightSystem() {
        KZorNode* system = NewNode(PickNode(), mBytes.Pick(kDaylightNames));
        // Half of the systems have no null attribute on their top node.
        if (mBytes.TakeBool())
            system->SetNodeAttribute(KZorNull::Create(mResult.scene, "Daylight Assembly Null"));
        // A system has zero to two lights, so it may be empty or have more than one sun. The child
        // nodes are pooled and can gain children themselves.
        for (int n = mBytes.TakeIndex(3); n > 0; --n) {
            KZorNode* child = NewNode(system, mBytes.Pick(kObjectNames));
            KZorLight* light = KZorLight::Create(mResult.scene, "Sun");
            child->SetNodeAttribute(light);
            Keep(light);
        }
    }

    void AddExposureControl() {
        KZorExposureControl* control =
            mBytes.TakeIndex(4) == 0
                ? KZorExposureControl::Create(&mManager, "Unconnected Exposure Control")
                : KZorExposureControl::Create(mResult.scene, "Photographic Exposure Control");
        Keep(control);
        mHolders.push_back(control);
        const KZorProperty p = Group(control, "Orrin|p");
        for (int n = mBytes.TakeIndex(10); n > 0; --n) AddValue(p, mBytes.Pick(kOrrinParameters));
    }

    void AddOrrinParameter() {
        // A holder may be a node, a light, an exposure control or an environment, and the group is
        // drawn without regard to which. The result is null until the first holder exists.
        KZorObject* holder = mBytes.Pick(mHolders);
        if (!holder) return;
        AddValue(Group(holder, mBytes.Pick(kOrrinGroups)), mBytes.Pick(kOrrinParameters));
    }

    /// Any source onto any destination, loops and cycles included.
    void ConnectObjects() {
        KZorObject* source = mBytes.Pick(mAll);
        // The scene is not in mAll, so about a quarter of the connections name it explicitly as
        // the destination.
        KZorObject* destination = mBytes.TakeIndex(4) == 0 ? mResult.scene : mBytes.Pick(mAll);
        if (source && destination) destination->ConnectSrcObject(source);
    }

    void ConnectProperty() {
        KZorObject* object = mBytes.Pick(mAll);
        if (!object || object->GetPropertyCount() == 0) return;
        KZorProperty property = object->GetFirstProperty();
        // Moves 0 to count - 1 places on from the first property: with 5 properties, a byte of 12
        // gives 2 steps and the third property.
        for (int n = mBytes.TakeIndex(object->GetPropertyCount()); n > 0; --n)
            property = object->GetNextProperty(property);
        KZorObject* other = mBytes.Pick(mAll);
        if (!other) return;
        // Links the whole object half of the time, and also whenever the other object has no
        // property to serve as a source. Both picks can be the same object.
        if (mBytes.TakeBool() || other->GetPropertyCount() == 0) {
            property.ConnectSrcObject(other);
        } else {
            KZorProperty source = other->GetFirstProperty();
            for (int n = mBytes.TakeIndex(other->GetPropertyCount()); n > 0; --n)
                source = other->GetNextProperty(source);
            property.ConnectSrcProperty(source);
        }
    }

    void AddTexture() {
        KZorTexture* texture = KZorTexture::Create(mResult.scene, mBytes.Pick(kObjectNames));
        for (int n = mBytes.TakeIndex(4); n > 0; --n)
            AddValue(texture, mBytes.Pick(kPropertyNames));
        mTextures.push_back(texture);
        Keep(texture);
        if (KZorObject* material = mBytes.Pick(mMaterials)) {
            // Holds whichever property the drawn name finds, not necessarily a diffuse one. Often
            // the material has no such property, and the texture then stays unconnected.
            KZorProperty diffuse = material->FindProperty(mBytes.Pick(kPropertyNames));
            if (diffuse.IsValid()) diffuse.ConnectSrcObject(texture);
        }
    }

    void AddPhongOrLambert() {
        // The cast gives the conditional the common base class as its type.
        KZorSurfaceMaterial* material = mBytes.TakeBool()
                                            ? static_cast<KZorSurfaceMaterial*>(
                                                  KZorSurfacePhong::Create(mResult.scene, "Phong"))
                                            : KZorSurfaceLambert::Create(mResult.scene, "Lambert");
        SetValue(material->FindProperty("Diffuse"));
        // The texture is added on top of the value just written, so Diffuse can have both.
        if (KZorObject* texture = mBytes.Pick(mTextures))
            material->FindProperty("Diffuse").ConnectSrcObject(texture);
        mMaterials.push_back(material);
        Keep(material);
        if (KZorNode* node = PickNode()) node->AddMaterial(material);
    }

    void DestroyObject() {
        KZorObject* object = mBytes.Pick(mAll);
        // Only about one pick in four goes through, so most scenes keep enough objects for the
        // other steps to work on.
        if (!object || mBytes.TakeIndex(4) != 0) return;  // rarely: a host deleting things
        // The pools are cleared first, while the pointer is still valid, so that no later step can
        // pick this object.
        Forget(object);
        object->Destroy();
    }

    void AddProperty() {
        if (KZorObject* object = mBytes.Pick(mAll)) AddValue(object, mBytes.Pick(kPropertyNames));
    }

    void AddEnvironmentOrToneMapper() {
        if (mBytes.TakeBool()) {
            KZorEnvironment* environment =
                KZorEnvironment::Create(mResult.scene, mBytes.Pick(kObjectNames));
            Keep(environment);
            // Being a holder lets AddOrrinParameter write Orrin groups on the environment.
            mHolders.push_back(environment);
        } else {
            KZorImageProcessSimpleToneMapper* toneMapper =
                KZorImageProcessSimpleToneMapper::Create(&mManager, "Tone Mapper");
            if (mBytes.TakeBool()) SetValue(toneMapper->FindProperty("ExposureValue"));
            // A later tone mapper replaces an earlier one here; the earlier one stays in mAll and
            // can still be connected or destroyed.
            mResult.imageProcess = toneMapper;
            Keep(toneMapper);
        }
    }

    void Rename() {
        // The pick can be a library, a library object or a scene reference, so names that matched
        // when they were made can drift apart.
        KZorObject* object = mBytes.Pick(mAll);
        if (object)
            object->SetName(mBytes.TakeBool() ? mBytes.Pick(kDaylightNames)
                                              : mBytes.Pick(kObjectNames));
    }

    void MoveRootNode() {
        KZorNode* node = PickNode();
        // Takes only a node whose document is still the scene. The former root stays in the pools
        // as an ordinary node.
        if (node && node->GetDocument() == mResult.scene) mResult.scene->SetRootNode(node);
    }

    KZorSdkManager& mManager;
    FuzzBytes& mBytes;
    // Filled in while the steps run and returned by copy at the end of Build.
    HostileScene mResult;
    // Holds whatever the narrower pools below hold, and more. None of the pools owns its objects.
    std::vector<KZorObject*> mAll;
    std::vector<KZorNode*> mNodes;
    std::vector<KZorLibrary*> mLibraries;
    std::vector<KZorObject*> mLibraryObjects;
    std::vector<KZorSurfaceMaterial*> mMaterials;
    // Kept as plain objects because some textures are recognised by class id from a general object
    // pointer.
    std::vector<KZorObject*> mTextures;
    // Objects that AddOrrinParameter may write Orrin groups on.
    std::vector<KZorObject*> mHolders;
};

}  // namespace

// Uses one byte modulo the 29 entries: both 22 and 51 give NaN. At the end of the input it gives
// the first entry, 0.0.
double TakeOddDouble(FuzzBytes& bytes) {
    return bytes.Pick(kOddDoubles);
}

// Uses one byte modulo the 17 entries: 10 and 27 both give INT_MAX. At the end of the input it
// gives 0.
int TakeOddInteger(FuzzBytes& bytes) {
    return bytes.Pick(kOddIntegers);
}

HostileScene BuildHostileScene(KZorSdkManager& manager, FuzzBytes& bytes, int maxSteps) {
    // The builder lasts only for this call and deletes nothing when it goes, so the returned
    // pointers stay usable. Bytes left over after maxSteps can still be read by the caller.
    return Builder(manager, bytes).Build(maxSteps);
}

}  // namespace fuzzscene
