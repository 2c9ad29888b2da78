/*
 * Runs Replace against a small asset library written as text and checks which definition is picked
 * for a legacy object, where its values go and when it is left alone. One table covers the choice
 * by name, object kind and flag, a second one the cases in which nothing may change; two single
 * tests add missing input and the place in the scene. They share a fixture that loads the library
 * and creates a document, through which the result is found by name. Each test also expects the
 * library's ledger to equal a default-constructed one afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "UpgradeFixture.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::testing {
namespace {

using velorin::platform::assets::AssetLedger;
using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): test source

// The entries are built to tell right choices from wrong ones. Wood appears twice, and
// second_wood_only would reveal that the later one was used. Wood and CarPaint both have
// metallicpaint_color, but only CarPaint descends from MetallicPaintSchema, and only through its
// parent. Tree has an asset type that is neither a material nor a texture.
constexpr const char* kReplacementLibrary = R"({
  "format": "vlrnassetlib", "version": 1, "name": "ReplacementLibrary",
  "schemas": [
    { "name": "MaterialSchema", "assetType": "materialappearance" },
    { "name": "GenericSchema", "assetType": "materialappearance", "parent": "MaterialSchema" },
    { "name": "WoodSchema", "assetType": "materialappearance", "parent": "MaterialSchema" },
    { "name": "MetallicPaintSchema", "assetType": "materialappearance", "parent": "MaterialSchema" },
    { "name": "CarPaintSchema", "assetType": "materialappearance", "parent": "MetallicPaintSchema" },
    { "name": "UnifiedBitmapSchema", "assetType": "texture" },
    { "name": "RpcSchema", "assetType": "RPCGeometry" }
  ],
  "definitions": [
    { "name": "Wood", "schema": "WoodSchema", "properties": [
        { "name": "wood_tint", "type": "scalar", "value": 0.5 },
        { "name": "metallicpaint_color", "type": "scalar", "value": 0.0 } ] },
    { "name": "Wood", "schema": "WoodSchema", "properties": [
        { "name": "second_wood_only", "type": "scalar", "value": 0.5 } ] },
    { "name": "Generic", "schema": "GenericSchema", "properties": [
        { "name": "generic_diffuse", "type": "color", "value": [0.8, 0.8, 0.8, 1.0] } ] },
    { "name": "CarPaint", "schema": "CarPaintSchema", "properties": [
        { "name": "metallicpaint_base_color", "type": "scalar", "value": 0.0 },
        { "name": "metallicpaint_color", "type": "scalar", "value": 0.0 } ] },
    { "name": "UnifiedBitmap", "schema": "UnifiedBitmapSchema", "properties": [
        { "name": "unifiedbitmap_Gamma", "type": "scalar", "value": 1.0 },
        { "name": "texture_UOffset", "type": "scalar", "value": 0.0 } ] },
    { "name": "Tree", "schema": "RpcSchema", "properties": [
        { "name": "rpc_height", "type": "scalar", "value": 4.5 } ] }
  ]
})";

class MaterialReplacementTest : public UpgradeFixture {
protected:
    void SetUp() override {
        UseLibrary(kReplacementLibrary);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // library without checking it again.
        ASSERT_NE(library, nullptr);
        document = KZorDocument::Create(&manager, "Document");
    }

    // Creates the object from a class name at run time, so that table rows can name the class as
    // text. The link to the document is what lets FindSrcObject find the object, or its
    // replacement, later. Returns null if creation fails, which the table test asserts against.
    KZorObject* CreateLegacy(const char* className, const char* name) {
        KZorObject* object = manager.CreateClass(manager.FindClass(className), name);
        if (object) document->ConnectSrcObject(object);
        return object;
    }

    KZorDocument* document = nullptr;
};

struct ReplacementCase {
    const char* name;
    const char* legacyClass;
    const char* legacyName;
    // If empty, the definition is looked up by the name of the legacy object itself.
    const char* givenName;
    // Matters just for Phong and Lambert objects without a definition of their own name; the rows
    // show that other kinds ignore it.
    bool replacePhongLambert;
    const char* legacyProperty;  // a legacy DTDouble property set to 0.75, or null
    const char* replacedFrom;    // a property only the definition used has; null: not replaced
    const char* expectedTarget;  // the new property that receives 0.75, or null
};

// Names the row in failure messages.
void PrintTo(const ReplacementCase& row, std::ostream* os) {
    *os << row.name;
}

class ReplacementTableTest : public MaterialReplacementTest,
                             public ::testing::WithParamInterface<ReplacementCase> {};

TEST_P(ReplacementTableTest, DefinitionIsChosenByNameKindAndFlag) {
    const ReplacementCase& row = GetParam();
    KZorObject* legacy = CreateLegacy(row.legacyClass, row.legacyName);
    ASSERT_NE(legacy, nullptr);
    if (row.legacyProperty) AddProperty(legacy, row.legacyProperty, DTDouble, 0.75);
    // Saved before the call, because a successful replacement destroys the legacy object and its
    // pointer must not be used afterwards.
    const std::uint64_t legacyId = legacy->GetUniqueID();
    settings.replacePhongLambert = row.replacePhongLambert;

    Replace(legacy, row.givenName);

    EXPECT_EQ(library->GetLedger(), AssetLedger{});
    // Searching by the legacy name also checks that the replacement took over that name, even when
    // the definition was found under another one, as with "SceneWood" and "Wood".
    const KZorObject* member = document->FindSrcObject(row.legacyName);
    ASSERT_NE(member, nullptr);
    // Without a replacement, the member of that name must still be the same object, which its
    // unchanged id shows.
    if (!row.replacedFrom) {
        EXPECT_EQ(member->GetUniqueID(), legacyId);
        return;
    }
    // The legacy id may not show up among the surviving objects, so the old object is really gone
    // and not merely unlinked.
    EXPECT_EQ(SurvivingObjects(manager, {legacyId}), std::vector<std::string>{});
    EXPECT_TRUE(member->FindProperty(row.replacedFrom).IsValid());
    // Only the first of several definitions of a name is used.
    EXPECT_FALSE(member->FindProperty("second_wood_only").IsValid());
    if (row.expectedTarget) {
        // No definition in the library has 0.75 as a default, so finding it here means the value
        // came from the legacy property.
        EXPECT_DOUBLE_EQ(member->FindProperty(row.expectedTarget).Get<double>(), 0.75);
    }
}

// The rows pin down the order of the choice. A definition with the looked-up name wins even when
// the flag is set, as for the Phong named Wood; Generic is the fallback. The bitmap family is
// matched with its capital letter, so "bitmap" finds nothing. Property names change with the
// target: bitmap_Gamma becomes unifiedbitmap_Gamma, but bitmap_UOffset becomes texture_UOffset.
// For CarPaint, metallicpaint_color goes to metallicpaint_base_color although a property of the
// old name exists too; for Wood it keeps its name.
const ReplacementCase kReplacementCases[] = {
    {"EmptyNameUsesTheObjectsName", "KZorSurfaceMaterial", "Wood", "", false, "wood_tint",
     "wood_tint", "wood_tint"},
    {"GivenNameIsLookedUp", "KZorSurfaceMaterial", "SceneWood", "Wood", false, nullptr, "wood_tint",
     nullptr},
    {"BitmapBecomesUnifiedBitmap", "KZorTexture", "SceneTexture", "Bitmap", false, "bitmap_Gamma",
     "unifiedbitmap_Gamma", "unifiedbitmap_Gamma"},
    {"EmptyNameBitmapTexture", "KZorTexture", "Bitmap", "", false, "bitmap_UOffset",
     "unifiedbitmap_Gamma", "texture_UOffset"},
    {"Bumpmap", "KZorTexture", "SceneTexture", "Bumpmap", false, "bumpmap_Gamma",
     "unifiedbitmap_Gamma", "unifiedbitmap_Gamma"},
    {"Colormap", "KZorTexture", "SceneTexture", "Colormap", false, "colormap_Gamma",
     "unifiedbitmap_Gamma", "unifiedbitmap_Gamma"},
    {"Decalbumpmap", "KZorTexture", "SceneTexture", "Decalbumpmap", false, "decalbumpmap_Gamma",
     "unifiedbitmap_Gamma", "unifiedbitmap_Gamma"},
    {"Decalmap", "KZorTexture", "SceneTexture", "Decalmap", false, "decalmap_Gamma",
     "unifiedbitmap_Gamma", "unifiedbitmap_Gamma"},
    {"LowerCaseBitmapIsLookedUpAsItStands", "KZorTexture", "SceneTexture", "bitmap", false, nullptr,
     nullptr, nullptr},
    {"PhongWithADefinitionOfItsName", "KZorSurfacePhong", "Wood", "", true, nullptr, "wood_tint",
     nullptr},
    {"LambertWithoutFlagStays", "KZorSurfaceLambert", "Plain", "", false, nullptr, nullptr,
     nullptr},
    {"LambertWithFlagBecomesGeneric", "KZorSurfaceLambert", "Plain", "", true, nullptr,
     "generic_diffuse", nullptr},
    {"PhongWithFlagBecomesGeneric", "KZorSurfacePhong", "Plain", "", true, nullptr,
     "generic_diffuse", nullptr},
    {"TextureNeverFallsBackToGeneric", "KZorTexture", "Plain", "", true, nullptr, nullptr, nullptr},
    {"OtherMaterialNeverFallsBackToGeneric", "KZorSurfaceMaterial", "Plain", "", true, nullptr,
     nullptr, nullptr},
    {"MetallicPaintThroughAnAncestorSchema", "KZorSurfaceMaterial", "Car", "CarPaint", false,
     "metallicpaint_color", "metallicpaint_base_color", "metallicpaint_base_color"},
    {"NoMetallicPaintWithoutTheSchema", "KZorSurfaceMaterial", "SceneWood", "Wood", false,
     "metallicpaint_color", "wood_tint", "metallicpaint_color"},
};

INSTANTIATE_TEST_SUITE_P(MaterialReplacement, ReplacementTableTest,
                         ::testing::ValuesIn(kReplacementCases),
                         [](const ::testing::TestParamInfo<ReplacementCase>& info) {
                             return std::string(info.param.name);
                         });

// A legacy material in use: valued, textured, bound to a node and a member of the document.
struct UnreplaceableCase {
    const char* name;
    // "Nothing" matches no definition, while "Tree" matches one that cannot be turned into a
    // material here. The first case stops at the lookup, the second at the creation.
    const char* givenName;
};

// Names the row in failure messages.
void PrintTo(const UnreplaceableCase& row, std::ostream* os) {
    *os << row.name;
}

class UnreplaceableTest : public MaterialReplacementTest,
                          public ::testing::WithParamInterface<UnreplaceableCase> {};

// The object gets a value, a texture, a user and a node, so that a replacement given up halfway
// would leave a trace in at least one of them.
TEST_P(UnreplaceableTest, LegacyObjectStaysExactlyAsItWas) {
    KZorObject* legacy = CreateLegacy("KZorSurfaceMaterial", "Legacy");
    KZorTexture* texture = KZorTexture::Create(document, "Texture");
    KZorProperty color = AddProperty(legacy, "color", DTColor4, KZorColor(0.1, 0.2, 0.3, 1.0));
    color.ConnectSrcObject(texture);
    KZorObject* user = KZorObject::Create(&manager, "User");
    // A reference from another object shows whether incoming connections were moved before the
    // failure was noticed.
    KZorProperty slot = KZorProperty::Create(user, "slot", DTReference);
    slot.ConnectSrcObject(legacy);
    KZorNode* node = KZorNode::Create(&manager, "Node");
    KZorMesh* mesh = KZorMesh::Create(&manager, "Mesh");
    mesh->CreateLayer();
    node->SetNodeAttribute(mesh);
    node->AddMaterial(dynamic_cast<KZorSurfaceMaterial*>(legacy));
    // Counted after the whole scene is built. An equal count afterwards means that no half-made
    // replacement was left behind.
    const int objectsBefore = manager.GetObjectCount();

    Replace(legacy, GetParam().givenName);

    EXPECT_EQ(library->GetLedger(), AssetLedger{});
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
    EXPECT_EQ(document->FindSrcObject("Legacy"), legacy);
    EXPECT_STREQ(legacy->GetName(), "Legacy");
    EXPECT_EQ(legacy->FindProperty("color").Get<KZorColor>(), KZorColor(0.1, 0.2, 0.3, 1.0));
    EXPECT_EQ(SourceObjects(color), std::vector<KZorObject*>{texture});
    EXPECT_EQ(SourceObjects(slot), std::vector<KZorObject*>{legacy});
    EXPECT_EQ(Materials(*node),
              std::vector<KZorSurfaceMaterial*>{dynamic_cast<KZorSurfaceMaterial*>(legacy)});
    // The mesh has a layer but no material element. Binding would have created one, so null shows
    // that it never ran.
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(MaterialReplacement, UnreplaceableTest,
                         ::testing::Values(UnreplaceableCase{"NoDefinition", "Nothing"},
                                           UnreplaceableCase{"CreationFails", "Tree"}),
                         [](const ::testing::TestParamInfo<UnreplaceableCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MaterialReplacementTest, NullLegacyOrNoLibraryDoesNothing) {
    KZorObject* legacy = CreateLegacy("KZorSurfaceMaterial", "Wood");
    const int objectsBefore = manager.GetObjectCount();
    Replace(nullptr, "Wood");
    // Clears only the setting. The fixture's own library pointer stays, so the ledger can still be
    // read at the end.
    settings.assetLibrary = nullptr;
    Replace(legacy, "Wood");
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
    EXPECT_EQ(document->FindSrcObject("Wood"), legacy);
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

// Covers the path from Replace to the node binding, which the table test leaves out because its
// objects are not attached to a node.
TEST_F(MaterialReplacementTest, ReplacementTakesTheLegacyPlaceInTheScene) {
    KZorObject* legacy = CreateLegacy("KZorSurfaceMaterial", "Wood");
    KZorNode* node = KZorNode::Create(&manager, "Node");
    KZorMesh* mesh = KZorMesh::Create(&manager, "Mesh");
    mesh->CreateLayer();
    node->SetNodeAttribute(mesh);
    node->AddMaterial(dynamic_cast<KZorSurfaceMaterial*>(legacy));

    Replace(legacy, "");

    // Looks the object up again, since the legacy pointer is no longer valid. The cast gives null
    // both when no member has the name and when it is no surface material, so one assertion covers
    // both.
    auto* replacement = dynamic_cast<KZorSurfaceMaterial*>(document->FindSrcObject("Wood"));
    ASSERT_NE(replacement, nullptr);
    // A list with exactly one entry shows that the replacement took the slot and was not added
    // beside the old material.
    EXPECT_EQ(Materials(*node), std::vector<KZorSurfaceMaterial*>{replacement});
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

}  // namespace
}  // namespace vlrnasset_converters::testing
