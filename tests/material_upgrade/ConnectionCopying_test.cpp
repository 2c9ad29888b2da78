/*
 * Checks how a new object takes over the scene links of a legacy one: first the binding of a
 * material to a single node, then the transfer of all connections between two objects. The table
 * test builds a node from a row of letters, calls BindMaterialToNode once and compares the node's
 * material list and the mesh's layer element with what the row expects. The later tests wire small
 * scenes by hand, call the function and inspect the links from the new object, the legacy object
 * and their neighbours. Comparisons are by pointer, so an equal-looking copy would not pass.
 */
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "material_upgrade/MaterialUpgrade.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::testing {
namespace {

using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): test source
using material_upgrade::BindMaterialToNode;
using material_upgrade::CopyConnections;

// ---------------------------------------------------------------------------------------------
// Binding the new object to a node that used the legacy one.

enum class Attribute { Mesh, MeshWithoutLayers, Light, None };

// A row reads as a before and after picture. "ALB" with a new material becomes "ANB", so N takes
// the slot of L and the neighbours keep theirs; with a new object that is no material it becomes
// "AB" and the slot closes.
struct BindCase {
    const char* name;
    const char* materialsBefore;  // one letter per material: L legacy, A and B others
    // When false, N is a texture, and the cast in Expected would turn it into null. Rows with
    // false therefore must not use N in materialsAfter.
    bool newIsMaterial;
    Attribute attribute;
    // Needs Attribute::Mesh: SetUp creates the element on the mesh and puts it in layer 0, and the
    // other attributes leave one or both of these missing.
    bool existingElement;
    const char* materialsAfter;  // N stands for the new object
    bool elementReset;
};

// Names the row in failure messages.
void PrintTo(const BindCase& row, std::ostream* os) {
    *os << row.name;
}

class BindMaterialToNodeTest : public ManagerFixture,
                               public ::testing::WithParamInterface<BindCase> {
protected:
    // This override hides the base version, so it has to call it itself, and does so before the
    // manager is used.
    void SetUp() override {
        ManagerFixture::SetUp();
        const BindCase& row = GetParam();
        objects['L'] = KZorSurfaceMaterial::Create(&manager, "Legacy");
        objects['A'] = KZorSurfaceMaterial::Create(&manager, "A");
        objects['B'] = KZorSurfaceMaterial::Create(&manager, "B");
        // The cast gives both branches the common type KZorObject*; a material pointer and a
        // texture pointer alone would not form a valid conditional expression.
        objects['N'] = row.newIsMaterial
                           ? static_cast<KZorObject*>(KZorSurfaceMaterial::Create(&manager, "New"))
                           : KZorTexture::Create(&manager, "New");
        node = KZorNode::Create(&manager, "Node");
        switch (row.attribute) {
            // Both mesh cases share this branch and differ only in the layer. Without CreateLayer
            // the mesh has no layer 0 that could hold a material element.
            case Attribute::Mesh:
            case Attribute::MeshWithoutLayers:
                mesh = KZorMesh::Create(&manager, "Mesh");
                if (row.attribute == Attribute::Mesh) mesh->CreateLayer();
                node->SetNodeAttribute(mesh);
                break;
            case Attribute::Light:
                node->SetNodeAttribute(KZorLight::Create(&manager, "Light"));
                break;
            case Attribute::None: break;
        }
        if (row.existingElement) {
            // The element starts with a mapping mode, a reference mode and an index count that all
            // differ from the values the test expects afterwards. A reset that forgets one of the
            // three is therefore noticed.
            existing = KZorLayerElementMaterial::Create(mesh, "Existing");
            existing->SetMappingMode(KZorLayerElement::eByPolygon);
            existing->SetReferenceMode(KZorLayerElement::eIndex);
            existing->GetIndexArray().SetCount(4);
            mesh->GetLayer(0)->SetMaterials(existing);
        }
        // Materials are added in letter order, because the test compares the resulting list
        // position by position.
        for (const char* letter = row.materialsBefore; *letter; ++letter) {
            node->AddMaterial(dynamic_cast<KZorSurfaceMaterial*>(objects[*letter]));
        }
    }

    // Turns letters into the pointers that SetUp stored, so the comparison checks identity. A
    // letter that SetUp does not know gives a null entry, since operator[] inserts a null pointer
    // for a missing key.
    std::vector<KZorSurfaceMaterial*> Expected(const char* letters) {
        std::vector<KZorSurfaceMaterial*> materials;
        for (const char* letter = letters; *letter; ++letter) {
            materials.push_back(dynamic_cast<KZorSurfaceMaterial*>(objects[*letter]));
        }
        return materials;
    }

    // Keyed by the letters used in the rows. The pointers are plain, and the fixture deletes none
    // of them itself.
    std::map<char, KZorObject*> objects;
    KZorNode* node = nullptr;
    // Stays null for Light and None; the test uses that to stop after the material list.
    KZorMesh* mesh = nullptr;
    KZorLayerElementMaterial* existing = nullptr;
};

// The material list is checked for each row, the layer element only where there is a mesh with a
// layer.
TEST_P(BindMaterialToNodeTest, NodeUsesTheNewObjectInTheLegacyPlace) {
    const BindCase& row = GetParam();
    BindMaterialToNode(objects['N'], node, objects['L']);

    EXPECT_EQ(Materials(*node), Expected(row.materialsAfter));
    if (!mesh) return;
    if (row.attribute == Attribute::MeshWithoutLayers) {
        // A mesh without layers must stay that way: binding may not create a layer just to have a
        // place for the element.
        EXPECT_EQ(mesh->GetLayerElementCount(), 0);
        return;
    }
    const KZorLayerElementMaterial* element = mesh->GetLayer(0)->GetMaterials();
    ASSERT_NE(element, nullptr);
    // An element that is already there must be reused, which the same pointer and the kept name
    // show. A newly created one has an empty name.
    if (row.existingElement) {
        EXPECT_EQ(element, existing);
        EXPECT_STREQ(element->GetName(), "Existing");
    } else {
        EXPECT_STREQ(element->GetName(), "");
    }
    // The whole mesh maps to one entry, and the index array holds a single 0. That holds for "ANB"
    // too, where the new material sits at position 1.
    EXPECT_EQ(element->GetMappingMode(), KZorLayerElement::eAllSame);
    EXPECT_EQ(element->GetReferenceMode(), KZorLayerElement::eIndexToDirect);
    EXPECT_EQ(element->GetIndexArray().Items(), std::vector<int>{0});
}

// The rows fix some less obvious rules. A list without L is left alone if it has entries ("A"
// stays "A"), but an empty list receives the new material. Where the mesh has a layer, the element
// is expected even if the list ends up empty, as in "L" to "". With a light, no attribute or no
// layer, the list does not change at all, even though it contains L.
const BindCase kBindCases[] = {
    {"ThreeMaterialsLegacySecond", "ALB", true, Attribute::Mesh, false, "ANB", true},
    {"OneMaterialTheLegacyOne", "L", true, Attribute::Mesh, false, "N", true},
    {"OneOtherMaterialIsKept", "A", true, Attribute::Mesh, false, "A", true},
    {"NoMaterialGetsTheNewOne", "", true, Attribute::Mesh, false, "N", true},
    {"NoMaterialAndNewIsNoMaterial", "", false, Attribute::Mesh, false, "", true},
    {"LegacyReplacedByNoMaterial", "L", false, Attribute::Mesh, false, "", true},
    {"ThreeMaterialsNewIsNoMaterial", "ALB", false, Attribute::Mesh, false, "AB", true},
    {"ExistingElementIsReset", "AL", true, Attribute::Mesh, true, "AN", true},
    {"AttributeIsALight", "L", true, Attribute::Light, false, "L", false},
    {"NoAttribute", "AL", true, Attribute::None, false, "AL", false},
    {"ContainerWithoutLayerZero", "AL", true, Attribute::MeshWithoutLayers, false, "AL", false},
};

INSTANTIATE_TEST_SUITE_P(ConnectionCopying, BindMaterialToNodeTest, ::testing::ValuesIn(kBindCases),
                         [](const ::testing::TestParamInfo<BindCase>& info) {
                             // GoogleTest uses this as the last part of the test name, so row
                             // names must be unique and made of letters and digits.
                             return std::string(info.param.name);
                         });

// Adds nothing to the base; it gives the TEST_F cases below a suite name of their own.
class ConnectionCopyingTest : public ManagerFixture {};

TEST_F(ConnectionCopyingTest, BindingIgnoresNullsAndObjectsThatAreNoNodes) {
    KZorSurfaceMaterial* legacy = KZorSurfaceMaterial::Create(&manager, "Legacy");
    KZorSurfaceMaterial* fresh = KZorSurfaceMaterial::Create(&manager, "New");
    KZorNode* node = KZorNode::Create(&manager, "Node");
    KZorMesh* mesh = KZorMesh::Create(&manager, "Mesh");
    mesh->CreateLayer();
    node->SetNodeAttribute(mesh);
    node->AddMaterial(legacy);

    // Each call spoils exactly one argument, and the last one passes a mesh where a node is
    // expected. The state is checked once after all four, so a failure does not tell which call
    // caused it.
    BindMaterialToNode(nullptr, node, legacy);
    BindMaterialToNode(fresh, nullptr, legacy);
    BindMaterialToNode(fresh, node, nullptr);
    BindMaterialToNode(fresh, mesh, legacy);
    EXPECT_EQ(Materials(*node), std::vector<KZorSurfaceMaterial*>{legacy});
    // The mesh has a layer, so a binding that went ahead would have left an element here.
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Moving every connection.

TEST_F(ConnectionCopyingTest, EveryKindOfConnectionMovesToTheNewObject) {
    KZorTexture* legacy = KZorTexture::Create(&manager, "Legacy");
    KZorTexture* fresh = KZorTexture::Create(&manager, "New");

    // Destination properties: two material channels that use the texture.
    KZorSurfaceMaterial* material = KZorSurfaceMaterial::Create(&manager, "Material");
    // Two channels use the same texture, so the transfer has to cope with more than one
    // destination property. Handling just the first would leave bump on the legacy texture.
    KZorProperty color = AddProperty(material, "color", DTColor4, KZorColor(1, 1, 1, 1));
    KZorProperty bump = KZorProperty::Create(material, "bump", DTReference);
    color.ConnectSrcObject(legacy);
    bump.ConnectSrcObject(legacy);
    // Source properties: properties that feed the texture.
    KZorObject* driver = KZorObject::Create(&manager, "Driver");
    KZorProperty speed = AddProperty(driver, "speed", DTDouble, 1.0);
    KZorProperty phase = AddProperty(driver, "phase", DTDouble, 0.0);
    legacy->ConnectSrcProperty(speed);
    legacy->ConnectSrcProperty(phase);
    // Source objects and destination objects: children, and the documents it belongs to.
    KZorObject* childA = KZorObject::Create(&manager, "ChildA");
    KZorObject* childB = KZorObject::Create(&manager, "ChildB");
    legacy->ConnectSrcObject(childA);
    legacy->ConnectSrcObject(childB);
    KZorDocument* document = KZorDocument::Create(&manager, "Document");
    KZorLibrary* libraryDocument = KZorLibrary::Create(&manager, "Library");
    // The document is linked before the library, and GetDocument is later expected to return this
    // first one.
    document->ConnectSrcObject(legacy);
    libraryDocument->ConnectSrcObject(legacy);

    CopyConnections(fresh, legacy);

    // Comparing the whole list proves two things at once: the new texture arrived and the legacy
    // one is no longer there.
    EXPECT_EQ(SourceObjects(color), std::vector<KZorObject*>{fresh});
    EXPECT_EQ(SourceObjects(bump), std::vector<KZorObject*>{fresh});
    // Asserts the count first, because the next two lines read by index. Speed before phase shows
    // that the order of the source properties is kept.
    ASSERT_EQ(fresh->GetSrcPropertyCount(), 2);
    EXPECT_EQ(fresh->GetSrcProperty(0), speed);
    EXPECT_EQ(fresh->GetSrcProperty(1), phase);
    EXPECT_EQ(fresh->GetSrcObjectCount(), 2);
    EXPECT_TRUE(fresh->IsConnectedSrcObject(childA));
    EXPECT_TRUE(fresh->IsConnectedSrcObject(childB));
    EXPECT_TRUE(document->IsConnectedSrcObject(fresh));
    EXPECT_TRUE(libraryDocument->IsConnectedSrcObject(fresh));
    EXPECT_EQ(fresh->GetDocument(), document);

    // Connections are moved, not duplicated: after the call the legacy object has none left in any
    // of the four directions.
    EXPECT_EQ(legacy->GetSrcPropertyCount(), 0);
    EXPECT_EQ(legacy->GetDstPropertyCount(), 0);
    EXPECT_EQ(legacy->GetSrcObjectCount(), 0);
    EXPECT_EQ(legacy->GetDstObjectCount(), 0);
}

// CopyConnections treats nodes by the same rule as BindMaterialToNode, so one legacy material can
// end up replaced on one node and kept on another.
TEST_F(ConnectionCopyingTest, NodesAreBoundAndKeepTheirLinkToTheLegacyObjectOtherwise) {
    KZorSurfaceMaterial* legacy = KZorSurfaceMaterial::Create(&manager, "Legacy");
    KZorSurfaceMaterial* fresh = KZorSurfaceMaterial::Create(&manager, "New");
    KZorNode* meshNode = KZorNode::Create(&manager, "MeshNode");
    KZorMesh* mesh = KZorMesh::Create(&manager, "Mesh");
    mesh->CreateLayer();
    meshNode->SetNodeAttribute(mesh);
    meshNode->AddMaterial(legacy);
    KZorNode* bareNode = KZorNode::Create(&manager, "BareNode");
    bareNode->AddMaterial(legacy);

    CopyConnections(fresh, legacy);

    EXPECT_EQ(Materials(*meshNode), std::vector<KZorSurfaceMaterial*>{fresh});
    // Without a layer container the node is not touched; the legacy link goes when the legacy
    // object is destroyed.
    EXPECT_EQ(Materials(*bareNode), std::vector<KZorSurfaceMaterial*>{legacy});
    // Looks at the same link from the legacy side, which must still list the bare node as a
    // destination.
    EXPECT_TRUE(legacy->IsConnectedDstObject(bareNode));
}

struct LightCase {
    const char* name;
    bool newIsLight;
};

// Names the row in failure messages.
void PrintTo(const LightCase& row, std::ostream* os) {
    *os << row.name;
}

class LightAttributeTest : public ManagerFixture,
                           public ::testing::WithParamInterface<LightCase> {};

TEST_P(LightAttributeTest, NewLightBecomesTheNodeAttribute) {
    KZorLight* legacy = KZorLight::Create(&manager, "Legacy");
    // The cast lets both branches yield KZorObject*. The second branch makes a plain object, which
    // cannot serve as a light.
    KZorObject* fresh = GetParam().newIsLight
                            ? static_cast<KZorObject*>(KZorLight::Create(&manager, "New"))
                            : KZorObject::Create(&manager, "New");
    KZorNode* node = KZorNode::Create(&manager, "Node");
    node->SetNodeAttribute(legacy);

    CopyConnections(fresh, legacy);

    // If the new object is no light, the node keeps its legacy light instead of losing its
    // attribute.
    EXPECT_EQ(static_cast<KZorObject*>(node->GetNodeAttribute()),
              GetParam().newIsLight ? fresh : static_cast<KZorObject*>(legacy));
}

INSTANTIATE_TEST_SUITE_P(ConnectionCopying, LightAttributeTest,
                         ::testing::Values(LightCase{"NewLight", true},
                                           LightCase{"NewObjectIsNoLight", false}),
                         [](const ::testing::TestParamInfo<LightCase>& info) {
                             return std::string(info.param.name);
                         });

// The legacy texture is the source in the first call and the target in the second, so a null on
// either side is covered. The remaining count of 1 is the link to the document.
TEST_F(ConnectionCopyingTest, NullObjectsChangeNothing) {
    KZorTexture* legacy = KZorTexture::Create(&manager, "Legacy");
    KZorDocument* document = KZorDocument::Create(&manager, "Document");
    document->ConnectSrcObject(legacy);
    CopyConnections(nullptr, legacy);
    CopyConnections(legacy, nullptr);
    EXPECT_TRUE(document->IsConnectedSrcObject(legacy));
    EXPECT_EQ(legacy->GetDstObjectCount(), 1);
}

}  // namespace
}  // namespace vlrnasset_converters::testing
