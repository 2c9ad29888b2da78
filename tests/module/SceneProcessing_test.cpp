/*
 * Runs Process on small hand-built scenes and checks which legacy objects are replaced, in which
 * order and with what values. The filter is tested alone first, then the rules for finding the
 * library document, the flags, failures and repeated passes, and finally one complete scene.
 * ProcessDriverTest supplies a scene and a library document, but Process finds that document only
 * through a reference from the scene, so a test sets one, often with AnchorTo, before it expects
 * success. Replaced objects are destroyed, so tests note unique ids beforehand and compare those
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "SceneProcessorTestAccess.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::testing {
namespace {

using velorin::platform::assets::AssetLedger;
using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): test source
using Access = KZorSceneProcessorTestAccess;

// The defaults differ from the values that the legacy objects carry, so a test can tell a value
// taken over from one left alone: wood_tint is 0.5 here and 0.9 on the library's Wood. A legacy
// object finds its definition by name, though a legacy "Bitmap" ends up with the properties of
// UnifiedBitmap, and a standard material without a usable reference with those of Generic.
constexpr const char* kUpgradeLibrary = R"({
  "format": "vlrnassetlib", "version": 1, "name": "UpgradeLibrary",
  "schemas": [
    { "name": "MaterialSchema", "assetType": "materialappearance" },
    { "name": "GenericSchema", "assetType": "materialappearance", "parent": "MaterialSchema" },
    { "name": "WoodSchema", "assetType": "materialappearance", "parent": "MaterialSchema" },
    { "name": "UnifiedBitmapSchema", "assetType": "texture" },
    { "name": "LightSchema", "assetType": "lightappearance" }
  ],
  "definitions": [
    { "name": "Wood", "schema": "WoodSchema", "properties": [
        { "name": "wood_tint", "type": "scalar", "value": 0.5 },
        { "name": "wood_color", "type": "color", "value": [0.6, 0.4, 0.2, 1.0] } ] },
    { "name": "Generic", "schema": "GenericSchema", "properties": [
        { "name": "generic_diffuse", "type": "color", "value": [0.8, 0.8, 0.8, 1.0] } ] },
    { "name": "UnifiedBitmap", "schema": "UnifiedBitmapSchema", "properties": [
        { "name": "unifiedbitmap_Bitmap", "type": "uri", "value": "default.png" },
        { "name": "texture_UOffset", "type": "scalar", "value": 0.0 } ] },
    { "name": "PointLight", "schema": "LightSchema", "properties": [
        { "name": "light_intensity", "type": "scalar", "value": 1.0 } ] }
  ]
})";

// ---------------------------------------------------------------------------------------------
// The legacy-object filter.

struct FilterCase {
    // Looked up with FindClass and also used as the test's name, so it has to be the exact SDK
    // class name.
    const char* className;
    bool matches;
};

// Names the row in failure messages.
void PrintTo(const FilterCase& row, std::ostream* os) {
    *os << row.className;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test next to the one in ProcessorFixture.
class LegacyFilterTest : public ProcessorFixture,
                         public ::testing::WithParamInterface<FilterCase> {};

TEST_P(LegacyFilterTest, MatchesTheLegacyClassesAndTheirSubclasses) {
    const kZorClassId classId = manager.FindClass(GetParam().className);
    ASSERT_TRUE(classId.IsValid());
    // Creating through the class id lets one test body serve every row, whatever the C++ type of
    // the object.
    KZorObject* object = manager.CreateClass(classId, "Object");
    ASSERT_NE(object, nullptr);
    const KZorCriteria filter = Access::GetTessel1MaterialsFilter(*processor);
    EXPECT_EQ(filter.IsValid(object), GetParam().matches);
}

// Nine rows match although the filter holds seven class queries: KZorSurfaceLambert and
// KZorSurfacePhong are accepted as subclasses of KZorSurfaceMaterial.
const FilterCase kFilterCases[] = {
    {"KZorEnvironment", true},     {"KZorLight", true},          {"KZorProceduralGeometry", true},
    {"KZorSurfaceMaterial", true}, {"KZorSurfaceLambert", true}, {"KZorSurfacePhong", true},
    {"KZorTexture", true},         {"KZorSwatchScene", true},    {"KZorSceneEffect", true},
    {"KZorObject", false},         {"KZorNode", false},          {"KZorMesh", false},
    {"KZorNull", false},           {"KZorDocument", false},      {"KZorLibrary", false},
    {"KZorImplementation", false}, {"KZorImageProcess", false},  {"KZorExposureControl", false},
};

INSTANTIATE_TEST_SUITE_P(SceneProcessing, LegacyFilterTest, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& info) {
                             return std::string(info.param.className);
                         });

// A suite of its own, since GoogleTest does not allow plain and parameterised tests to share one
// suite name with different fixtures.
class LegacyFilterQueriesTest : public ProcessorFixture {};

TEST_F(LegacyFilterQueriesTest, FilterOwnsExactlyOneReferenceToItsQueries) {
    // The live count covers the whole process, so the test compares differences and not absolute
    // numbers.
    const int liveBefore = KZorQuery::GetLiveCount();
    {
        const KZorCriteria filter = Access::GetTessel1MaterialsFilter(*processor);
        ASSERT_NE(filter.GetQuery(), nullptr);
        // With a single reference, held by the filter, the end of the block below releases the
        // outermost query and with it the whole tree.
        EXPECT_EQ(filter.GetQuery()->GetRefCount(), 1);
        // Seven class queries joined by six operators, all kept alive by the outermost one.
        EXPECT_EQ(KZorQuery::GetLiveCount(), liveBefore + 13);
    }
    EXPECT_EQ(KZorQuery::GetLiveCount(), liveBefore);
}

// ---------------------------------------------------------------------------------------------
// The driver's rules.

class ProcessDriverTest : public ProcessorFixture {
protected:
    // The base set-up must come first because it provides the manager and the processor.
    // UseLibrary then gives the processor the definitions. The scene starts without any reference,
    // so Process fails until a test adds one.
    void SetUp() override {
        ProcessorFixture::SetUp();
        UseLibrary(kUpgradeLibrary);
        ASSERT_NE(library, nullptr);
        scene = KZorScene::Create(&manager, "Scene");
        // Process compares this name exactly, including letter case.
        libraryDocument = KZorLibrary::Create(&manager, "VLRNLibrary");
        // Shares its name with a definition, which is what makes it replaceable.
        libraryWood = KZorSurfaceMaterial::Create(libraryDocument, "Wood");
        AddProperty(libraryWood, "wood_tint", DTDouble, 0.9);
    }

    // A scene object that only makes the scene refer to the document; it is never replaced.
    void AnchorTo(KZorObject* libraryObject) {
        // A plain KZorObject is not among the classes the legacy filter accepts, so the anchor
        // itself stays in the scene.
        KZorObject* anchor = KZorObject::Create(scene, "Anchor");
        anchor->SetReferenceTo(libraryObject);
    }

    // Whether the document's member of that name is still the object with that id.
    static bool IsOriginal(const KZorDocument& document, const char* name, std::uint64_t id) {
        // A replacement takes over the legacy name, so the name alone proves nothing and the id
        // decides. A missing member gives false, the same as a replaced one.
        const KZorObject* member = document.FindSrcObject(name);
        return member && member->GetUniqueID() == id;
    }

    // A ledger in its initial state. Comparing the library's ledger with it after Process shows
    // that the conversion left no entry open, on failing paths as well as successful ones.
    AssetLedger Balanced() const { return AssetLedger{}; }

    KZorScene* scene = nullptr;
    KZorLibrary* libraryDocument = nullptr;
    KZorSurfaceMaterial* libraryWood = nullptr;
};

TEST_F(ProcessDriverTest, NullSceneFails) {
    // Connecting is requested here, yet without a scene there is nothing to connect to, so the
    // field must stay false.
    EXPECT_FALSE(processor->Process(nullptr, false, true));
    EXPECT_FALSE(Access::IsConnectedToScene(*processor));
}

// Fixes the order inside Process: the connection to the scene is made before the asset library is
// checked, so a failed call still leaves the processor connected. The conversion itself has not
// begun, which is why Wood keeps its id.
TEST_F(ProcessDriverTest, WithoutAnAssetLibraryFailsButStillConnectsToTheScene) {
    AnchorTo(libraryWood);
    processor->SetAssetLibrary(nullptr);
    EXPECT_FALSE(processor->Process(scene, false, true));
    EXPECT_TRUE(scene->IsConnectedSrcObject(processor));
    EXPECT_TRUE(Access::IsConnectedToScene(*processor));
    EXPECT_TRUE(IsOriginal(*libraryDocument, "Wood", libraryWood->GetUniqueID()));
}

// Passing false for the last argument means leaving the connection alone. It neither sets the
// field nor clears it.
TEST_F(ProcessDriverTest, WithoutConnectToSceneTheFieldKeepsItsValue) {
    AnchorTo(libraryWood);
    EXPECT_TRUE(processor->Process(scene, false, false));
    EXPECT_FALSE(scene->IsConnectedSrcObject(processor));
    EXPECT_FALSE(Access::IsConnectedToScene(*processor));

    // Nothing sets the field back, whatever the outcome (the library object is gone by now).
    Access::SetConnectedToScene(*processor, true);
    processor->Process(scene, false, false);
    EXPECT_TRUE(Access::IsConnectedToScene(*processor));
}

TEST_F(ProcessDriverTest, LibraryDocumentMustBeNamedExactly) {
    KZorLibrary* lowerCase = KZorLibrary::Create(&manager, "vlrnlibrary");
    KZorSurfaceMaterial* wood = KZorSurfaceMaterial::Create(lowerCase, "Wood");
    // The fixture's correctly named document exists as well, but nothing in the scene refers to
    // it. The search follows the scene's references and does not go through the manager's
    // documents.
    AnchorTo(wood);
    const std::uint64_t woodId = wood->GetUniqueID();
    EXPECT_FALSE(processor->Process(scene, false, false));
    EXPECT_TRUE(IsOriginal(*lowerCase, "Wood", woodId));
}

// The scene's first references lead into the scene itself and into another document (twice);
// the library document is found behind them all the same.
TEST_F(ProcessDriverTest, TheLibraryIsFoundBehindReferencesElsewhere) {
    AnchorTo(KZorObject::Create(scene, "Local"));
    KZorLibrary* props = KZorLibrary::Create(&manager, "Props");
    KZorSurfaceMaterial* prop = KZorSurfaceMaterial::Create(props, "Wood");
    AnchorTo(prop);
    AnchorTo(prop);
    AnchorTo(libraryWood);
    const std::uint64_t propId = prop->GetUniqueID();
    const std::uint64_t woodId = libraryWood->GetUniqueID();

    EXPECT_TRUE(processor->Process(scene, false, false));

    // Only the member of VLRNLibrary gives way. The Wood in Props has the same name and class, so
    // its survival shows that the document decides.
    EXPECT_FALSE(IsOriginal(*libraryDocument, "Wood", woodId));
    EXPECT_TRUE(IsOriginal(*props, "Wood", propId));
    EXPECT_EQ(library->GetLedger(), Balanced());
}

TEST_F(ProcessDriverTest, SceneWithoutReferencesFails) {
    // The library document and its Wood are there, but without an anchor the scene has no path to
    // them.
    EXPECT_FALSE(processor->Process(scene, false, false));
    EXPECT_TRUE(IsOriginal(*libraryDocument, "Wood", libraryWood->GetUniqueID()));
}

TEST_F(ProcessDriverTest, OnlyTheFirstLibraryDocumentIsUsed) {
    KZorLibrary* second = KZorLibrary::Create(&manager, "VLRNLibrary");
    KZorSurfaceMaterial* secondWood = KZorSurfaceMaterial::Create(second, "Wood");
    KZorSurfaceMaterial* firstUser = KZorSurfaceMaterial::Create(scene, "FirstUser");
    // FirstUser is created before SecondUser, so the scene's first reference leads to
    // libraryDocument and makes that one the library in use.
    firstUser->SetReferenceTo(libraryWood);
    KZorSurfaceMaterial* secondUser = KZorSurfaceMaterial::Create(scene, "SecondUser");
    secondUser->SetReferenceTo(secondWood);
    const std::uint64_t firstUserId = firstUser->GetUniqueID();
    const std::uint64_t secondUserId = secondUser->GetUniqueID();
    const std::uint64_t libraryWoodId = libraryWood->GetUniqueID();
    // The ids are read now because Process destroys some of these objects, after which their
    // pointers must not be followed.
    const std::uint64_t secondWoodId = secondWood->GetUniqueID();

    EXPECT_TRUE(processor->Process(scene, false, false));

    EXPECT_FALSE(IsOriginal(*libraryDocument, "Wood", libraryWoodId));
    EXPECT_FALSE(IsOriginal(*scene, "FirstUser", firstUserId));
    // A reference into another document counts as no reference.
    EXPECT_TRUE(IsOriginal(*second, "Wood", secondWoodId));
    // Treated as having no reference, a plain surface material has no definition to go by, so it
    // stays even though its target's name would match.
    EXPECT_TRUE(IsOriginal(*scene, "SecondUser", secondUserId));
    EXPECT_EQ(library->GetLedger(), Balanced());
}

TEST_F(ProcessDriverTest, LibraryDocumentWithoutMatchingObjectsSucceeds) {
    // Leaves the document without an object the filter accepts. Plain still serves as the target
    // of the anchor, so the document is found and an empty list of candidates counts as success.
    libraryWood->Destroy();
    KZorObject* plain = KZorObject::Create(libraryDocument, "Plain");
    AnchorTo(plain);
    EXPECT_TRUE(processor->Process(scene, true, false));
    EXPECT_EQ(library->GetLedger(), Balanced());
}

TEST_F(ProcessDriverTest, LeavesNoQueryAlive) {
    AnchorTo(libraryWood);
    // Process builds its filter from queries, and this comparison shows that they are gone when it
    // returns.
    const int liveBefore = KZorQuery::GetLiveCount();
    EXPECT_TRUE(processor->Process(scene, true, false));
    EXPECT_EQ(KZorQuery::GetLiveCount(), liveBefore);
}

struct BaseLibraryCase {
    const char* name;
    const char* url;  // null: the library document has no document information
    bool replacePhongLambert;
    // Whether the library's Wood is replaced. A standard material in the scene additionally needs
    // replacePhongLambert.
    bool expectReplaced;
};

// Names the row in failure messages.
void PrintTo(const BaseLibraryCase& row, std::ostream* os) {
    *os << row.name;
}

class BaseLibraryTest : public ProcessDriverTest,
                        public ::testing::WithParamInterface<BaseLibraryCase> {};

TEST_P(BaseLibraryTest, BaseAssetLibraryLeavesTheSceneUnchanged) {
    const BaseLibraryCase& row = GetParam();
    // With a null url the document gets no information object at all, which is a different case
    // from an information object with another address.
    if (row.url) {
        KZorDocumentInfo* info = KZorDocumentInfo::Create(&manager, "Info");
        ASSERT_TRUE(info->GetUrlProperty().Set(zorURI(KString(row.url))));
        libraryDocument->SetDocumentInfo(info);
    }
    AnchorTo(libraryWood);
    // Has no reference, so its replacement depends on the flag alone and not on the library's
    // Wood.
    KZorSurfacePhong* phong = KZorSurfacePhong::Create(scene, "OwnPhong");
    const std::uint64_t woodId = libraryWood->GetUniqueID();
    const std::uint64_t phongId = phong->GetUniqueID();

    // True is expected for a base library too: finding that there is nothing to do is not a
    // failure.
    EXPECT_TRUE(processor->Process(scene, row.replacePhongLambert, false));

    // IsOriginal is negated so that both sides mean "replaced"; the equality then checks rows of
    // either kind.
    EXPECT_EQ(!IsOriginal(*libraryDocument, "Wood", woodId), row.expectReplaced);
    EXPECT_EQ(!IsOriginal(*scene, "OwnPhong", phongId),
              row.expectReplaced && row.replacePhongLambert);
    // The flag is stored only when the scene is processed.
    EXPECT_EQ(Access::GetReplacePhongLambert(*processor),
              row.expectReplaced && row.replacePhongLambert);
    EXPECT_EQ(library->GetLedger(), Balanced());
}

// The marker is compared with regard to letter case, so the row spelled AssetLibrary_Base is
// converted like a custom library. Without document information there is no url to hold the
// marker, and the scene is converted as well.
const BaseLibraryCase kBaseLibraryCases[] = {
    {"BaseLibrary", "file:///opt/vlrn/assetlibrary_base.vlrnlib", false, false},
    {"BaseLibraryWithPhongLambert", "file:///opt/vlrn/assetlibrary_base.vlrnlib", true, false},
    {"OtherLibraryFile", "file:///opt/vlrn/custom.vlrnlib", true, true},
    {"MarkerInOtherLetterCase", "file:///opt/vlrn/AssetLibrary_Base.vlrnlib", false, true},
    {"NoDocumentInformation", nullptr, true, true},
};

INSTANTIATE_TEST_SUITE_P(SceneProcessing, BaseLibraryTest, ::testing::ValuesIn(kBaseLibraryCases),
                         [](const ::testing::TestParamInfo<BaseLibraryCase>& info) {
                             return std::string(info.param.name);
                         });

enum class Reference { None, Library, OtherDocument };

struct StandardMaterialCase {
    const char* name;
    bool lambert;
    Reference reference;
    bool replacePhongLambert;
    // The property also tells which definition was chosen: wood_tint exists only in Wood and
    // generic_diffuse only in Generic.
    const char* replacedFrom;  // a property of the definition used, or null: not replaced
};

// Names the row in failure messages.
void PrintTo(const StandardMaterialCase& row, std::ostream* os) {
    *os << row.name;
}

class StandardMaterialTest : public ProcessDriverTest,
                             public ::testing::WithParamInterface<StandardMaterialCase> {};

TEST_P(StandardMaterialTest, PhongAndLambertFollowTheFlagAndTheirReference) {
    const StandardMaterialCase& row = GetParam();
    // Keeps the library document reachable in the rows where the material has no reference or one
    // that leads elsewhere. Without the anchor Process would return false there.
    AnchorTo(libraryWood);
    // Both branches fit a KZorSurfaceLambert pointer because the Phong class derives from the
    // Lambert class.
    KZorSurfaceLambert* legacy = row.lambert ? KZorSurfaceLambert::Create(scene, "MyMaterial")
                                             : KZorSurfacePhong::Create(scene, "MyMaterial");
    if (row.reference == Reference::Library) legacy->SetReferenceTo(libraryWood);
    if (row.reference == Reference::OtherDocument) {
        KZorLibrary* other = KZorLibrary::Create(&manager, "OtherLibrary");
        // The target is also named Wood, so a lookup by name that ignored the document would
        // wrongly pick the Wood definition.
        legacy->SetReferenceTo(KZorSurfaceMaterial::Create(other, "Wood"));
    }
    const std::uint64_t legacyId = legacy->GetUniqueID();

    EXPECT_TRUE(processor->Process(scene, row.replacePhongLambert, false));

    const KZorObject* member = scene->FindSrcObject("MyMaterial");
    ASSERT_NE(member, nullptr);
    if (!row.replacedFrom) {
        EXPECT_EQ(member->GetUniqueID(), legacyId);
    } else {
        EXPECT_NE(member->GetUniqueID(), legacyId);
        EXPECT_TRUE(member->FindProperty(row.replacedFrom).IsValid());
    }
    EXPECT_EQ(library->GetLedger(), Balanced());
}

// A reference into the library wins whatever the flag says and leads to Wood. In the other rows
// the flag decides, and the replacement then comes from Generic. PhongReferringElsewhereWithFlag
// shows that a reference into another document is handled like none.
const StandardMaterialCase kStandardMaterialCases[] = {
    {"PhongWithoutFlag", false, Reference::None, false, nullptr},
    {"PhongWithFlag", false, Reference::None, true, "generic_diffuse"},
    {"LambertWithoutFlag", true, Reference::None, false, nullptr},
    {"LambertWithFlag", true, Reference::None, true, "generic_diffuse"},
    {"PhongReferringToLibraryWithoutFlag", false, Reference::Library, false, "wood_tint"},
    {"PhongReferringToLibraryWithFlag", false, Reference::Library, true, "wood_tint"},
    {"PhongReferringElsewhereWithoutFlag", false, Reference::OtherDocument, false, nullptr},
    {"PhongReferringElsewhereWithFlag", false, Reference::OtherDocument, true, "generic_diffuse"},
};

INSTANTIATE_TEST_SUITE_P(SceneProcessing, StandardMaterialTest,
                         ::testing::ValuesIn(kStandardMaterialCases),
                         [](const ::testing::TestParamInfo<StandardMaterialCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ProcessDriverTest, LibraryObjectsGoFirstAndSceneObjectsKeepTheLibraryNames) {
    KZorTexture* libraryBitmap = KZorTexture::Create(libraryDocument, "Bitmap");
    // The scene objects have names without a definition of their own, so they can be converted
    // only through the names of the library objects they refer to.
    KZorTexture* sceneBitmap = KZorTexture::Create(scene, "SceneBitmap");
    sceneBitmap->SetReferenceTo(libraryBitmap);
    KZorSurfaceMaterial* sceneWood = KZorSurfaceMaterial::Create(scene, "SceneWood");
    sceneWood->SetReferenceTo(libraryWood);

    EXPECT_TRUE(processor->Process(scene, false, false));

    const KZorObject* newLibraryBitmap = libraryDocument->FindSrcObject("Bitmap");
    const KZorObject* newLibraryWood = libraryDocument->FindSrcObject("Wood");
    const KZorObject* newSceneBitmap = scene->FindSrcObject("SceneBitmap");
    const KZorObject* newSceneWood = scene->FindSrcObject("SceneWood");
    ASSERT_NE(newLibraryBitmap, nullptr);
    ASSERT_NE(newLibraryWood, nullptr);
    ASSERT_NE(newSceneBitmap, nullptr);
    ASSERT_NE(newSceneWood, nullptr);
    // The references died with the library objects; the names collected before still led to
    // the right definitions.
    EXPECT_TRUE(newSceneBitmap->FindProperty("unifiedbitmap_Bitmap").IsValid());
    EXPECT_TRUE(newSceneWood->FindProperty("wood_tint").IsValid());
    // Unique ids are handed out in creation order.
    EXPECT_LT(newLibraryBitmap->GetUniqueID(), newSceneBitmap->GetUniqueID());
    // Together the four comparisons put both library objects before both scene objects, and they
    // leave the order within each document open.
    EXPECT_LT(newLibraryWood->GetUniqueID(), newSceneBitmap->GetUniqueID());
    EXPECT_LT(newLibraryBitmap->GetUniqueID(), newSceneWood->GetUniqueID());
    EXPECT_LT(newLibraryWood->GetUniqueID(), newSceneWood->GetUniqueID());
    EXPECT_EQ(library->GetLedger(), Balanced());
}

// ---------------------------------------------------------------------------------------------
// Processing a scene again, and the order of the replacements.

TEST_F(ProcessDriverTest, UpgradedObjectsAreNotReplacedAgain) {
    // "Velvet" has no definition: it stays, and so does the scene's reference into the library
    // document, which the second pass therefore finds again.
    KZorSurfaceMaterial* velvet = KZorSurfaceMaterial::Create(libraryDocument, "Velvet");
    // Refers to Velvet, so Process finds no definition for it either. Sofa therefore survives both
    // passes and keeps the path to the library document open.
    KZorSurfaceMaterial* sofa = KZorSurfaceMaterial::Create(scene, "Sofa");
    sofa->SetReferenceTo(velvet);
    KZorSurfaceMaterial* floor = KZorSurfaceMaterial::Create(scene, "Floor");
    floor->SetReferenceTo(libraryWood);
    ASSERT_TRUE(processor->Process(scene, false, false));

    KZorObject* upgradedWood = libraryDocument->FindSrcObject("Wood");
    KZorObject* upgradedFloor = scene->FindSrcObject("Floor");
    ASSERT_NE(upgradedWood, nullptr);
    ASSERT_NE(upgradedFloor, nullptr);
    ASSERT_NE(upgradedWood, libraryWood);
    // These ids belong to the objects made by the first pass. The second pass has to leave exactly
    // these in place.
    const std::uint64_t woodId = upgradedWood->GetUniqueID();
    const std::uint64_t floorId = upgradedFloor->GetUniqueID();

    // A legacy object of the same class as the upgraded ones, and one that merely has a
    // property of the marker's name without its flag, are still legacy objects.
    KZorSurfaceMaterial* lateWood = KZorSurfaceMaterial::Create(libraryDocument, "Wood");
    // Created without the flag that upgraded objects carry, so the property must not protect
    // lateWood from being replaced.
    AddProperty(lateWood, "assettype", DTString, KString("materialappearance"));
    const std::uint64_t lateWoodId = lateWood->GetUniqueID();

    ASSERT_TRUE(processor->Process(scene, false, false));
    EXPECT_TRUE(IsOriginal(*scene, "Floor", floorId));
    EXPECT_TRUE(IsOriginal(*scene, "Sofa", sofa->GetUniqueID()));
    EXPECT_TRUE(IsOriginal(*libraryDocument, "Velvet", velvet->GetUniqueID()));
    std::vector<std::uint64_t> woods;
    for (int i = 0; i < libraryDocument->GetSrcObjectCount(); ++i) {
        const KZorObject* member = libraryDocument->GetSrcObject(i);
        if (std::string(member->GetName()) == "Wood") woods.push_back(member->GetUniqueID());
    }
    // Two members now share the name: the one upgraded in the first pass, unchanged and still
    // first, and the replacement of lateWood behind it.
    ASSERT_EQ(woods.size(), 2U);
    EXPECT_EQ(woods[0], woodId);
    EXPECT_NE(woods[1], lateWoodId);
    EXPECT_EQ(SurvivingObjects(manager, {lateWoodId}), std::vector<std::string>{});
    EXPECT_EQ(library->GetLedger(), Balanced());
}

TEST_F(ProcessDriverTest, AMemberOfBothDocumentsIsReplacedOnce) {
    // A legacy material connected to the library document and to the scene, and referring to
    // a library object as well: it is replaced with the library's members, under its own name.
    KZorSurfaceMaterial* shared = KZorSurfaceMaterial::Create(libraryDocument, "Wood");
    // The second connection makes the material a candidate from both documents, which would allow
    // two replacements if the lists were handled independently.
    scene->ConnectSrcObject(shared);
    KZorSurfaceMaterial* other = KZorSurfaceMaterial::Create(libraryDocument, "Velvet");
    // Tells the two treatments apart. Taken as a scene object, the material would be looked up as
    // "Velvet", which has no definition, and would stay. Taken as a library member it is looked up
    // as "Wood". The reference is also the scene's path to the library document.
    shared->SetReferenceTo(other);
    const std::uint64_t sharedId = shared->GetUniqueID();
    const int objectsBefore = manager.GetObjectCount();

    ASSERT_TRUE(processor->Process(scene, false, false));

    EXPECT_EQ(SurvivingObjects(manager, {sharedId}), std::vector<std::string>{});
    // libraryWood and shared each gave way to one new object.
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
    const KZorObject* inScene = scene->FindSrcObject("Wood");
    ASSERT_NE(inScene, nullptr);
    // The single new object has to take over both memberships, not just the one through which it
    // was found.
    EXPECT_TRUE(libraryDocument->IsConnectedSrcObject(inScene));
    EXPECT_EQ(library->GetLedger(), Balanced());
}

// An object whose class answers every Is question with an exception while armed: a host class,
// or an SDK, that fails in the middle of an upgrade.
class HostileMaterial : public KZorObject {
public:
    // Registered below KZorSurfaceMaterial although the C++ class derives from KZorObject
    // directly. The call stores the id that GetClassId and the test's CreateClass rely on, so it
    // has to come before any object is made.
    static kZorClassId Register(KZorSdkManager& manager) {
        sClassId = manager.Internal_RegisterZorClass(
            "HostileMaterial", KZorSurfaceMaterial::ClassId, &Make, nullptr, nullptr);
        return sClassId;
    }
    kZorClassId GetClassId() const override { return sClassId; }
    // Throws only while armed, so the scene can be built and taken down normally. The counter
    // records that the exception really came up.
    bool Is(const kZorClassId& classId) const override {
        if (sArmed) {
            ++sThrows;
            throw std::runtime_error("the host's class failed");
        }
        return KZorObject::Is(classId);
    }

    // Static, so the test can switch the behaviour without a pointer to the object and read the
    // counter afterwards.
    static inline bool sArmed = false;
    static inline int sThrows = 0;
    static inline kZorClassId sClassId;

private:
    HostileMaterial(KZorSdkManager& manager, const char* name) : KZorObject(manager, name) {}
    static KZorObject* Make(KZorSdkManager* manager, const char* name, const KZorObject* source,
                            const char*, const char*) {
        auto* object = new HostileMaterial(*manager, name);
        object->Construct(source);
        return object;
    }
};

TEST_F(ProcessDriverTest, AFailureInsideTheSdkGivesFalseAndNoException) {
    ASSERT_TRUE(HostileMaterial::Register(manager).IsValid());
    KZorSurfaceMaterial* floor = KZorSurfaceMaterial::Create(scene, "Floor");
    floor->SetReferenceTo(libraryWood);
    libraryDocument->ConnectSrcObject(manager.CreateClass(HostileMaterial::sClassId, "Hostile"));

    HostileMaterial::sThrows = 0;
    // Armed just around Process, because the SDK may also ask Is while objects are connected or
    // destroyed.
    HostileMaterial::sArmed = true;
    // Process never throws: a failure in it would end the test binary.
    const bool processed = processor->Process(scene, false, true);
    HostileMaterial::sArmed = false;

    EXPECT_FALSE(processed);
    // Without this check the test could also pass because Process returned false for an unrelated
    // reason before it reached the hostile object.
    EXPECT_GT(HostileMaterial::sThrows, 0);
    // The connection is made before the candidates are examined, so it remains when the conversion
    // fails.
    EXPECT_TRUE(Access::IsConnectedToScene(*processor));
    EXPECT_EQ(library->GetLedger(), Balanced());
}

// Objects of one document connected in the reverse of their address order, so that an order by
// address and the document's order disagree wherever the allocator put them.
std::vector<KZorObject*> InReverseAddressOrder(std::vector<KZorObject*> objects) {
    // std::less gives a total order even for pointers to unrelated objects, which the built-in
    // operator does not promise. Swapping the arguments makes the order descending.
    std::sort(objects.begin(), objects.end(),
              [](const KZorObject* a, const KZorObject* b) { return std::less<>()(b, a); });
    return objects;
}

TEST_F(ProcessDriverTest, CandidatesAreReplacedInTheirDocumentsOrder) {
    // Removes the fixture's Wood, so the library holds just the eight objects made below and the
    // expected list has no extra entry.
    libraryWood->Destroy(false, false);
    std::vector<KZorObject*> libraryObjects;
    std::vector<KZorObject*> sceneObjects;
    for (int i = 0; i < 8; ++i) {
        // Freed objects between the live ones let the allocator reuse their places.
        KZorObject* spare = KZorSurfaceMaterial::Create(&manager, "Spare");
        // Created on the manager and not in a document, because the place in the document must
        // come from the connecting loop after the sorting.
        libraryObjects.push_back(KZorSurfaceMaterial::Create(&manager, "Wood"));
        sceneObjects.push_back(KZorSurfaceMaterial::Create(&manager, "Scene"));
        spare->Destroy(false, false);
    }
    libraryObjects = InReverseAddressOrder(libraryObjects);
    sceneObjects = InReverseAddressOrder(sceneObjects);
    for (std::size_t i = 0; i < libraryObjects.size(); ++i) {
        // The tint tells the library objects apart after replacement, the name the scene's.
        libraryDocument->ConnectSrcObject(libraryObjects[i]);
        // The position doubles as the tint and is carried into the replacement, so the object at
        // index 3 can be recognised later as "Wood3".
        AddProperty(libraryObjects[i], "wood_tint", DTDouble, static_cast<double>(i));
        scene->ConnectSrcObject(sceneObjects[i]);
        sceneObjects[i]->SetName(("Scene" + std::to_string(i)).c_str());
        // The references run crosswise: Scene0 refers to the library object at index 7 and Scene7
        // to the one at index 0. A conversion that followed the references would reverse the
        // scene's order and be caught.
        sceneObjects[i]->SetReferenceTo(libraryObjects[libraryObjects.size() - 1 - i]);
    }

    ASSERT_TRUE(processor->Process(scene, false, false));

    // Unique ids are handed out in creation order, so sorting the new objects by id gives the
    // order of the replacements.
    std::vector<const KZorObject*> made;
    // The casts give both list elements the same type, without which the loop could not deduce
    // one.
    for (const KZorDocument* document : {static_cast<const KZorDocument*>(libraryDocument),
                                         static_cast<const KZorDocument*>(scene)}) {
        for (int i = 0; i < document->GetSrcObjectCount(); ++i) {
            const KZorObject* member = document->GetSrcObject(i);
            // The scene may hold objects of other classes, and only the materials take part in the
            // comparison.
            if (member->Is(KZorSurfaceMaterial::ClassId)) made.push_back(member);
        }
    }
    std::sort(made.begin(), made.end(), [](const KZorObject* a, const KZorObject* b) {
        return a->GetUniqueID() < b->GetUniqueID();
    });
    std::vector<std::string> order;
    for (const KZorObject* object : made) {
        // The library's replacements all share one name, so the tint is appended to tell them
        // apart. The scene's already carry their index.
        order.push_back(std::string(object->GetName()) == "Wood"
                            ? "Wood" + std::to_string(static_cast<int>(
                                           object->FindProperty("wood_tint").Get<double>()))
                            : object->GetName());
    }
    std::vector<std::string> expected;
    // Sixteen entries are expected, Wood0 to Wood7 and then Scene0 to Scene7, so the library's
    // part must be finished before the scene's begins.
    for (int i = 0; i < 8; ++i) expected.push_back("Wood" + std::to_string(i));
    for (int i = 0; i < 8; ++i) expected.push_back("Scene" + std::to_string(i));
    EXPECT_EQ(order, expected);
    EXPECT_EQ(library->GetLedger(), Balanced());
}

// ---------------------------------------------------------------------------------------------
// The road of one scene: a library document with a texture used by a library material, scene
// objects referring to both, nodes with one and three materials, and a light carried by a node.

class MaterialUpgradeRoadTest : public ProcessDriverTest {
protected:
    void SetUp() override {
        // Supplies the scene, the library document and Wood with its tint of 0.9, which the lines
        // below extend.
        ProcessDriverTest::SetUp();

        libraryBitmap = KZorTexture::Create(libraryDocument, "Bitmap");
        AddProperty(libraryBitmap, "bitmap_Bitmap", DTString, KString("C:/textures/oak.png"));
        AddProperty(libraryBitmap, "bitmap_UOffset", DTDouble, 0.25);
        // The property has a value and a connected texture at once. Both must reach the new
        // material, and the connection must then lead to the new texture.
        AddProperty(libraryWood, "wood_color", DTColor4, KZorColor(0.3, 0.2, 0.1, 1.0))
            .ConnectSrcObject(libraryBitmap);
        libraryLight = KZorLight::Create(libraryDocument, "PointLight");
        AddProperty(libraryLight, "light_intensity", DTDouble, 3.0);

        sceneBitmap = KZorTexture::Create(scene, "SceneBitmap");
        sceneBitmap->SetReferenceTo(libraryBitmap);
        // Sets the offset but no file, so the replacement should have 0.5 for the offset and keep
        // the definition's default.png.
        AddProperty(sceneBitmap, "bitmap_UOffset", DTDouble, 0.5);
        sceneWood = KZorSurfaceMaterial::Create(scene, "SceneWood");
        sceneWood->SetReferenceTo(libraryWood);
        AddProperty(sceneWood, "wood_tint", DTDouble, 0.7);
        AddProperty(sceneWood, "wood_color", DTColor4, KZorColor(0.5, 0.5, 0.5, 1.0))
            .ConnectSrcObject(sceneBitmap);
        // PlainA and PlainB have no reference and are not replaced. They frame SceneWood on the
        // triple node, so a replacement put at the wrong position would show.
        plainA = KZorSurfaceMaterial::Create(scene, "PlainA");
        plainB = KZorSurfaceMaterial::Create(scene, "PlainB");

        singleNode = AddMeshNode("Single", {sceneWood});
        // SceneWood is used by both nodes, so one replacement has to be put in place in two
        // material lists.
        tripleNode = AddMeshNode("Triple", {plainA, sceneWood, plainB});
        KZorLayerElementMaterial* element =
            KZorLayerElementMaterial::Create(tripleNode->GetMesh(), "Existing");
        // Starts with a mapping and an index count that differ from what Process should leave, so
        // the reset is visible. The other node gets no material element here, which covers the
        // case where one has to be supplied.
        element->SetMappingMode(KZorLayerElement::eByPolygon);
        element->GetIndexArray().SetCount(3);
        tripleNode->GetMesh()->GetLayer(0)->SetMaterials(element);

        sceneLight = KZorLight::Create(scene, "SceneLight");
        // The light takes the same path as the materials, through its reference to the library's
        // PointLight.
        sceneLight->SetReferenceTo(libraryLight);
        lightNode = KZorNode::Create(scene, "LightNode");
        scene->GetRootNode()->AddChild(lightNode);
        lightNode->SetNodeAttribute(sceneLight);

        // Read after everything is built and before Process runs. PlainA and PlainB are left out
        // because they are meant to survive.
        legacyIds = {libraryBitmap->GetUniqueID(), libraryWood->GetUniqueID(),
                     libraryLight->GetUniqueID(),  sceneBitmap->GetUniqueID(),
                     sceneWood->GetUniqueID(),     sceneLight->GetUniqueID()};
    }

    KZorNode* AddMeshNode(const char* name, const std::vector<KZorSurfaceMaterial*>& materials) {
        KZorNode* node = KZorNode::Create(scene, name);
        scene->GetRootNode()->AddChild(node);
        KZorMesh* mesh = KZorMesh::Create(scene, (std::string(name) + "Mesh").c_str());
        // The material element sits on layer 0, so the mesh needs that layer before the tests or
        // Process work with it.
        mesh->CreateLayer();
        node->SetNodeAttribute(mesh);
        // The order of the vector becomes the order of the node's materials, which the test
        // compares later.
        for (KZorSurfaceMaterial* material : materials) node->AddMaterial(material);
        return node;
    }

    // Expects one index with the value 0, meaning that the whole mesh uses the node's first
    // material. On the triple node that is PlainA and not the replaced material.
    static void ExpectSingleFirstMaterialIndex(const KZorNode& node) {
        const KZorLayerElementMaterial* element = node.GetMesh()->GetLayer(0)->GetMaterials();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetMappingMode(), KZorLayerElement::eAllSame);
        EXPECT_EQ(element->GetReferenceMode(), KZorLayerElement::eIndexToDirect);
        EXPECT_EQ(element->GetIndexArray().Items(), std::vector<int>{0});
    }

    KZorTexture* libraryBitmap = nullptr;
    KZorLight* libraryLight = nullptr;
    KZorTexture* sceneBitmap = nullptr;
    KZorSurfaceMaterial* sceneWood = nullptr;
    KZorSurfaceMaterial* plainA = nullptr;
    KZorSurfaceMaterial* plainB = nullptr;
    KZorLight* sceneLight = nullptr;
    KZorNode* singleNode = nullptr;
    KZorNode* tripleNode = nullptr;
    KZorNode* lightNode = nullptr;
    std::vector<std::uint64_t> legacyIds;
};

TEST_F(MaterialUpgradeRoadTest, EveryLegacyObjectIsReplacedAndTakesOverItsPlace) {
    ASSERT_TRUE(processor->Process(scene, false, true));

    // Looks for the legacy objects by id across the whole manager, so one that was merely
    // disconnected from its document would still be reported.
    EXPECT_EQ(SurvivingObjects(manager, legacyIds), std::vector<std::string>{});
    EXPECT_EQ(library->GetLedger(), Balanced());

    // Library document: the objects carry the legacy names and values.
    auto* newLibraryBitmap = dynamic_cast<KZorTexture*>(libraryDocument->FindSrcObject("Bitmap"));
    // The casts check the class as well as the name: a replacement must be of the kind it stands
    // in for, or it would not fit the places where the legacy object was used.
    auto* newLibraryWood =
        dynamic_cast<KZorSurfaceMaterial*>(libraryDocument->FindSrcObject("Wood"));
    auto* newLibraryLight = dynamic_cast<KZorLight*>(libraryDocument->FindSrcObject("PointLight"));
    ASSERT_NE(newLibraryBitmap, nullptr);
    ASSERT_NE(newLibraryWood, nullptr);
    ASSERT_NE(newLibraryLight, nullptr);
    EXPECT_EQ(newLibraryBitmap->FindProperty("unifiedbitmap_Bitmap").Get<KString>(),
              KString("C:/textures/oak.png"));
    EXPECT_DOUBLE_EQ(newLibraryBitmap->FindProperty("texture_UOffset").Get<double>(), 0.25);
    EXPECT_DOUBLE_EQ(newLibraryWood->FindProperty("wood_tint").Get<double>(), 0.9);
    EXPECT_DOUBLE_EQ(newLibraryLight->FindProperty("light_intensity").Get<double>(), 3.0);
    // Compared with the complete list of sources, so a leftover connection to the legacy texture
    // or a doubled one would fail too.
    EXPECT_EQ(SourceObjects(newLibraryWood->FindProperty("wood_color")),
              std::vector<KZorObject*>{newLibraryBitmap});

    // Scene: the same, with the textures connected where the legacy ones were.
    auto* newSceneBitmap = dynamic_cast<KZorTexture*>(scene->FindSrcObject("SceneBitmap"));
    auto* newSceneWood = dynamic_cast<KZorSurfaceMaterial*>(scene->FindSrcObject("SceneWood"));
    auto* newSceneLight = dynamic_cast<KZorLight*>(scene->FindSrcObject("SceneLight"));
    ASSERT_NE(newSceneBitmap, nullptr);
    ASSERT_NE(newSceneWood, nullptr);
    ASSERT_NE(newSceneLight, nullptr);
    EXPECT_DOUBLE_EQ(newSceneBitmap->FindProperty("texture_UOffset").Get<double>(), 0.5);
    // The library's bitmap carries oak.png, but the scene's bitmap did not set a file itself. The
    // default shows that values are not inherited from the referenced library object.
    EXPECT_EQ(newSceneBitmap->FindProperty("unifiedbitmap_Bitmap").Get<KString>(),
              KString("default.png"));
    EXPECT_DOUBLE_EQ(newSceneWood->FindProperty("wood_tint").Get<double>(), 0.7);
    EXPECT_EQ(newSceneWood->FindProperty("wood_color").Get<KZorColor>(),
              KZorColor(0.5, 0.5, 0.5, 1.0));
    EXPECT_EQ(SourceObjects(newSceneWood->FindProperty("wood_color")),
              std::vector<KZorObject*>{newSceneBitmap});

    // Nodes: the new material in the legacy one's place, the layer element reset.
    EXPECT_EQ(Materials(*singleNode), std::vector<KZorSurfaceMaterial*>{newSceneWood});
    ExpectSingleFirstMaterialIndex(*singleNode);
    // PlainA and PlainB are compared by pointer, which shows that they are the same objects in
    // their old positions.
    EXPECT_EQ(Materials(*tripleNode),
              (std::vector<KZorSurfaceMaterial*>{plainA, newSceneWood, plainB}));
    ExpectSingleFirstMaterialIndex(*tripleNode);
    // The old name shows that the present layer element was changed in place and not exchanged for
    // another.
    EXPECT_STREQ(tripleNode->GetMesh()->GetLayer(0)->GetMaterials()->GetName(), "Existing");
    // The light is reached as the node's attribute, so the replacement must take over that
    // connection as well as the membership in the scene.
    EXPECT_EQ(lightNode->GetNodeAttribute(), newSceneLight);

    EXPECT_TRUE(scene->IsConnectedSrcObject(processor));
}

TEST_F(MaterialUpgradeRoadTest, ASecondPassFindsNothingLeftToReplace) {
    ASSERT_TRUE(processor->Process(scene, false, false));
    // Compared after the second call: with no way to the library document, Process has to stop
    // before it creates or destroys anything.
    const int objectsAfterFirst = manager.GetObjectCount();
    // The new objects refer to nothing, so the scene no longer refers to the library document.
    EXPECT_FALSE(processor->Process(scene, false, false));
    EXPECT_EQ(manager.GetObjectCount(), objectsAfterFirst);
    EXPECT_EQ(library->GetLedger(), Balanced());
}

}  // namespace
}  // namespace vlrnasset_converters::testing
