#include <gtest/gtest.h>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra {
namespace {

// A victim tied to its surroundings in every way an object can be, so that a destroy must undo
// each of them.
class DestroyTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = KZorScene::Create(&manager, "scene");
        library = KZorLibrary::Create(&manager, "library");
        libraryMaterial = KZorSurfaceMaterial::Create(library, "libraryMaterial");
        victim = KZorSurfacePhong::Create(scene, "victim");
        holder = KZorObject::Create(&manager, "holder");
        source = KZorTexture::Create(&manager, "source");
        referrer = KZorObject::Create(&manager, "referrer");
        slot = KZorProperty::Create(holder, "slot", DTReference);
        holderValue = KZorProperty::Create(holder, "value", DTDouble);

        victim->ConnectSrcObject(source);                          // an object source
        victim->ConnectDstObject(holder);                          // an object destination
        slot.ConnectSrcObject(victim);                             // a destination property
        victim->FindProperty("Diffuse").ConnectSrcObject(source);  // a source object of a property
        victim->FindProperty("Shininess").ConnectDstProperty(holderValue);  // property to property
        victim->ConnectSrcProperty(holderValue);                            // a source property
        scene->GetRootNode()->AddMaterial(victim);                          // a node's material
        referrer->SetReferenceTo(victim);                                   // referred to
        victim->SetReferenceTo(libraryMaterial);                            // referring
        objectsBefore = manager.GetObjectCount();
        membersBefore = scene->GetSrcObjectCount();
    }

    KZorSdkManager manager;
    KZorScene* scene = nullptr;
    KZorLibrary* library = nullptr;
    KZorSurfaceMaterial* libraryMaterial = nullptr;
    KZorSurfacePhong* victim = nullptr;
    KZorObject* holder = nullptr;
    KZorTexture* source = nullptr;
    KZorObject* referrer = nullptr;
    KZorProperty slot, holderValue;
    int objectsBefore = 0;
    int membersBefore = 0;
};

TEST_F(DestroyTest, EveryTieToTheObjectIsGone) {
    ASSERT_EQ(referrer->GetReferenceTo(), victim);
    ASSERT_EQ(libraryMaterial->GetReferencedByCount(), 1);
    std::vector<KZorDocument*> documents;
    ASSERT_EQ(scene->GetReferencedDocuments(documents), 1);

    victim->Destroy(false, false);

    EXPECT_EQ(manager.GetObjectCount(), objectsBefore - 1);
    for (int i = 0; i < manager.GetObjectCount(); ++i) EXPECT_NE(manager.GetObject(i), victim);
    EXPECT_EQ(scene->GetSrcObjectCount(), membersBefore - 1);
    EXPECT_EQ(scene->GetRootNode()->GetMaterialCount(), 0);
    EXPECT_EQ(scene->GetRootNode()->GetSrcObjectCount(), 0);
    EXPECT_EQ(source->GetDstObjectCount(), 0);
    EXPECT_EQ(source->GetDstPropertyCount(), 0);
    EXPECT_EQ(holder->GetSrcObjectCount(), 0);
    EXPECT_EQ(slot.GetSrcObjectCount(), 0);
    EXPECT_EQ(holderValue.GetSrcPropertyCount(), 0);
    EXPECT_EQ(holderValue.GetDstObjectCount(), 0);
    EXPECT_EQ(referrer->GetReferenceTo(), nullptr);
    EXPECT_EQ(libraryMaterial->GetReferencedByCount(), 0);
    EXPECT_EQ(scene->GetReferencedDocuments(documents), 0);
    EXPECT_TRUE(documents.empty());
}

TEST_F(DestroyTest, DestroyingTheOtherEndsLeavesTheVictimClean) {
    holder->Destroy();
    source->Destroy();
    referrer->Destroy();
    libraryMaterial->Destroy();
    EXPECT_EQ(victim->GetSrcObjectCount(), 0);
    EXPECT_EQ(victim->GetDstObjectCount(KZorDocument::ClassId), 1);  // still a member of the scene
    EXPECT_EQ(victim->GetDstObjectCount(), 2);                       // the scene and the root node
    EXPECT_EQ(victim->GetDstPropertyCount(), 0);
    EXPECT_EQ(victim->GetSrcPropertyCount(), 0);
    EXPECT_EQ(victim->FindProperty("Diffuse").GetSrcObjectCount(), 0);
    EXPECT_EQ(victim->FindProperty("Shininess").GetDstPropertyCount(), 0);
    EXPECT_EQ(victim->GetReferenceTo(), nullptr);
    EXPECT_EQ(victim->GetReferencedByCount(), 0);
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore - 4);
}

TEST_F(DestroyTest, ARootNodeThatIsDestroyedIsNoLongerTheRoot) {
    KZorNode* root = scene->GetRootNode();
    ASSERT_NE(root, nullptr);
    root->Destroy();
    EXPECT_EQ(scene->GetRootNode(), nullptr);
    EXPECT_EQ(victim->GetDstObjectCount(), 2);  // the scene and the holder
}

TEST_F(DestroyTest, ARootNodeIsClearedEvenWhenNoLongerAMember) {
    KZorNode* root = scene->GetRootNode();
    scene->DisconnectSrcObject(root);
    EXPECT_EQ(scene->GetRootNode(), root);
    root->Destroy();
    EXPECT_EQ(scene->GetRootNode(), nullptr);

    // The other way round: a node outliving the scene it was root of.
    KZorScene* other = KZorScene::Create(&manager, "other");
    KZorNode* node = other->GetRootNode();
    scene->SetRootNode(node);  // root of two scenes
    other->Destroy();
    EXPECT_EQ(scene->GetRootNode(), node);
    node->Destroy();
    EXPECT_EQ(scene->GetRootNode(), nullptr);
}

TEST_F(DestroyTest, ADestroyedDocumentLeavesItsMembersWithoutADocument) {
    const int documents = manager.GetDocumentCount();
    KZorNode* root = scene->GetRootNode();
    scene->Destroy();
    EXPECT_EQ(manager.GetDocumentCount(), documents - 1);
    EXPECT_EQ(manager.GetDocument(0), library);
    EXPECT_EQ(victim->GetDocument(), nullptr);
    EXPECT_EQ(root->GetDocument(), nullptr);
    EXPECT_EQ(root->GetMaterial(0), victim);
}

class Counted : public KZorObject {
public:
    static kZorClassId ClassId;
    static int sAlive;
    kZorClassId GetClassId() const override { return ClassId; }
    static KZorObject* SdkManagerCreate(KZorSdkManager* manager, const char* name,
                                        const KZorObject* source, const char*, const char*) {
        auto* object = new Counted(*manager, name);
        object->Construct(source);
        return object;
    }
    Counted(const Counted& other) : KZorObject(other) { ++sAlive; }
    ~Counted() override { --sAlive; }

protected:
    Counted(KZorSdkManager& manager, const char* name) : KZorObject(manager, name) { ++sAlive; }
};
kZorClassId Counted::ClassId;
int Counted::sAlive = 0;

TEST(ManagerLifetimeTest, TheManagerFreesWhatItStillOwns) {
    {
        KZorSdkManager manager;
        Counted::ClassId = manager.Internal_RegisterZorClass("Counted", KZorObject::ClassId,
                                                             &Counted::SdkManagerCreate);
        KZorObject* hub = KZorObject::Create(&manager, "hub");
        for (int i = 0; i < 5; ++i)
            hub->ConnectSrcObject(manager.CreateClass(Counted::ClassId, "c"));
        EXPECT_EQ(Counted::sAlive, 5);
        manager.GetObject(1)->Destroy();
        EXPECT_EQ(Counted::sAlive, 4);
    }
    EXPECT_EQ(Counted::sAlive, 0);
    Counted::ClassId = kZorClassId();
}

TEST(ManagerLifetimeTest, ADetachedCopyCleansUpItsOwnConnections) {
    KZorSdkManager manager;
    Counted::ClassId = manager.Internal_RegisterZorClass("Counted", KZorObject::ClassId,
                                                         &Counted::SdkManagerCreate);
    auto* original = static_cast<Counted*>(manager.CreateClass(Counted::ClassId, "original"));
    KZorProperty::Create(original, "value", DTInteger).Set(3);
    KZorObject* hub = KZorObject::Create(&manager, "hub");
    hub->ConnectSrcObject(original);
    const int objects = manager.GetObjectCount();
    {
        Counted copy(*original);
        EXPECT_EQ(manager.GetObjectCount(), objects);  // unknown to the manager
        EXPECT_STREQ(copy.GetName(), "original");
        EXPECT_EQ(copy.FindProperty("value").Get<int>(), 3);
        EXPECT_EQ(copy.GetDstObjectCount(), 0);  // connections are not copied
        hub->ConnectSrcObject(&copy);
        copy.SetReferenceTo(original);
        EXPECT_EQ(hub->GetSrcObjectCount(), 2);
    }
    EXPECT_EQ(hub->GetSrcObjectCount(), 1);
    EXPECT_EQ(hub->GetSrcObject(0), original);
    EXPECT_EQ(original->GetReferencedByCount(), 0);
    EXPECT_EQ(Counted::sAlive, 1);
    Counted::ClassId = kZorClassId();
}

}  // namespace
}  // namespace zorsdk_cm_infra
