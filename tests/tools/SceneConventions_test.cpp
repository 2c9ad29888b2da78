// What the tool recognises in a scene: the legacy objects the upgrade will work on and the
// Orrin elements the light conversion will work on.

#include "SceneConventions.h"

#include <gtest/gtest.h>

#include "AddressMap.h"

namespace zorconvert::testing {
namespace {

using namespace zorsdk_cm_infra;
using namespace zorconvert;

/// Makes the compound groups of a "|" path on the object.
void MakeGroups(KZorObject* object, const std::string& path) {
    // Starts out invalid, which tells the first pass to create its group on the object itself.
    // Later passes find it valid and nest the next group inside it.
    KZorProperty parent;
    std::size_t start = 0;
    while (true) {
        // For "Orrin|FAreaParameters" the first pass finds the bar at 5 and makes "Orrin", then
        // start becomes 6 and the second pass finds no bar and takes the rest. A path without a
        // bar makes one group and returns.
        const std::size_t bar = path.find('|', start);
        const std::string name =
            path.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        parent = parent.IsValid() ? KZorProperty::Create(parent, name.c_str(), DTCompound)
                                  : KZorProperty::Create(object, name.c_str(), DTCompound);
        if (bar == std::string::npos) return;
        start = bar + 1;
    }
}

TEST(PhotometricKind, TheFirstMarkerInTheTableNamesTheKind) {
    struct Case {
        const char* name;
        std::vector<const char*> markers;
        const char* kind;
    };
    // The kind is the marker's name without "Parameters". Where several markers are present, the
    // expected winner is the one created last, so a lookup that simply took the first group it met
    // on the light would fail these cases. A marker outside the "Orrin" group does not count.
    const Case cases[] = {
        {"None", {}, ""},
        {"AreaOnly", {"Orrin|FAreaParameters"}, "FArea"},
        {"PointBeforeLinear", {"Orrin|TLinearParameters", "Orrin|FPointParameters"}, "FPoint"},
        {"EveryKind",
         {"Orrin|FAreaParameters", "Orrin|TAreaParameters", "Orrin|FLinearParameters",
          "Orrin|TLinearParameters", "Orrin|FPointParameters", "Orrin|TPointParameters"},
         "TPoint"},
        {"NotUnderOrrin", {"TPointParameters"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case keeps the groups of one light from reaching the next case.
        KZorSdkManager manager;
        KZorLight* light = KZorLight::Create(&manager, "Light");
        for (const char* marker : c.markers) MakeGroups(light, marker);
        EXPECT_EQ(GetPhotometricKind(*light), c.kind);
    }
}

TEST(DaylightPortal, NeedsAllThreeIdsWithTheirValues) {
    struct Case {
        const char* name;
        int classIdA, classIdB, superClassId;
        bool withB;
        bool portal;
    };
    // Each case after the first departs from "Portal" in one property, so a failure points at the
    // id that was not checked.
    const Case cases[] = {
        {"Portal", 861693276, 941707697, 48, true, true},
        {"NoClassIdB", 861693276, 0, 48, false, false},
        {"OtherSuperClass", 861693276, 941707697, 64, true, false},
        {"OtherClassIdA", 1, 941707697, 48, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KZorSdkManager manager;
        KZorLight* light = KZorLight::Create(&manager, "Portal");
        KZorProperty orrin = KZorProperty::Create(light, "Orrin", DTCompound);
        KZorProperty::Create(orrin, "ClassIDa", DTInteger).Set(c.classIdA);
        // Without withB the property is not created at all, so "NoClassIdB" tests an absent
        // property and the 0 in its row is never written.
        if (c.withB) KZorProperty::Create(orrin, "ClassIDb", DTInteger).Set(c.classIdB);
        KZorProperty::Create(orrin, "SuperClassID", DTInteger).Set(c.superClassId);
        EXPECT_EQ(IsDaylightPortal(*light), c.portal);
    }
}

TEST(DaylightSystem, IsNamedCompassInAnyLetterCase) {
    // "Compass01" and "DaylightCompass" show that the word may stand at either end of the name,
    // and "Compas" that one missing letter is enough to fail.
    const std::pair<const char*, bool> cases[] = {{"Compass01", true},
                                                  {"DaylightCompass", true},
                                                  {"COMPASS", true},
                                                  {"Compas", false},
                                                  {"Sun", false}};
    KZorSdkManager manager;
    for (const auto& [name, system] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(IsDaylightSystem(*KZorNode::Create(&manager, name)), system);
    }
}

TEST(LegacyDefinitionName, TheFiveBitmapKindsBecomeUnifiedBitmap) {
    // The lower-case "bitmap" comes back unchanged, so this lookup minds letter case, unlike the
    // one for daylight systems. A name outside the five, such as "Checker", is also returned as it
    // was given.
    const std::pair<const char*, const char*> cases[] = {
        {"Bitmap", "UnifiedBitmap"},   {"Bumpmap", "UnifiedBitmap"},
        {"Colormap", "UnifiedBitmap"}, {"Decalbumpmap", "UnifiedBitmap"},
        {"Decalmap", "UnifiedBitmap"}, {"bitmap", "bitmap"},
        {"Checker", "Checker"}};
    for (const auto& [name, definition] : cases)
        EXPECT_EQ(GetDefinitionNameForLegacyName(name), definition) << name;
}

/// A scene with a legacy library and every kind of scene object the collection tells apart.
class LegacyCollection : public ::testing::Test {
protected:
    // The order of creation matters: the tests expect the collected objects in this order, the
    // library's first. "Not legacy", "Plain" and "From elsewhere" are here to be left out.
    void SetUp() override {
        scene = KZorScene::Create(&manager, "Scene");
        // The library is recognised by this exact name; another test changes nothing but its
        // letter case and the library is no longer found.
        library = KZorLibrary::Create(&manager, "VLRNLibrary");
        libraryTexture = KZorTexture::Create(library, "Bitmap");
        libraryMaterial = KZorSurfaceMaterial::Create(library, "Ceramic");
        KZorObject::Create(library, "Not legacy");  // of no legacy class
        other = KZorLibrary::Create(&manager, "OtherLibrary");
        otherMaterial = KZorSurfaceMaterial::Create(other, "Elsewhere");

        reference = KZorSurfaceMaterial::Create(scene, "Tiles");
        // The reference is what makes the scene's material legacy, and the lookup name then comes
        // from the material referred to: "Tiles" is looked up as "Ceramic".
        reference->SetReferenceTo(libraryMaterial);
        phongReference = KZorSurfacePhong::Create(scene, "Phong Tiles");
        phongReference->SetReferenceTo(libraryMaterial);
        // Refers to nothing, yet is collected because it is a Lambert material; whether it is a
        // candidate for replacement depends on the flag passed to the collection.
        ownLambert = KZorSurfaceLambert::Create(scene, "Wall");
        KZorSurfaceMaterial::Create(scene, "Plain");  // refers to nothing: not legacy
        elsewhere = KZorSurfaceMaterial::Create(scene, "From elsewhere");
        // A reference alone is not enough: this one leads into a document that is not the legacy
        // library, so the material must not be collected.
        elsewhere->SetReferenceTo(otherMaterial);
    }

    // The objects below are created through this manager and the fixture never deletes them. Each
    // test gets a fixture of its own, so one that renames or connects objects does not disturb the
    // others.
    KZorSdkManager manager;
    KZorScene* scene = nullptr;
    KZorLibrary* library = nullptr;
    KZorLibrary* other = nullptr;
    KZorTexture* libraryTexture = nullptr;
    KZorSurfaceMaterial* libraryMaterial = nullptr;
    KZorSurfaceMaterial* otherMaterial = nullptr;
    KZorSurfaceMaterial* reference = nullptr;
    KZorSurfacePhong* phongReference = nullptr;
    KZorSurfaceLambert* ownLambert = nullptr;
    KZorSurfaceMaterial* elsewhere = nullptr;
};

TEST_F(LegacyCollection, ListsTheLibraryFirstThenTheSceneUnderTheNamesLookedUp) {
    // Both values of the flag must give the same five objects in the same order; the flag shows
    // only in the candidate mark of the scene's own Lambert material.
    for (const bool replacePhongLambert : {false, true}) {
        SCOPED_TRACE(replacePhongLambert);
        const std::vector<LegacyObject> objects = CollectLegacyObjects(*scene, replacePhongLambert);
        // Two objects from the library and three from the scene. The check is fatal because the
        // lines after it index up to 4.
        ASSERT_EQ(objects.size(), 5u);
        EXPECT_EQ(objects[0].object, libraryTexture);
        EXPECT_EQ(objects[0].lookupName, "Bitmap");
        EXPECT_EQ(objects[1].object, libraryMaterial);
        EXPECT_EQ(objects[2].object, reference);
        EXPECT_EQ(objects[2].lookupName, "Ceramic");
        EXPECT_EQ(objects[2].document, scene);
        // A Phong material that refers into the library is collected under the library's name,
        // whatever the flag.
        EXPECT_EQ(objects[3].object, phongReference);
        EXPECT_EQ(objects[3].lookupName, "Ceramic");
        EXPECT_TRUE(objects[3].candidate);
        EXPECT_EQ(objects[4].object, ownLambert);
        EXPECT_EQ(objects[4].lookupName, "Wall");
        EXPECT_EQ(objects[4].candidate, replacePhongLambert);
    }
}

TEST_F(LegacyCollection, FindsNothingWithoutADocumentNamedExactlyVLRNLibrary) {
    library->SetName("vlrnlibrary");
    EXPECT_EQ(FindLegacyLibrary(*scene), nullptr);
    // The flag is on, and still the scene's own Lambert material is not collected: without the
    // library nothing in the scene counts as legacy.
    EXPECT_TRUE(CollectLegacyObjects(*scene, true).empty());
}

TEST(OrrinElements, TheWalkSkipsWhatIsBelowADaylightSystemAndListsEachElementOnce) {
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    KZorNode* root = scene->GetRootNode();
    // Makes a node under the parent with a light as its attribute, both of the same name. Neither
    // carries a marker yet, so the caller decides whether the light is photometric and where the
    // marker sits.
    auto lightNode = [&](KZorNode* parent, const char* name) {
        KZorNode* node = KZorNode::Create(scene, name);
        parent->AddChild(node);
        KZorLight* light = KZorLight::Create(scene, name);
        node->SetNodeAttribute(light);
        return std::make_pair(node, light);
    };
    // Photometric markers on the node, not the light.
    auto [areaNode, areaLight] = lightNode(root, "FArea01");
    KZorProperty::Create(KZorProperty::Create(areaNode, "Orrin", DTCompound), "FAreaParameters",
                         DTCompound);
    // The same light reached a second time, through another node's source objects.
    KZorNode* other = KZorNode::Create(scene, "Other");
    root->AddChild(other);
    // If the walk kept no record of the lights it met, this second way to the light would add a
    // third element to the list.
    other->ConnectSrcObject(areaLight);
    // A compass with a photometric light below it: not entered.
    KZorNode* compass = KZorNode::Create(scene, "Compass01");
    root->AddChild(compass);
    // The marker is on the light itself, so the compass above it is the one thing that keeps this
    // light off the list.
    auto [hiddenNode, hiddenLight] = lightNode(compass, "TPoint02");
    KZorProperty::Create(KZorProperty::Create(hiddenLight, "Orrin", DTCompound), "TPointParameters",
                         DTCompound);
    lightNode(root, "Plain");  // a light without Orrin markers

    const std::vector<OrrinElement> elements = CollectOrrinElements(*scene);
    // The area light and the compass. The light reached twice, the one below the compass and the
    // plain one add nothing.
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].kind, OrrinElement::Kind::PhotometricLight);
    EXPECT_EQ(elements[0].object, areaLight);
    // The element keeps the node on which the light was met first, not "Other", which reaches it
    // later.
    EXPECT_EQ(elements[0].node, areaNode);
    EXPECT_EQ(elements[0].photometricKind, "FArea");
    EXPECT_EQ(elements[1].kind, OrrinElement::Kind::DaylightSystem);
    EXPECT_EQ(elements[1].object, compass);
}

TEST_F(LegacyCollection, AnObjectListedByBothDocumentsIsCollectedOnceInTheLibrarysPlace) {
    // A Phong material of the library that the scene lists among its own members as well: the
    // scene's pass would take it for one of the scene's own materials.
    KZorSurfacePhong* shared = KZorSurfacePhong::Create(library, "Shared Phong");
    scene->ConnectSrcObject(shared);
    scene->ConnectSrcObject(ownLambert);  // and one of the scene's listed twice
    for (const bool replacePhongLambert : {false, true}) {
        SCOPED_TRACE(replacePhongLambert);
        const std::vector<LegacyObject> objects = CollectLegacyObjects(*scene, replacePhongLambert);
        std::vector<const KZorObject*> collected;
        for (const LegacyObject& object : objects) collected.push_back(object.object);
        // The shared material was created in the library after the fixture's own two objects, so
        // it stands third, ahead of what belongs to the scene.
        const std::vector<const KZorObject*> expected{libraryTexture, libraryMaterial, shared,
                                                      reference,      phongReference,  ownLambert};
        EXPECT_EQ(collected, expected);
        ASSERT_EQ(objects.size(), expected.size());
        EXPECT_EQ(objects[2].document, library);
        // Holds with the flag off too. Taken for one of the scene's own materials, it would be a
        // candidate only with the flag on, as "Wall" is.
        EXPECT_TRUE(objects[2].candidate);
    }
}

TEST(OrrinElements, AWalkOfManyObjectsStillListsEachElementOnceInWalkOrder) {
    // Enough objects that the walk's record of what it met grows several times over.
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    KZorNode* root = scene->GetRootNode();
    KZorNode* again = KZorNode::Create(scene, "Again");
    std::vector<KZorLight*> lights;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "TPoint" + std::to_string(i);
        KZorNode* node = KZorNode::Create(scene, name.c_str());
        root->AddChild(node);
        KZorLight* light = KZorLight::Create(scene, name.c_str());
        node->SetNodeAttribute(light);
        KZorProperty::Create(KZorProperty::Create(light, "Orrin", DTCompound), "TPointParameters",
                             DTCompound);
        again->ConnectSrcObject(light);
        lights.push_back(light);
    }
    root->AddChild(again);  // reached last: every light again
    const std::vector<OrrinElement> elements = CollectOrrinElements(*scene);
    ASSERT_EQ(elements.size(), lights.size());
    // The lights come in the order in which their nodes were added to the root. An entry lost
    // while the record grew would have shown as a repeated light and a count above 300.
    for (std::size_t i = 0; i < lights.size(); ++i) EXPECT_EQ(elements[i].object, lights[i]) << i;
}

TEST(OrrinElements, ALightOfAnotherManagerReachedFromTheSceneIsFound) {
    // The scene's own manager holds no light at all: the light is found only by the walk.
    KZorSdkManager manager;
    KZorSdkManager other;
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    KZorNode* node = KZorNode::Create(&other, "Spot");
    KZorLight* light = KZorLight::Create(&other, "Spot");
    node->SetNodeAttribute(light);
    KZorProperty::Create(KZorProperty::Create(light, "Orrin", DTCompound), "TPointParameters",
                         DTCompound);
    // The node and its light exist but nothing in the scene leads to them yet, so the list must
    // still be empty.
    EXPECT_TRUE(CollectOrrinElements(*scene).empty());
    scene->GetRootNode()->AddChild(node);
    const std::vector<OrrinElement> elements = CollectOrrinElements(*scene);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].object, light);
    EXPECT_EQ(elements[0].node, node);
    // The second manager is declared later and so is destroyed first, while the scene still
    // exists. Taking the node out beforehand leaves the scene with no link to it.
    scene->GetRootNode()->RemoveChild(node);  // the managers end one after the other
}

TEST(AddressMap, KeepsEveryEntryWhileItGrows) {
    // Sized once and never changed, because the addresses of its elements are the keys and a
    // reallocation would move them.
    std::vector<int> objects(5000);
    AddressSet set;
    AddressMap<std::size_t> map;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_TRUE(set.Insert(&objects[i]));
        EXPECT_FALSE(set.Insert(&objects[i]));
        // Insert hands back the place of the value and whether the key is new; the value is then
        // written through that place.
        const auto [value, isNew] = map.Insert(&objects[i]);
        EXPECT_TRUE(isNew);
        *value = i;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_TRUE(set.Contains(&objects[i]));
        // Runs after all 5000 insertions. Inserting a known key must return its existing value, so
        // an entry that was lost or mixed up while the table grew shows here as new or with the
        // wrong index.
        const auto [value, isNew] = map.Insert(&objects[i]);
        EXPECT_FALSE(isNew);
        EXPECT_EQ(*value, i);
    }
    int elsewhere = 0;
    EXPECT_FALSE(set.Contains(&elsewhere));
}

}  // namespace
}  // namespace zorconvert::testing
