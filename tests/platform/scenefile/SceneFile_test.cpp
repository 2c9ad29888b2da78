// Round trips and determinism of the scene file format.

#include "zorscene/SceneFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "SceneComparison.h"
#include "vlrnassetapi/AssetLibrary.h"

namespace velorin::platform::scenefile::testing {
namespace {

using namespace zorsdk_cm_infra;
using velorin::platform::scenefile::SceneDocuments;
using velorin::platform::scenefile::SceneFile;
using velorin::platform::scenefile::SceneFileError;

/// A scene that uses every feature of the format at least once.
struct FeatureScene {
    KZorScene* scene = nullptr;
    KZorLibrary* library = nullptr;
    KZorLibrary* unreferenced = nullptr;  // reached only when passed as an extra document
};

template <class T>
void SetValue(KZorProperty property, const T& value) {
    ASSERT_TRUE(property.IsValid());
    ASSERT_TRUE(property.Set(value));
}

FeatureScene BuildFeatureScene(KZorSdkManager& manager) {
    FeatureScene f;
    f.scene = KZorScene::Create(&manager, "Features");
    KZorNode* root = f.scene->GetRootNode();

    // A library document with document information, holding a texture and a material.
    f.library = KZorLibrary::Create(&manager, "VLRNLibrary");
    KZorDocumentInfo* info = KZorDocumentInfo::Create(f.library, "LibraryInfo");
    f.library->SetDocumentInfo(info);
    info->GetUrlProperty().Set(zorURI(KString("file:///libraries/vlrn%20library.vlrnlib")));
    KZorTexture* libraryTexture = KZorTexture::Create(f.library, "Checker");
    KZorSurfaceMaterial* libraryMaterial = KZorSurfaceMaterial::Create(f.library, "Ceramic");
    KZorProperty libraryColor = KZorProperty::Create(libraryMaterial, "ceramic_color", DTColor4);
    libraryColor.ConnectSrcObject(libraryTexture);

    // Node hierarchy: root > table (mesh with two materials and layers) > lamp (light).
    KZorNode* table = KZorNode::Create(f.scene, "Table");
    root->AddChild(table);
    KZorMesh* mesh = KZorMesh::Create(f.scene, "TableMesh");
    table->SetNodeAttribute(mesh);
    KZorNode* lamp = KZorNode::Create(f.scene, "Lamp");
    table->AddChild(lamp);
    KZorLight* light = KZorLight::Create(f.scene, "LampLight");
    lamp->SetNodeAttribute(light);

    // Materials: the second one made is the node's first material, so the node's source list
    // and the scene's member list disagree on their order.
    KZorSurfaceLambert* lambert = KZorSurfaceLambert::Create(f.scene, "Wall Lambert");
    KZorSurfacePhong* phong = KZorSurfacePhong::Create(f.scene, "Chrome Phong");
    table->AddMaterial(phong);
    table->AddMaterial(lambert);
    SetValue(phong->FindProperty("Diffuse"), zorDouble3(0.1, 0.2, 0.3));
    SetValue(phong->FindProperty("Shininess"), 42.5);
    KZorSurfaceMaterial* reference = KZorSurfaceMaterial::Create(f.scene, "CeramicRef");
    reference->SetReferenceTo(libraryMaterial);
    table->AddMaterial(reference);

    // Layers: two elements, layer 0 uses the second, layer 1 none.
    KZorLayerElementMaterial* unused = KZorLayerElementMaterial::Create(mesh, "unused");
    unused->SetMappingMode(KZorLayerElement::eByPolygon);
    unused->GetIndexArray().SetCount(3);
    for (int i = 0; i < 3; ++i) {
        const int value = 2 - i;
        unused->GetIndexArray().SetAt(i, &value, eZorInt);
    }
    KZorLayerElementMaterial* used = KZorLayerElementMaterial::Create(mesh, "");
    used->SetMappingMode(KZorLayerElement::eAllSame);
    used->SetReferenceMode(KZorLayerElement::eIndexToDirect);
    used->GetIndexArray().SetCount(1);
    mesh->GetLayer(mesh->CreateLayer())->SetMaterials(used);
    mesh->CreateLayer();

    // A texture that only a material property holds, connected to two properties in an order
    // that is not the order of their objects.
    KZorTexture* heldTexture = KZorTexture::Create(&manager, "HeldBitmap");
    KZorProperty lambertDiffuse = lambert->FindProperty("Diffuse");
    KZorProperty phongSpecular = phong->FindProperty("Specular");
    phongSpecular.ConnectSrcObject(heldTexture);
    lambertDiffuse.ConnectSrcObject(heldTexture);

    // Properties of every data type, with labels, flags, asset flag words and array items.
    KZorObject* holder = KZorObject::Create(f.scene, "Values");
    SetValue(KZorProperty::Create(holder, "bool", DTBool), true);
    SetValue(KZorProperty::Create(holder, "integer", DTInteger, "An integer"), -123456);
    SetValue(KZorProperty::Create(holder, "enum", DTEnum), 3);
    SetValue(KZorProperty::Create(holder, "float", DTFloat), 0.1f);
    SetValue(KZorProperty::Create(holder, "double", DTDouble), 1.0 / 3.0);
    SetValue(KZorProperty::Create(holder, "nan", DTDouble),
             std::numeric_limits<double>::quiet_NaN());
    SetValue(KZorProperty::Create(holder, "infinity", DTDouble),
             -std::numeric_limits<double>::infinity());
    SetValue(KZorProperty::Create(holder, "double2", DTDouble2), zorDouble2(1.5, -2.5));
    SetValue(KZorProperty::Create(holder, "double3", DTDouble3), zorDouble3(1e-300, 2e300, 0.0));
    SetValue(KZorProperty::Create(holder, "double4", DTDouble4), zorDouble4(1, 2, 3, 4));
    zorDouble44 matrix;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) matrix[r][c] = r * 4 + c + 0.25;
    SetValue(KZorProperty::Create(holder, "matrix", DTDouble44), matrix);
    SetValue(KZorProperty::Create(holder, "color", DTColor4), zorDouble4(0.2, 0.4, 0.6, 1.0));
    SetValue(KZorProperty::Create(holder, "string", DTString),
             KString("quote \" slash \\ new\nline \xc3\xa9t\xc3\xa9"));
    SetValue(KZorProperty::Create(holder, "strings", DTStringList),
             zorStringList{KString("a"), KString(""), KString("c")});
    const unsigned char bytes[] = {0x00, 0x7f, 0x80, 0xff};
    SetValue(KZorProperty::Create(holder, "blob", DTBlob), zorBlob(bytes, 4));
    SetValue(KZorProperty::Create(holder, "distance", DTDistance),
             zorDistance(2.54, KString("cm")));
    zorURI uris(KString("file:///a.png"));
    uris.AddURI(KString("textures/b.png"));
    SetValue(KZorProperty::Create(holder, "uri", DTXRefUri), uris);
    KZorProperty referenceProperty = KZorProperty::Create(holder, "reference", DTReference);
    SetValue(KZorProperty::Create(holder, "scalars", DTScalarList), zorScalarList{0.5, -1.0});
    SetValue(KZorProperty::Create(holder, "integers", DTIntegerList), zorIntegerList{7, -8, 9});
    SetValue(KZorProperty::Create(holder, "colors", DTColor4List),
             zorColor4List{zorDouble4(1, 0, 0, 1), zorDouble4(0, 1, 0, 0.5)});
    KZorProperty group = KZorProperty::Create(holder, "Orrin", DTCompound);
    KZorProperty params = KZorProperty::Create(group, "TPointParameters", DTCompound);
    SetValue(KZorProperty::Create(params, "intensity", DTDouble), 1500.0);
    // A top-level property made after a child, so creation order differs from tree order.
    SetValue(KZorProperty::Create(holder, "late", DTInteger), 1);
    SetValue(KZorProperty::Create(group, "ClassIDa", DTInteger), 861693276);
    KZorProperty flagged = KZorProperty::Create(holder, "flagged", DTDouble);
    flagged.ModifyFlag(eZorPropertyAnimatable, true);
    flagged.ModifyFlag(eZorPropertyHidden, true);
    flagged.ModifyFlag(0x80000000u, true);
    flagged.SetTesselPropFlags(0x404);
    KZorProperty array = KZorProperty::Create(holder, "exclusionList", DTBool);
    array.SetArraySize(3, false);
    SetValue(array.GetArrayItem(1), true);

    // Connections of every kind: object to property (above), property to property, property
    // to object, and object to object with connection type 1.
    KZorObject* other = KZorObject::Create(f.scene, "Other");
    KZorProperty otherTarget = KZorProperty::Create(other, "target", DTDouble);
    otherTarget.ConnectSrcProperty(holder->FindProperty("double"));
    other->ConnectSrcProperty(holder->FindProperty("integer"));
    referenceProperty.ConnectSrcObject(other);
    holder->ConnectSrcObject(lambert, eZorConnectionReference);

    // An implementation with a binding table, attached to the light.
    KZorImplementation* implementation = KZorImplementation::Create(f.scene, "LightImpl");
    KZorBindingTable* bindings = implementation->AddNewTable("root", "shader");
    KZorBindingTableEntry& entry = bindings->AddNewEntry();
    KZorSemanticEntryView(&entry, false, true).SetSemantic("intensity");
    KZorPropertyEntryView(&entry, true, true).SetProperty("intensityValue");
    KZorBindingTableEntry& second = bindings->AddNewEntry();
    KZorSemanticEntryView(&second, false, true).SetSemantic("color");
    KZorBindingsEntryView(&second, true, true).SetBindingTableName("colorTable");
    light->AddImplementation(implementation);

    // Scene-level objects of derived classes.
    KZorExposureControl* exposure =
        KZorExposureControl::Create(f.scene, "Photographic Exposure Control");
    KZorProperty::Create(exposure, "Orrin", DTCompound);
    KZorImageProcessSimpleToneMapper::Create(f.scene, "ToneMapper");

    f.unreferenced = KZorLibrary::Create(&manager, "Unreferenced");
    KZorTexture::Create(f.unreferenced, "Lonely");
    return f;
}

std::vector<std::pair<const KZorDocument*, const KZorDocument*>> Documents(
    const FeatureScene& f, const SceneDocuments& loaded) {
    std::vector<std::pair<const KZorDocument*, const KZorDocument*>> pairs;
    // Extra documents follow the scene in the file.
    pairs.emplace_back(f.unreferenced, loaded.documents.size() > 2 ? loaded.documents[1] : nullptr);
    return pairs;
}

TEST(SceneFileRoundTrip, EveryFeatureLoadsAsAnEqualScene) {
    KZorSdkManager original;
    const FeatureScene f = BuildFeatureScene(original);
    const std::string text = SceneFile::ToText(*f.scene, {f.unreferenced});

    KZorSdkManager copy;
    const SceneDocuments loaded = SceneFile::LoadFromText(copy, text, "features.zorscene");
    ASSERT_NE(loaded.scene, nullptr);
    EXPECT_EQ(CompareScenes(*f.scene, *loaded.scene, Documents(f, loaded)),
              std::vector<std::string>{});
    // Every object of the copy was reached by the comparison, so the file holds nothing more.
    EXPECT_EQ(copy.GetObjectCount(),
              CountReachableObjects(*loaded.scene) + 2 /* the extra library and its texture */);
}

TEST(SceneFileRoundTrip, ReturnsTheSceneFirstAndTheOtherDocumentsInFileOrder) {
    KZorSdkManager original;
    const FeatureScene f = BuildFeatureScene(original);
    KZorSdkManager copy;
    const SceneDocuments loaded =
        SceneFile::LoadFromText(copy, SceneFile::ToText(*f.scene, {f.unreferenced}), "f");
    ASSERT_EQ(loaded.documents.size(), 3u);
    EXPECT_EQ(loaded.documents[0], loaded.scene);
    // The extra documents come right after the scene, the documents met in the walk after them.
    EXPECT_STREQ(loaded.documents[1]->GetName(), "Unreferenced");
    EXPECT_STREQ(loaded.documents[2]->GetName(), "VLRNLibrary");

    // The library keeps its document information and the scene still refers into it.
    ASSERT_NE(loaded.documents[2]->GetDocumentInfo(), nullptr);
    EXPECT_EQ(
        loaded.documents[2]->GetDocumentInfo()->GetUrlProperty().Get<zorURI>().ConvertToFileName(),
        KString("/libraries/vlrn library.vlrnlib"));
    std::vector<KZorDocument*> referenced;
    loaded.scene->GetReferencedDocuments(referenced);
    ASSERT_EQ(referenced.size(), 1u);
    EXPECT_EQ(referenced[0], loaded.documents[2]);
}

TEST(SceneFileRoundTrip, WithoutTheExtraDocumentOnlyWhatIsReachableIsWritten) {
    KZorSdkManager original;
    const FeatureScene f = BuildFeatureScene(original);
    KZorSdkManager copy;
    const SceneDocuments loaded = SceneFile::LoadFromText(copy, SceneFile::ToText(*f.scene), "f");
    EXPECT_EQ(loaded.documents.size(), 2u);
    EXPECT_EQ(copy.GetObjectCount(), CountReachableObjects(*loaded.scene));
    // The texture that only a material property holds is part of the file.
    bool heldTextureFound = false;
    for (int i = 0; i < copy.GetObjectCount(); ++i)
        heldTextureFound =
            heldTextureFound || KString(copy.GetObject(i)->GetName()) == "HeldBitmap";
    EXPECT_TRUE(heldTextureFound);
}

TEST(SceneFileDeterminism, TheSameSceneGivesTheSameBytes) {
    KZorSdkManager first;
    const FeatureScene a = BuildFeatureScene(first);
    const std::string text = SceneFile::ToText(*a.scene, {a.unreferenced});
    EXPECT_EQ(SceneFile::ToText(*a.scene, {a.unreferenced}), text);

    // Another manager, with objects in between so that no address repeats.
    KZorSdkManager second;
    std::vector<KZorObject*> decoys;
    for (int i = 0; i < 50; ++i) decoys.push_back(KZorObject::Create(&second, "decoy"));
    const FeatureScene b = BuildFeatureScene(second);
    EXPECT_EQ(SceneFile::ToText(*b.scene, {b.unreferenced}), text);

    // Load, save: the same bytes again.
    KZorSdkManager third;
    const SceneDocuments loaded = SceneFile::LoadFromText(third, text, "f");
    EXPECT_EQ(SceneFile::ToText(*loaded.scene, {loaded.documents[1]}), text);
}

/// A scene whose later half is made gap objects after its first half (counting every object
/// the process makes), with an asset instance that objects of both halves hold.
std::string WriteSceneMadeInTwoHalves(int gap) {
    namespace assets = velorin::platform::assets;
    KZorSdkManager manager;
    assets::AssetLibrary* library = assets::AssetLibrary::LoadDefault(manager);
    assets::IAssetDefinitionCollection* found = library->FindDefinitionsByName("Generic");
    assets::IAssetDefinition* definition = found->Next();
    library->ReleaseCollection(found);
    assets::IAssetInstance* instance = definition->CreateInstance();
    auto* instanceObject = dynamic_cast<KZorObject*>(instance);

    KZorScene* scene = KZorScene::Create(&manager, "Halves");
    KZorTexture* texture = KZorTexture::Create(scene, "Early Texture");
    KZorSurfaceMaterial* early = KZorSurfaceMaterial::Create(scene, "Early");
    KZorProperty::Create(early, "appearance", DTReference).ConnectSrcObject(instanceObject);
    KZorProperty::Create(early, "color", DTColor4).ConnectSrcObject(texture);
    {
        KZorSdkManager decoys;
        for (int i = 0; i < gap; ++i) KZorObject::Create(&decoys, "decoy");
    }
    KZorSurfaceMaterial* late = KZorSurfaceMaterial::Create(scene, "Late");
    KZorProperty::Create(late, "appearance", DTReference).ConnectSrcObject(instanceObject);
    KZorProperty::Create(late, "color", DTColor4).ConnectSrcObject(texture);
    KZorNode* node = KZorNode::Create(scene, "Late Node");
    scene->GetRootNode()->AddChild(node);
    node->AddMaterial(late);
    node->AddMaterial(early);

    std::string text = SceneFile::ToText(*scene);
    instance->Release();
    definition->Release();
    return text;
}

TEST(SceneFileDeterminism, ObjectsMadeFarApartGiveTheSameBytes) {
    // The writer numbers objects through a table over the SDK's unique ids while a scene's
    // objects are of similar age, and by their addresses once they are far apart.
    const std::string near = WriteSceneMadeInTwoHalves(0);
    EXPECT_EQ(WriteSceneMadeInTwoHalves(100000), near);
    const auto json = nlohmann::json::parse(near);
    std::vector<std::string> names;
    for (const auto& object : json["objects"]) names.push_back(object["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Halves", "RootNode", "Early Texture", "Early",
                                               "Late", "Late Node"}));
}

TEST(SceneFileDeterminism, ARootNodeMetLateInTheWalkIsNamedByItsId) {
    // Objects are written as the walk visits them; a scene whose root node the walk reaches
    // only through other objects is written once that node has its id.
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    KZorNode* holder = KZorNode::Create(scene, "Holder");
    scene->GetRootNode()->AddChild(holder);
    KZorNode* deep = KZorNode::Create(scene, "Deep Root");
    scene->SetRootNode(deep);
    ASSERT_TRUE(scene->DisconnectSrcObject(deep));  // reached only as the holder's child
    holder->AddChild(deep);
    const std::string text = SceneFile::ToText(*scene);
    const auto json = nlohmann::json::parse(text);
    int deepId = 0;
    for (const auto& object : json["objects"])
        if (object["name"] == "Deep Root") deepId = object["id"];
    EXPECT_GT(deepId, 0) << text;
    EXPECT_EQ(json["objects"][0].value("rootNode", 0), deepId) << text;

    KZorSdkManager copy;
    const SceneDocuments loaded = SceneFile::LoadFromText(copy, text, "late root");
    ASSERT_NE(loaded.scene->GetRootNode(), nullptr);
    EXPECT_STREQ(loaded.scene->GetRootNode()->GetName(), "Deep Root");
}

TEST(SceneFileDeterminism, ObjectIdsFollowTheWalkFromTheScene) {
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Small");
    KZorNode* child = KZorNode::Create(scene, "Child");
    scene->GetRootNode()->AddChild(child);
    const std::string text = SceneFile::ToText(*scene);
    const std::string expected =
        "{\n"
        "  \"format\": \"zorscene\",\n"
        "  \"version\": 1,\n"
        "  \"scene\": 1,\n"
        "  \"objects\": [\n"
        "    {\"id\": 1, \"class\": \"KZorScene\", \"name\": \"Small\", \"rootNode\": 2},\n"
        "    {\"id\": 2, \"class\": \"KZorNode\", \"name\": \"RootNode\"},\n"
        "    {\"id\": 3, \"class\": \"KZorNode\", \"name\": \"Child\"}\n"
        "  ],\n"
        "  \"connections\": [\n"
        "    {\"src\": 2, \"dst\": 1},\n"
        "    {\"src\": 3, \"dst\": 1},\n"
        "    {\"src\": 3, \"dst\": 2}\n"
        "  ]\n"
        "}\n";
    EXPECT_EQ(text, expected);
}

TEST(SceneFileAssets, AssetLibrariesAndTheirObjectsAreLeftOut) {
    namespace assets = velorin::platform::assets;
    KZorSdkManager manager;
    assets::AssetLibrary* library = assets::AssetLibrary::LoadDefault(manager);
    ASSERT_NE(library, nullptr);
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    KZorSurfaceMaterial* material = KZorSurfaceMaterial::Create(scene, "Material");

    // An asset instance held by a material property, and the library made a member of the
    // scene and asked for as an extra document: none of it goes into the file.
    assets::IAssetDefinitionCollection* found = library->FindDefinitionsByName("Generic");
    assets::IAssetDefinition* definition = found->Next();
    library->ReleaseCollection(found);
    ASSERT_NE(definition, nullptr);
    assets::IAssetInstance* instance = definition->CreateInstance();
    ASSERT_NE(instance, nullptr);
    auto* instanceObject = dynamic_cast<KZorObject*>(instance);
    ASSERT_NE(instanceObject, nullptr);
    KZorProperty::Create(material, "appearance", DTReference).ConnectSrcObject(instanceObject);
    scene->ConnectSrcObject(library);

    const std::string text = SceneFile::ToText(*scene, {library});
    const auto json = nlohmann::json::parse(text);
    std::vector<std::string> classes;
    for (const auto& object : json["objects"]) classes.push_back(object["class"]);
    EXPECT_EQ(classes, (std::vector<std::string>{"KZorScene", "KZorNode", "KZorSurfaceMaterial"}));

    KZorSdkManager copy;
    const SceneDocuments loaded = SceneFile::LoadFromText(copy, text, "assets");
    const ObjectFilter assetObjects = [](const KZorObject& object) {
        return dynamic_cast<const assets::IAssetInstance*>(&object) ||
               dynamic_cast<const assets::IAssetLibrary*>(&object);
    };
    EXPECT_EQ(CompareScenes(*scene, *loaded.scene, {}, assetObjects), std::vector<std::string>{});
    EXPECT_EQ(loaded.documents.size(), 1u);

    instance->Release();
    definition->Release();
    EXPECT_TRUE(library->GetLedger().IsBalanced());
}

class SceneFileSave : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = std::filesystem::temp_directory_path() /
                  ("scenefile_save_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::size_t FileCount() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(mFolder), {}));
    }

    std::filesystem::path mFolder;
};

/// A scene text of many textures, several megabytes long, so that loading it from a file hands
/// pages of its text back while it goes.
std::string LargeSceneText() {
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Large");
    KZorSurfaceLambert* wall = KZorSurfaceLambert::Create(scene, "Wall");
    for (int i = 0; i < 40000; ++i) {
        KZorTexture* texture = KZorTexture::Create(scene, ("Texture " + std::to_string(i)).c_str());
        KZorProperty::Create(texture, "bitmap_Bitmap", DTString)
            .Set(KString("textures/file_" + std::to_string(i) + ".png"));
        KZorProperty::Create(texture, "bitmap_UOffset", DTDouble).Set(0.25 * i);
        KZorProperty::Create(texture, "bitmap_Tiling", DTDouble3).Set(zorDouble3(1.0, 2.0, i));
        wall->FindProperty("Diffuse").ConnectSrcObject(texture);
    }
    return SceneFile::ToText(*scene);
}

TEST_F(SceneFileSave, ALargeFileLoadsAsItsTextAndNamesFaultsAtTheirPlace) {
    const std::string text = LargeSceneText();
    ASSERT_GT(text.size(), std::size_t(10) << 20);
    const std::filesystem::path path = mFolder / "large.zorscene";
    SceneFile::WriteFileAtomically(path.string(), text);
    {
        KZorSdkManager manager;
        const SceneDocuments loaded = SceneFile::Load(manager, path.string());
        EXPECT_EQ(SceneFile::ToText(*loaded.scene), text);
    }
    // Faults near the end are placed as in the text itself, though the text before them was
    // handed back: a syntax fault by line and column, a fault of the format by its path.
    const auto messageOf = [](const std::function<void()>& load) {
        try {
            load();
        } catch (const SceneFileError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // The connections before the objects, which are come back to after them.
    const auto reorder = [](const std::string& scene) {
        const std::size_t objects = scene.find("  \"objects\"");
        const std::size_t connections = scene.find("  \"connections\"");
        return scene.substr(0, objects) +
               scene.substr(connections, scene.size() - 3 - connections) + ",\n" +
               scene.substr(objects, connections - objects - 2) + "\n}\n";
    };
    const auto unknownTypeEarly = [&](std::string broken) {
        const std::size_t at = broken.find(R"("bitmap_UOffset", "type": "Double")");
        broken.replace(at, 34, R"("bitmap_UOffset", "type": "Doubel")");
        return broken;
    };
    const auto syntaxFaultLate = [&](std::string broken) {
        broken.replace(broken.rfind("\"name\": \"Texture"), 8, "\"name\": 12,");
        return broken;
    };
    const struct {
        std::string text;
        const char* what;
    } faults[] = {
        // An unknown data type in one of the last records.
        {[&] {
             std::string broken = text;
             const std::size_t at = broken.rfind(R"("bitmap_UOffset", "type": "Double")");
             broken.replace(at, 34, R"("bitmap_UOffset", "type": "Doubel")");
             return broken;
         }(),
         "unknown data type"},
        // A number too large for a double: found by the pass that makes the objects, after
        // most of the text was handed back.
        {[&] {
             std::string broken = text;
             const std::size_t at = broken.rfind(R"("type": "Double3", "value": [1.0)");
             broken.replace(at, 32, R"("type": "Double3", "value": [1e999)");
             return broken;
         }(),
         "too large for a double"},
        // A syntax fault near the end.
        {syntaxFaultLate(text), "malformed JSON"},
        // A fault of the format at the start and a syntax fault near the end: the syntax
        // fault is the one reported, though the text before it was handed back, also when the
        // connections come first and the text is kept from them on.
        {syntaxFaultLate(unknownTypeEarly(text)), "malformed JSON"},
        {reorder(syntaxFaultLate(unknownTypeEarly(text))), "malformed JSON"},
    };
    for (const auto& fault : faults) {
        const std::string& broken = fault.text;
        KZorSdkManager fromText, fromFile;
        const std::string expected =
            messageOf([&] { SceneFile::LoadFromText(fromText, broken, path.string()); });
        EXPECT_NE(expected.find(fault.what), std::string::npos) << expected;
        SceneFile::WriteFileAtomically(path.string(), broken);
        EXPECT_EQ(messageOf([&] { SceneFile::Load(fromFile, path.string()); }), expected);
        EXPECT_EQ(fromFile.GetObjectCount(), 0);
    }
    // Connections before the objects are come back to after them.
    SceneFile::WriteFileAtomically(path.string(), reorder(text));
    KZorSdkManager manager;
    const SceneDocuments loaded = SceneFile::Load(manager, path.string());
    EXPECT_EQ(SceneFile::ToText(*loaded.scene), text);
}

TEST(SceneFileWrite, HandsTheTextOverInBlocksThatJoinToTheText) {
    KZorSdkManager manager;
    const SceneDocuments loaded = SceneFile::LoadFromText(manager, LargeSceneText(), "large");
    std::vector<std::string> blocks;
    SceneFile::Write(*loaded.scene, [&](std::string_view block) { blocks.emplace_back(block); });
    // A text of megabytes comes in several pieces, none of them empty, none much past a block.
    ASSERT_GT(blocks.size(), 2u);
    std::string joined;
    for (const std::string& block : blocks) {
        EXPECT_FALSE(block.empty());
        EXPECT_LT(block.size(), std::size_t(2) << 20);
        joined += block;
    }
    EXPECT_EQ(joined, SceneFile::ToText(*loaded.scene));

    // What the sink throws ends the writing and comes out as it was thrown.
    struct Full {};
    std::size_t calls = 0;
    EXPECT_THROW(SceneFile::Write(*loaded.scene,
                                  [&](std::string_view) {
                                      if (++calls == 2) throw Full{};
                                  }),
                 Full);
    EXPECT_EQ(calls, 2u);
}

TEST_F(SceneFileSave, WritesTheTextAndLoadsAgain) {
    KZorSdkManager manager;
    const FeatureScene f = BuildFeatureScene(manager);
    const std::filesystem::path path = mFolder / "features.zorscene";
    SceneFile::Save(*f.scene, path.string());
    EXPECT_EQ(Read(path), SceneFile::ToText(*f.scene));
    EXPECT_EQ(FileCount(), 1u);  // no temporary file left behind

    KZorSdkManager copy;
    const SceneDocuments loaded = SceneFile::Load(copy, path.string());
    EXPECT_EQ(CompareScenes(*f.scene, *loaded.scene), std::vector<std::string>{});
}

TEST_F(SceneFileSave, AFailedSaveLeavesTheOldFile) {
    const std::filesystem::path path = mFolder / "scene.zorscene";
    std::ofstream(path) << "old content";
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Broken \xff name");  // not UTF-8
    EXPECT_THROW(SceneFile::Save(*scene, path.string()), SceneFileError);
    EXPECT_EQ(Read(path), "old content");
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(SceneFileSave, AnUnwritableFolderIsReportedWithThePath) {
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    const std::string path = (mFolder / "missing" / "scene.zorscene").string();
    try {
        SceneFile::Save(*scene, path);
        FAIL() << "no error";
    } catch (const SceneFileError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST_F(SceneFileSave, ALinkStaysALinkAndItsFileIsReplaced) {
    const std::filesystem::path target = mFolder / "target.zorscene";
    const std::filesystem::path link = mFolder / "link.zorscene";
    std::ofstream(target) << "old content";
    std::filesystem::create_symlink(target, link);
    SceneFile::WriteFileAtomically(link.string(), "new content");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Read(target), "new content");
    EXPECT_EQ(FileCount(), 2u);
}

TEST_F(SceneFileSave, APipeIsWrittenInPlace) {
    // Renaming over a pipe or a device (/dev/stdout) would replace it with a plain file.
    const std::filesystem::path pipe = mFolder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    SceneFile::WriteFileAtomically(pipe.string(), "through the pipe");
    char buffer[64] = {};
    const ssize_t n = read(reader, buffer, sizeof buffer - 1);
    close(reader);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "through the pipe");
    EXPECT_EQ(FileCount(), 1u);
}

TEST(SceneFileWriteErrors, WhatTheFormatCannotHoldIsRefusedByName) {
    struct Case {
        const char* name;
        void (*build)(KZorObject&);
        const char* expected;
    };
    const Case cases[] = {
        {"BarInName", [](KZorObject& o) { KZorProperty::Create(&o, "a|b", DTDouble); },
         "contains \"|\""},
        {"NotUtf8",
         [](KZorObject& o) { KZorProperty::Create(&o, "text", DTString).Set(KString("\xc3(")); },
         "cannot be written"},
        {"NotUtf8AfterALongPlainRun",
         [](KZorObject& o) {
             KZorProperty::Create(&o, "text", DTString)
                 .Set(KString("a plain run of more than two words \xe2\x82"));
         },
         "is not UTF-8 (byte 35)"},
        {"NulInText",
         [](KZorObject& o) {
             KZorProperty::Create(&o, "text", DTString).Set(KString(std::string("a\0b", 3)));
         },
         "NUL character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KZorSdkManager manager;
        KZorScene* scene = KZorScene::Create(&manager, "Scene");
        KZorObject* object = KZorObject::Create(scene, "Holder");
        c.build(*object);
        try {
            SceneFile::ToText(*scene);
            ADD_FAILURE() << "no error";
        } catch (const SceneFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

std::string ReadTestFile(const std::string& name) {
    std::ifstream in(std::string(SCENEFILE_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SceneFileUnknownClasses, ObjectsOfUnknownClassesAreKeptAndWrittenBackByteForByte) {
    const std::string text = ReadTestFile("unknown_classes.zorscene");
    KZorSdkManager manager;
    const SceneDocuments loaded = SceneFile::LoadFromText(manager, text, "unknown");
    EXPECT_EQ(loaded.unknownClasses,
              (std::vector<std::string>{"KZORSceneProcessor", "AcmeNoiseTexture"}));
    KZorObject* processor = loaded.scene->FindSrcObject("Processor");
    ASSERT_NE(processor, nullptr);
    EXPECT_STREQ(processor->GetRuntimeClassId().GetName(), "KZORSceneProcessor");
    EXPECT_EQ(processor->FindPropertyHierarchical("Settings|Quality").Get<int>(), 3);
    EXPECT_EQ(SceneFile::ToText(*loaded.scene, loaded.documents), text);

    // The names stay free for a plug-in that brings the class, and a second load names them
    // again.
    EXPECT_FALSE(manager.FindClass("KZORSceneProcessor").IsValid());
    KZorSdkManager other;
    EXPECT_EQ(SceneFile::LoadFromText(other, text, "unknown").unknownClasses.size(), 2u);
    EXPECT_EQ(SceneFile::LoadFromText(other, text, "unknown").unknownClasses.size(), 2u);
}

TEST(SceneFileUnknownClasses, AFileOfManyUnknownClassesNamesEachOnceAndKeepsEveryObjectsClass) {
    // More classes than the reader keeps at hand, each named again after twenty others.
    std::string text = R"({"format": "zorscene", "version": 1, "scene": 1, "objects": [
{"id": 1, "class": "KZorScene", "name": "S"})";
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 20; ++i)
            text += ",\n{\"id\": " + std::to_string(2 + round * 20 + i) + R"(, "class": "Foreign)" +
                    std::to_string(i) + R"(", "name": "O)" + std::to_string(round * 20 + i) + "\"}";
    text += R"(], "connections": [)";
    for (int i = 0; i < 40; ++i)
        text +=
            std::string(i ? ", " : "") + R"({"src": )" + std::to_string(2 + i) + R"(, "dst": 1})";
    text += "]}";
    KZorSdkManager manager;
    const int classesBefore = manager.GetClassCount();
    const SceneDocuments loaded = SceneFile::LoadFromText(manager, text, "foreign");
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) expected.push_back("Foreign" + std::to_string(i));
    EXPECT_EQ(loaded.unknownClasses, expected);
    ASSERT_EQ(loaded.scene->GetSrcObjectCount(), 40);
    for (int i = 0; i < 40; ++i) {
        const KZorObject* object = loaded.scene->GetSrcObject(i);
        EXPECT_EQ(std::string(object->GetName()), "O" + std::to_string(i));
        EXPECT_EQ(std::string(object->GetRuntimeClassId().GetName()),
                  "Foreign" + std::to_string(i % 20));
    }
    EXPECT_EQ(manager.GetClassCount(), classesBefore);
}

TEST(SceneFileMemberOrder, MembersInAnyOrderLoadAsTheWrittenOrder) {
    // Each record lists what the reader needs first (class, data type, objects, layer
    // elements) after what depends on it.
    const std::string shuffled = R"({"connections": [
    {"dst": 1, "src": 2}, {"src": 3, "dst": 1}, {"type": 0, "src": 4, "dst": 3, "dstProperty": "Diffuse"},
    {"src": 5, "dst": 1}, {"src": 5, "dst": 2}],
  "objects": [
    {"rootNode": 2, "name": "Minimal", "class": "KZorScene", "id": 1},
    {"name": "RootNode", "id": 2, "class": "KZorNode"},
    {"properties": [{"value": [0.5, 0.25, 0.125], "path": "Diffuse", "type": "Double3"},
                    {"array": [1, 2], "label": "L", "path": "Items", "type": "Integer", "value": 7}],
     "id": 3, "class": "KZorSurfaceLambert", "name": "Wall"},
    {"class": "KZorTexture", "id": 4, "name": "Bitmap"},
    {"layers": [{"materials": 1}, {}], "id": 5,
     "layerElements": [{"indices": [0, 1], "name": "a", "mapping": 3, "reference": 2},
                       {"name": "b"}], "class": "KZorMesh"}],
  "scene": 1, "version": 1, "format": "zorscene"})";
    KZorSdkManager first;
    const SceneDocuments loaded = SceneFile::LoadFromText(first, shuffled, "shuffled");
    const std::string written = SceneFile::ToText(*loaded.scene, loaded.documents);
    KZorSdkManager second;
    const SceneDocuments again = SceneFile::LoadFromText(second, written, "written");
    EXPECT_EQ(CompareScenes(*loaded.scene, *again.scene), std::vector<std::string>{});
    EXPECT_EQ(SceneFile::ToText(*again.scene, again.documents), written);
    EXPECT_NE(
        written.find(
            R"({"path": "Items", "type": "Integer", "label": "L", "value": 7, "array": [1, 2]})"),
        std::string::npos)
        << written;
    EXPECT_NE(written.find(R"("layers": [
      {"materials": 1},
      {}
    ])"),
              std::string::npos)
        << written;
}

TEST(SceneFileDepth, AHierarchyAMillionNodesDeepLoadsSavesAndLoadsAgain) {
    constexpr int kDepth = 1000000;
    std::string text;
    {
        KZorSdkManager manager;
        KZorScene* scene = KZorScene::Create(&manager, "Deep");
        KZorNode* parent = scene->GetRootNode();
        for (int i = 0; i < kDepth; ++i) {
            KZorNode* child = KZorNode::Create(scene, "n");
            parent->AddChild(child);
            parent = child;
        }
        text = SceneFile::ToText(*scene);
    }
    KZorSdkManager manager;
    const SceneDocuments loaded = SceneFile::LoadFromText(manager, text, "deep");
    EXPECT_EQ(manager.GetObjectCount(), kDepth + 2);
    int depth = 0;
    for (KZorNode* node = loaded.scene->GetRootNode(); node->GetChildCount() == 1;
         node = node->GetChild(0))
        ++depth;
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(SceneFile::ToText(*loaded.scene), text);
}

TEST(SceneFileText, PropertyPathsAreTheSdksHierarchicalNamesInAnyCreationOrder) {
    // The writer builds a path from its parent's when the parent was written just before on
    // the same branch; children added to an earlier branch later, deep branches and names
    // longer than a short string are all written as the SDK names them.
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    KZorObject* holder = KZorObject::Create(scene, "Holder");
    const KZorProperty a = KZorProperty::Create(holder, "a", DTCompound);
    const KZorProperty b = KZorProperty::Create(holder, "a rather long compound name", DTCompound);
    const KZorProperty ax = KZorProperty::Create(a, "x", DTCompound);
    KZorProperty::Create(b, "y", DTDouble);
    const KZorProperty axz = KZorProperty::Create(ax, "z with a long name too", DTCompound);
    KZorProperty::Create(axz, "leaf", DTInteger);
    KZorProperty::Create(a, "w", DTDouble);
    KZorProperty::Create(ax, "v", DTDouble);
    KZorProperty::Create(holder, "top", DTDouble);
    KZorProperty::Create(axz, "late leaf", DTBool);

    std::vector<std::string> expected;
    for (KZorProperty p = holder->GetFirstProperty(); p.IsValid(); p = holder->GetNextProperty(p))
        expected.push_back(p.GetHierarchicalName().Str());
    ASSERT_EQ(expected.size(), 10u);
    const auto json = nlohmann::json::parse(SceneFile::ToText(*scene));
    std::vector<std::string> written;
    for (const auto& object : json["objects"])
        if (object["name"] == "Holder")
            for (const auto& property : object["properties"]) written.push_back(property["path"]);
    EXPECT_EQ(written, expected);
}

TEST(SceneFileText, StringsAndNumbersAreWrittenAsTheJsonLibraryWritesThem) {
    // The files written before the writer streamed its text came from the JSON library's
    // serializer; the same values must give the same bytes.
    const std::string texts[] = {"plain", "quote \" backslash \\ slash /", "\b\f\n\r\t",
                                 std::string("\x01\x1f\x7f", 3),
                                 "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8"};
    const double numbers[] = {0.0,
                              -0.0,
                              1.0,
                              0.1,
                              0.42,
                              1e-5,
                              1e-4,
                              123456789012345.0,
                              1234567890123456.0,
                              1e16,
                              1e21,
                              1e100,
                              -2.5e-300,
                              4.9e-324,
                              1.7976931348623157e308,
                              3.141592653589793};
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    KZorObject* holder = KZorObject::Create(scene, "Holder");
    for (std::size_t i = 0; i < std::size(texts); ++i)
        KZorProperty::Create(holder, ("s" + std::to_string(i)).c_str(), DTString)
            .Set(KString(texts[i]));
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        KZorProperty::Create(holder, ("d" + std::to_string(i)).c_str(), DTDouble).Set(numbers[i]);
    const std::string written = SceneFile::ToText(*scene);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const std::string expected = R"({"path": "s)" + std::to_string(i) +
                                     R"(", "type": "String", "value": )" +
                                     nlohmann::json(texts[i]).dump() + "}";
        EXPECT_NE(written.find(expected), std::string::npos) << expected;
    }
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        const std::string expected = R"({"path": "d)" + std::to_string(i) +
                                     R"(", "type": "Double", "value": )" +
                                     nlohmann::json(numbers[i]).dump() + "}";
        EXPECT_NE(written.find(expected), std::string::npos) << expected;
    }
    // And they read back as they were.
    KZorSdkManager other;
    const SceneDocuments loaded = SceneFile::LoadFromText(other, written, "text");
    const KZorObject* copy = loaded.scene->FindSrcObject("Holder");
    ASSERT_NE(copy, nullptr);
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(copy->FindProperty(("s" + std::to_string(i)).c_str()).Get<KString>().Str(),
                  texts[i]);
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        const double value = copy->FindProperty(("d" + std::to_string(i)).c_str()).Get<double>();
        EXPECT_EQ(value, numbers[i]);
        EXPECT_EQ(std::signbit(value), std::signbit(numbers[i])) << i;
    }
}

TEST(SceneFileText, EveryCharacterIsEscapedAsTheJsonLibraryDoesItAtEveryPlaceOfAText) {
    // Plain runs are scanned eight bytes at a time: each character that needs a look (controls,
    // quote, backslash, the first byte of a multi-byte sequence) is put at every place of a
    // text longer than two such words, and next to a second one.
    std::vector<std::string> pieces;
    for (int byte = 1; byte < 0x80; ++byte) pieces.emplace_back(1, static_cast<char>(byte));
    for (const char* sequence : {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\xa8", "\x7f\x1f"})
        pieces.emplace_back(sequence);
    const std::string base = "abcdefghijklmnopqrst";
    zorStringList texts;
    for (const std::string& piece : pieces)
        for (std::size_t at = 0; at <= base.size(); ++at) {
            texts.emplace_back(base.substr(0, at) + piece + base.substr(at));
            texts.emplace_back(base.substr(0, at) + piece + "\"" + base.substr(at));
        }
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    KZorObject* holder = KZorObject::Create(scene, "Holder");
    KZorProperty::Create(holder, "texts", DTStringList).Set(texts);
    std::string expected = R"({"path": "texts", "type": "StringList", "value": [)";
    for (std::size_t i = 0; i < texts.size(); ++i)
        expected += (i ? ", " : "") + nlohmann::json(texts[i].Str()).dump();
    expected += "]}";
    const std::string written = SceneFile::ToText(*scene);
    const std::size_t begin = written.find(R"({"path": "texts")");
    ASSERT_NE(begin, std::string::npos);
    EXPECT_EQ(written.substr(begin, expected.size()), expected);
}

TEST(SceneFileText, NumbersOfEveryKindAreWrittenAsTheJsonLibraryWritesThem) {
    // Whole numbers and binary fractions are written without the JSON library's digit search;
    // each family is swept up to and past the edges of that shortcut (10^15, fifteen digits,
    // 21 fraction bits, subnormals), and every number must come out as the library writes it.
    std::vector<double> numbers;
    const auto both = [&](double value) {
        numbers.push_back(value);
        numbers.push_back(-value);
    };
    for (int i = 0; i <= 20000; ++i) both(i);
    for (int bits = 1; bits <= 30; ++bits)
        for (int i = 1; i <= 2000; ++i) both(std::ldexp(i, -bits));
    for (int power = -1074; power <= 1023; ++power) {
        const double p = std::ldexp(1.0, power);
        for (double value : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e308), 3 * p})
            if (std::isfinite(value)) both(value);
    }
    for (double p = 1; p < 1e22; p *= 10)
        for (double value : {p - 1, p, p + 1, p - 0.5, p + 0.25, p / 1024, p / 3}) both(value);
    std::uint64_t state = 20261225;
    const auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 11;  // 53 bits
    };
    for (int i = 0; i < 20000; ++i) {
        both(static_cast<double>(next() % 1000000000000000ull));         // whole, below 10^15
        both(std::ldexp(static_cast<double>(next()), -(i % 80)));        // any fraction bits
        both(std::ldexp(static_cast<double>(next() >> 20), -(i % 24)));  // short fractions
    }
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    KZorObject* holder = KZorObject::Create(scene, "Holder");
    KZorProperty::Create(holder, "numbers", DTScalarList).Set(zorScalarList(numbers));
    const std::string written = SceneFile::ToText(*scene);
    const std::string key = R"({"path": "numbers", "type": "ScalarList", "value": [)";
    const std::size_t begin = written.find(key);
    ASSERT_NE(begin, std::string::npos);
    const std::string_view list(written.data() + begin + key.size(),
                                written.find("]}", begin) - begin - key.size());
    std::vector<std::string_view> texts;
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t end = std::min(list.find(", ", at), list.size());
        texts.push_back(list.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(texts.size(), numbers.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::string expected = nlohmann::json(numbers[i]).dump();
        if (texts[i] == expected || ++differing > 5) continue;  // the first few are shown
        EXPECT_EQ(texts[i], expected) << "number " << i;
    }
    EXPECT_EQ(differing, 0u);
}
}  // namespace
}  // namespace velorin::platform::scenefile::testing
