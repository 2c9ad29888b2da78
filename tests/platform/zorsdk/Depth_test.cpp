// Hierarchies far deeper than any native stack: a node chain and a property compound of a
// million levels are built, walked, copied and destroyed without recursion, in the normal build
// and under the sanitizers with their default stack.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

constexpr int kDepth = 1000000;

// Each node the only child of the one before.
KZorNode* BuildNodeChain(KZorSdkManager& manager, KZorNode* top, int depth) {
    KZorNode* parent = top;
    for (int i = 0; i < depth; ++i) {
        KZorNode* node = KZorNode::Create(&manager, "n");
        parent->AddChild(node);
        parent = node;
    }
    return parent;
}

// Each compound the only child of the one before; the deepest holds a value.
KZorProperty BuildCompoundChain(KZorObject* object, int depth) {
    KZorProperty parent = KZorProperty::Create(object, "c", DTCompound);
    for (int i = 1; i < depth; ++i) parent = KZorProperty::Create(parent, "c", DTCompound);
    KZorProperty leaf = KZorProperty::Create(parent, "leaf", DTInteger);
    leaf.Set(7);
    return leaf;
}

// Walks down the only children to the deepest property; gives the number of levels.
int CompoundDepth(const KZorObject* object, KZorProperty* deepest) {
    int depth = 0;
    for (KZorProperty at = object->FindProperty("c"); at.IsValid(); at = at.GetChild(0)) {
        ++depth;
        *deepest = at;
    }
    return depth;
}

TEST(DepthTest, NodeChainIsCountedAndDestroyedTopDownAndByTheManager) {
    auto manager = std::make_unique<KZorSdkManager>();
    KZorNode* top = KZorNode::Create(manager.get(), "top");
    KZorNode* bottom = BuildNodeChain(*manager, top, kDepth);
    EXPECT_EQ(top->GetChildCount(true), kDepth);
    EXPECT_EQ(bottom->GetChildCount(true), 0);

    // Destroying a node takes only that node: its child becomes a top node.
    KZorNode* second = top->GetChild(0);
    top->Destroy();
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_EQ(second->GetChildCount(true), kDepth - 1);
    EXPECT_EQ(manager->GetObjectCount(), kDepth);

    // The rest goes with the manager.
    manager.reset();
}

TEST(DepthTest, NodeChainDestroyedBottomUp) {
    KZorSdkManager manager;
    KZorNode* top = KZorNode::Create(&manager, "top");
    KZorNode* node = BuildNodeChain(manager, top, kDepth);
    while (node != top) {
        KZorNode* parent = node->GetParent();
        node->Destroy();
        node = parent;
    }
    EXPECT_EQ(top->GetChildCount(true), 0);
    EXPECT_EQ(manager.GetObjectCount(), 1);
}

TEST(DepthTest, DeepCompoundIsFoundClonedAndCopied) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "deep");
    const KZorProperty leaf = BuildCompoundChain(object, kDepth);
    EXPECT_EQ(object->GetPropertyCount(), kDepth + 1);

    // The deepest path is spelt out and looked up like any other.
    const std::string path = leaf.GetHierarchicalName().Buffer();
    EXPECT_EQ(path.size(), static_cast<std::size_t>(2 * kDepth + 4));
    EXPECT_EQ(object->FindPropertyHierarchical(path.c_str()), leaf);

    KZorObject* clone = object->Clone();
    ASSERT_NE(clone, nullptr);
    KZorProperty deepest;
    EXPECT_EQ(CompoundDepth(clone, &deepest), kDepth + 1);
    EXPECT_EQ(deepest.GetName(), KString("leaf"));
    EXPECT_EQ(deepest.Get<int>(), 7);
    clone->Destroy();

    // A property made from a template copies the whole compound under another object.
    KZorObject* other = KZorObject::Create(&manager, "other");
    const KZorProperty copy = KZorProperty::Create(other, object->FindProperty("c"));
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(other->GetPropertyCount(), kDepth + 1);
    EXPECT_EQ(other->FindPropertyHierarchical(path.c_str()).Get<int>(), 7);
}

// A nested compound made into a top-level property of its own object: the copy walks the
// source's levels while adding to the same tree, and takes each level once.
TEST(DepthTest, CompoundCopiedWithinItsObjectTakesEachLevelOnce) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "self");
    KZorProperty top = KZorProperty::Create(object, "top", DTCompound);
    KZorProperty middle = KZorProperty::Create(top, "middle", DTCompound);
    KZorProperty::Create(middle, "leaf", DTDouble).Set(2.5);
    KZorProperty inner = KZorProperty::Create(middle, "inner", DTCompound);
    KZorProperty::Create(inner, "deepest", DTInteger).Set(3);

    const KZorProperty made = KZorProperty::Create(object, middle);
    ASSERT_TRUE(made.IsValid());
    EXPECT_EQ(made.GetHierarchicalName(), KString("middle"));
    EXPECT_EQ(object->GetPropertyCount(), 5 + 4);
    EXPECT_EQ(object->FindPropertyHierarchical("middle|leaf").Get<double>(), 2.5);
    EXPECT_EQ(object->FindPropertyHierarchical("middle|inner|deepest").Get<int>(), 3);
    EXPECT_EQ(object->FindPropertyHierarchical("top|middle|inner|deepest").Get<int>(), 3);
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
