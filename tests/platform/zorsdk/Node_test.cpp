#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

class NodeTest : public ::testing::Test {
protected:
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "scene");
    KZorNode* root = scene->GetRootNode();
};

TEST_F(NodeTest, ChildrenAndParents) {
    KZorNode* a = KZorNode::Create(&manager, "a");
    KZorNode* b = KZorNode::Create(&manager, "b");
    KZorNode* c = KZorNode::Create(&manager, "c");
    EXPECT_TRUE(root->AddChild(a));
    EXPECT_TRUE(root->AddChild(b));
    EXPECT_TRUE(a->AddChild(c));
    root->AddMaterial(KZorSurfaceLambert::Create(&manager, "m"));  // not a child
    EXPECT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChildCount(true), 3);
    EXPECT_EQ(root->GetChild(1), b);
    EXPECT_EQ(root->GetChild(2), nullptr);
    EXPECT_EQ(c->GetParent(), a);
    EXPECT_EQ(root->GetParent(), nullptr);

    // Moving a child takes it from its old parent.
    EXPECT_TRUE(b->AddChild(c));
    EXPECT_EQ(c->GetParent(), b);
    EXPECT_EQ(a->GetChildCount(), 0);
    EXPECT_TRUE(b->AddChild(c));
    EXPECT_EQ(b->GetChildCount(), 1);
    EXPECT_FALSE(b->AddChild(b));
    EXPECT_FALSE(b->AddChild(nullptr));
    EXPECT_TRUE(b->RemoveChild(c));
    EXPECT_FALSE(b->RemoveChild(c));
    EXPECT_EQ(c->GetParent(), nullptr);
}

TEST_F(NodeTest, AttributeIsTheFirstNodeAttributeSource) {
    KZorLight* light = KZorLight::Create(&manager, "light");
    KZorNull* null = KZorNull::Create(&manager, "null");
    KZorMesh* mesh = KZorMesh::Create(&manager, "mesh");
    root->AddChild(KZorNode::Create(&manager, "child"));
    EXPECT_EQ(root->GetNodeAttribute(), nullptr);
    EXPECT_EQ(root->SetNodeAttribute(light), nullptr);
    EXPECT_EQ(root->GetNodeAttribute(), light);
    EXPECT_EQ(root->GetLight(), light);
    EXPECT_EQ(root->GetNull(), nullptr);
    EXPECT_EQ(root->GetMesh(), nullptr);
    EXPECT_EQ(light->GetNode(), root);
    EXPECT_EQ(light->GetNodeCount(), 1);

    EXPECT_EQ(root->SetNodeAttribute(null), light);
    EXPECT_EQ(root->GetNull(), null);
    EXPECT_EQ(root->GetLight(), nullptr);
    EXPECT_EQ(light->GetNode(), nullptr);
    EXPECT_EQ(root->SetNodeAttribute(mesh), null);
    EXPECT_EQ(root->GetMesh(), mesh);
    EXPECT_EQ(root->SetNodeAttribute(nullptr), mesh);
    EXPECT_EQ(root->GetNodeAttribute(), nullptr);
    EXPECT_EQ(root->GetChildCount(), 1);  // other sources untouched
}

TEST_F(NodeTest, MaterialsInOrder) {
    KZorSurfaceMaterial* first = KZorSurfaceLambert::Create(&manager, "first");
    KZorSurfaceMaterial* second = KZorSurfacePhong::Create(&manager, "second");
    KZorSurfaceMaterial* third = KZorSurfaceMaterial::Create(&manager, "third");
    root->SetNodeAttribute(KZorMesh::Create(&manager, "mesh"));
    EXPECT_EQ(root->AddMaterial(first), 0);
    EXPECT_EQ(root->AddMaterial(second), 1);
    EXPECT_EQ(root->AddMaterial(third), 2);
    EXPECT_EQ(root->AddMaterial(second), 1);  // already there
    EXPECT_EQ(root->AddMaterial(nullptr), -1);
    EXPECT_EQ(root->GetMaterialCount(), 3);
    EXPECT_EQ(root->GetMaterial(1), second);
    EXPECT_TRUE(root->RemoveMaterial(second));
    EXPECT_EQ(root->GetMaterial(1), third);
    root->RemoveAllMaterials();
    EXPECT_EQ(root->GetMaterialCount(), 0);
    EXPECT_NE(root->GetMesh(), nullptr);
    EXPECT_EQ(first->GetDstObjectCount(KZorNode::ClassId), 0);
}

// The names of the object's sources, and of each material's destinations, in connection order.
std::string ConnectionOrder(const KZorNode& node, const std::vector<KZorSurfaceMaterial*>& all) {
    std::string order;
    for (int i = 0; i < node.GetSrcObjectCount(); ++i)
        order += std::string(node.GetSrcObject(i)->GetName()) + " ";
    for (const KZorSurfaceMaterial* material : all) {
        order += std::string("| ") + material->GetName() + ":";
        for (int i = 0; i < material->GetDstObjectCount(); ++i)
            order += std::string(" ") + material->GetDstObject(i)->GetName();
    }
    return order;
}

// Two like scenes, one node each with its mesh, materials and other sources in between; each
// material is also used by a second node, after the first. One node's materials are re-made
// with RemoveAllMaterials and AddMaterial, the other's with SetMaterials: the same order of
// sources on the node and of nodes on every material.
TEST(NodeMaterialsTest, SetMaterialsReMakesTheSourcesAsRemoveAllAndAddDo) {
    struct Side {
        KZorSdkManager manager;
        KZorNode* node = nullptr;
        std::vector<KZorSurfaceMaterial*> materials;  // a, b, c, d (d not on the node)
    };
    auto build = [](Side& side) {
        side.node = KZorNode::Create(&side.manager, "node");
        KZorNode* other = KZorNode::Create(&side.manager, "other");
        side.node->SetNodeAttribute(KZorMesh::Create(&side.manager, "mesh"));
        for (const char* name : {"a", "b", "c", "d"})
            side.materials.push_back(KZorSurfaceLambert::Create(&side.manager, name));
        side.node->AddMaterial(side.materials[0]);
        side.node->ConnectSrcObject(KZorNull::Create(&side.manager, "between"));
        side.node->AddMaterial(side.materials[1]);
        side.node->AddMaterial(side.materials[2]);
        for (KZorSurfaceMaterial* material : side.materials) other->AddMaterial(material);
    };
    Side byAdding;
    Side bySetting;
    build(byAdding);
    build(bySetting);
    ASSERT_EQ(ConnectionOrder(*byAdding.node, byAdding.materials),
              ConnectionOrder(*bySetting.node, bySetting.materials));

    // b replaced by d, with a null entry and a repeated one, which are left out.
    auto wanted = [](const Side& side) {
        const std::vector<KZorSurfaceMaterial*>& m = side.materials;
        return std::vector<KZorSurfaceMaterial*>{m[0], m[3], nullptr, m[2], m[0]};
    };
    byAdding.node->RemoveAllMaterials();
    for (KZorSurfaceMaterial* material : wanted(byAdding))
        if (material) byAdding.node->AddMaterial(material);
    bySetting.node->SetMaterials(wanted(bySetting));

    EXPECT_EQ(ConnectionOrder(*bySetting.node, bySetting.materials),
              ConnectionOrder(*byAdding.node, byAdding.materials));
    ASSERT_EQ(bySetting.node->GetMaterialCount(), 3);
    EXPECT_EQ(bySetting.node->GetMaterial(1), bySetting.materials[3]);
    EXPECT_EQ(bySetting.materials[1]->GetDstObjectCount(KZorNode::ClassId), 1);  // "other" only
    EXPECT_NE(bySetting.node->GetMesh(), nullptr);

    bySetting.node->SetMaterials({});
    EXPECT_EQ(bySetting.node->GetMaterialCount(), 0);
}

// Two like scenes of two nodes sharing many materials (enough for the SDK's long-list views
// and maps) with a mesh and other sources. A script of replacements, with changes between them
// that reorder what a re-linking would touch, runs on both: one side replaces with
// SetMaterials of the node's materials, one entry changed, the other with ReplaceMaterial. After
// every step both have the same sources on each node and the same nodes on every material.
TEST(NodeMaterialsTest, ReplaceMaterialEndsAsSetMaterialsDoes) {
    constexpr int kMaterials = 40;
    struct Side {
        KZorSdkManager manager;
        std::vector<KZorNode*> nodes;
        std::vector<KZorSurfaceMaterial*> materials;  // 0 to 39 on the nodes, 40 to 47 spare
    };
    auto build = [](Side& side) {
        for (const char* name : {"node", "other"}) {
            KZorNode* node = KZorNode::Create(&side.manager, name);
            node->SetNodeAttribute(
                KZorMesh::Create(&side.manager, (std::string(name) + " mesh").c_str()));
            side.nodes.push_back(node);
        }
        for (int i = 0; i < kMaterials + 8; ++i)
            side.materials.push_back(
                KZorSurfaceLambert::Create(&side.manager, ("m" + std::to_string(i)).c_str()));
        for (int i = 0; i < kMaterials; ++i) side.nodes[0]->AddMaterial(side.materials[i]);
        for (int i = 0; i < kMaterials; i += 3) side.nodes[1]->AddMaterial(side.materials[i]);
    };
    auto replaceBySetting = [](KZorNode* node, KZorSurfaceMaterial* from, KZorSurfaceMaterial* to) {
        std::vector<KZorSurfaceMaterial*> materials;
        for (int i = 0; i < node->GetMaterialCount(); ++i) {
            KZorSurfaceMaterial* current = node->GetMaterial(i);
            materials.push_back(current == from ? to : current);
        }
        node->SetMaterials(materials);
    };
    enum Kind { kReplace, kNewDestination, kNewSource };
    struct Step {
        Kind kind;
        int node;
        int from;  // a material's index (kReplace, kNewDestination)
        int to;    // the replacement's index, -1 for null (kReplace)
    };
    const Step script[] = {
        {kReplace, 0, 5, 40},  // the first re-links every material
        {kReplace, 0, 6, 41},  // then one edge moves
        {kReplace, 0, 0, 42},  // a material the other node shares
        {kReplace, 1, 3, 43},  // the other node, then the first again
        {kReplace, 0, 7, 44},
        {kNewDestination, 0, 9, 0},  // m9 gains a destination after this node
        {kReplace, 0, 10, 45},
        {kReplace, 0, 11, 46},
        {kNewSource, 0, 0, 0},  // a source after the materials
        {kReplace, 0, 12, 47},
        {kReplace, 0, 13, 14},  // by a material already on the node
        {kReplace, 0, 15, -1},  // by none
        {kReplace, 0, 16, 40},  // by one the node has, replaced once already
        {kReplace, 0, 17, 30},
    };
    Side bySetting;
    Side byReplacing;
    build(bySetting);
    build(byReplacing);
    int step = 0;
    for (const Step& s : script) {
        for (Side* side : {&bySetting, &byReplacing}) {
            KZorNode* node = side->nodes[static_cast<std::size_t>(s.node)];
            KZorSurfaceMaterial* from = side->materials[static_cast<std::size_t>(s.from)];
            if (s.kind == kNewDestination) {
                from->ConnectDstObject(KZorNull::Create(&side->manager, "destination"));
            } else if (s.kind == kNewSource) {
                node->ConnectSrcObject(KZorNull::Create(&side->manager, "source"));
            } else {
                KZorSurfaceMaterial* to =
                    s.to < 0 ? nullptr : side->materials[static_cast<std::size_t>(s.to)];
                if (side == &bySetting)
                    replaceBySetting(node, from, to);
                else
                    node->ReplaceMaterial(from, to);
            }
        }
        for (std::size_t n = 0; n < 2; ++n)
            EXPECT_EQ(ConnectionOrder(*byReplacing.nodes[n], byReplacing.materials),
                      ConnectionOrder(*bySetting.nodes[n], bySetting.materials))
                << "step " << step << ", node " << n;
        ++step;
    }
    EXPECT_EQ(byReplacing.nodes[0]->GetMaterialCount(), kMaterials - 4);  // two repeats, one null
    EXPECT_EQ(byReplacing.materials[5]->GetDstObjectCount(KZorNode::ClassId), 0);
}

TEST_F(NodeTest, LayerContainersStartEmptyAndOwnTheirElements) {
    KZorMesh* mesh = KZorMesh::Create(&manager, "mesh");
    EXPECT_EQ(mesh->GetLayerCount(), 0);
    EXPECT_EQ(mesh->GetLayer(0), nullptr);
    EXPECT_EQ(mesh->CreateLayer(), 0);
    EXPECT_EQ(mesh->CreateLayer(), 1);
    KZorLayer* layer = mesh->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetMaterials(), nullptr);
    EXPECT_EQ(mesh->GetLayer(2), nullptr);
    EXPECT_EQ(mesh->GetLayer(-1), nullptr);

    KZorLayerElementMaterial* element = KZorLayerElementMaterial::Create(mesh, "materials");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(mesh->GetLayerElementCount(), 1);
    EXPECT_EQ(mesh->GetLayerElement(0), element);
    EXPECT_EQ(KZorLayerElementMaterial::Create(nullptr, "orphan"), nullptr);
    layer->SetMaterials(element);
    element->SetMappingMode(KZorLayerElement::eAllSame);
    element->SetReferenceMode(KZorLayerElement::eIndexToDirect);
    element->GetIndexArray().SetCount(3);
    const int two = 2;
    EXPECT_TRUE(element->GetIndexArray().SetAt(1, &two, eZorInt));
    EXPECT_EQ(element->GetIndexArray().Items(), (std::vector<int>{0, 2, 0}));

    element->Clear();
    EXPECT_EQ(element->GetIndexArray().GetCount(), 0);
    EXPECT_STREQ(element->GetName(), "materials");
    EXPECT_EQ(element->GetMappingMode(), KZorLayerElement::eAllSame);
    EXPECT_EQ(element->GetReferenceMode(), KZorLayerElement::eIndexToDirect);
}

struct IndexRow {
    const char* name;
    EZorType code;
    double value;  // given in the code's own type
    int index;
    bool ok;
    int stored;
};

void PrintTo(const IndexRow& row, std::ostream* os) {
    *os << row.name;
}

const IndexRow kIndexRows[] = {
    {"Int", eZorInt, 7, 0, true, 7},
    {"BoolTrue", eZorBool, 1, 0, true, 1},
    {"Float", eZorFloat, 2.75, 1, true, 2},
    {"Double", eZorDouble, 3.5, 1, true, 3},
    {"PastTheEnd", eZorInt, 7, 2, false, 0},
    {"Negative", eZorInt, 7, -1, false, 0},
    {"StringIsRefused", eZorString, 0, 0, false, 0},
};

class IndexArrayTest : public ::testing::TestWithParam<IndexRow> {};

TEST_P(IndexArrayTest, SetAtConvertsNumbers) {
    const IndexRow& row = GetParam();
    KZorLayerElementArray array;
    array.SetCount(2);
    const bool b = row.value != 0;
    const int i = static_cast<int>(row.value);
    const float f = static_cast<float>(row.value);
    const double d = row.value;
    const KString s("7");
    const void* value = row.code == eZorBool     ? static_cast<const void*>(&b)
                        : row.code == eZorInt    ? static_cast<const void*>(&i)
                        : row.code == eZorFloat  ? static_cast<const void*>(&f)
                        : row.code == eZorDouble ? static_cast<const void*>(&d)
                                                 : static_cast<const void*>(&s);
    EXPECT_EQ(array.SetAt(row.index, value, row.code), row.ok);
    if (row.ok) {
        EXPECT_EQ(array.GetAt(row.index), row.stored);
    }
    EXPECT_EQ(array.GetCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Layers, IndexArrayTest, ::testing::ValuesIn(kIndexRows),
                         [](const ::testing::TestParamInfo<IndexRow>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(NodeTest, ACloneOfAMeshHasItsOwnLayers) {
    KZorMesh* mesh = KZorMesh::Create(&manager, "mesh");
    mesh->CreateLayer();
    mesh->CreateLayer();
    KZorLayerElementMaterial* element = KZorLayerElementMaterial::Create(mesh, "e");
    element->GetIndexArray().SetCount(2);
    mesh->GetLayer(1)->SetMaterials(element);

    auto* clone = static_cast<KZorMesh*>(mesh->Clone());
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetLayerCount(), 2);
    ASSERT_EQ(clone->GetLayerElementCount(), 1);
    EXPECT_EQ(clone->GetLayer(0)->GetMaterials(), nullptr);
    KZorLayerElementMaterial* copied = clone->GetLayer(1)->GetMaterials();
    EXPECT_EQ(copied, clone->GetLayerElement(0));
    EXPECT_NE(copied, element);
    EXPECT_STREQ(copied->GetName(), "e");
    EXPECT_EQ(copied->GetIndexArray().GetCount(), 2);
    mesh->Destroy();
    EXPECT_EQ(clone->GetLayer(1)->GetMaterials()->GetIndexArray().GetCount(), 2);
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
