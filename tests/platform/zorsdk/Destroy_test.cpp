/*
 * Ties SDK objects together through connections, references, materials, root nodes and document
 * membership, then destroys one end and checks that the surviving end keeps no trace of it. The
 * fixture tests build the same web around one object and take away different parts of it. The
 * lifetime tests mostly let a whole manager end instead, with two classes registered at run time:
 * one counts its live instances, the other records what it can still reach while being destroyed.
 * Their static class ids come from registration with a manager, so a test registers the class
 * before creating objects of it and resets the id at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

// A victim tied to its surroundings in every way an object can be, so that a destroy must undo
// each of them.
class DestroyTest : public ::testing::Test {
protected:
    // Objects and the holder's two properties are made first, then the ties between them. The
    // counts are taken last, so that a test can state its result as a plain difference from them.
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
        // The victim is a member of the scene and this material a member of the library, so this
        // one reference also makes the library a document the scene refers to.
        victim->SetReferenceTo(libraryMaterial);                            // referring
        objectsBefore = manager.GetObjectCount();
        membersBefore = scene->GetSrcObjectCount();
    }

    // Declared first, so it is constructed before the property handles below and destroyed after
    // them. The raw pointers own nothing: whatever a test leaves alive goes with the manager.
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
    // These asserts prove that the references were in place, so that the zeros further down cannot
    // pass just because no tie was ever made.
    ASSERT_EQ(referrer->GetReferenceTo(), victim);
    ASSERT_EQ(libraryMaterial->GetReferencedByCount(), 1);
    std::vector<KZorDocument*> documents;
    ASSERT_EQ(scene->GetReferencedDocuments(documents), 1);

    victim->Destroy(false, false);

    EXPECT_EQ(manager.GetObjectCount(), objectsBefore - 1);
    // The count alone would not tell which object left the list, so the list is searched for the
    // old address. The pointer is compared but not dereferenced.
    for (int i = 0; i < manager.GetObjectCount(); ++i) EXPECT_NE(manager.GetObject(i), victim);
    EXPECT_EQ(scene->GetSrcObjectCount(), membersBefore - 1);
    EXPECT_EQ(scene->GetRootNode()->GetMaterialCount(), 0);
    // A node's material is also one of its source objects, so both the material list and the
    // general list have to be empty.
    EXPECT_EQ(scene->GetRootNode()->GetSrcObjectCount(), 0);
    // The texture was tied twice, to the victim itself and to its Diffuse property. The two ties
    // are counted separately, by object and by property.
    EXPECT_EQ(source->GetDstObjectCount(), 0);
    EXPECT_EQ(source->GetDstPropertyCount(), 0);
    EXPECT_EQ(holder->GetSrcObjectCount(), 0);
    EXPECT_EQ(slot.GetSrcObjectCount(), 0);
    EXPECT_EQ(holderValue.GetSrcPropertyCount(), 0);
    EXPECT_EQ(holderValue.GetDstObjectCount(), 0);
    EXPECT_EQ(referrer->GetReferenceTo(), nullptr);
    EXPECT_EQ(libraryMaterial->GetReferencedByCount(), 0);
    // The vector still holds the library from the first call, so finding it empty shows that the
    // call clears its output even when there is nothing to report.
    EXPECT_EQ(scene->GetReferencedDocuments(documents), 0);
    EXPECT_TRUE(documents.empty());
}

// The reverse of the test above: four other ends go while the victim lives. It began with three
// destination objects, the scene, the holder and the root node, so two are left without the
// holder. The holder's two properties go with it, which brings the victim's property counts to
// zero.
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

// The scene's pointer to its root has to be cleared along with the connections, or GetRootNode
// would return a dangling pointer.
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
    // The scene remembers its root apart from its member list, so clearing it on destruction
    // cannot rely on a connection between the two.
    EXPECT_EQ(scene->GetRootNode(), root);
    root->Destroy();
    EXPECT_EQ(scene->GetRootNode(), nullptr);

    // The other way round: a node outliving the scene it was root of.
    KZorScene* other = KZorScene::Create(&manager, "other");
    KZorNode* node = other->GetRootNode();
    scene->SetRootNode(node);  // root of two scenes
    // With one node as root of two scenes, the end of one scene must leave the other's root alone,
    // and the node's own end must still reach the scene that remains.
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
    // The scene was made before the library and was document 0; with it gone, the library moves up
    // from index 1 to 0.
    EXPECT_EQ(manager.GetDocument(0), library);
    EXPECT_EQ(victim->GetDocument(), nullptr);
    EXPECT_EQ(root->GetDocument(), nullptr);
    // The tie between these two members does not run through the document, so it survives the
    // scene.
    EXPECT_EQ(root->GetMaterial(0), victim);
}

// Counts its live instances. Both constructors add one, since the destructor takes one off however
// the object was made; a copy that was not counted would leave the total one too low.
class Counted : public KZorObject {
public:
    static kZorClassId ClassId;
    static int sAlive;
    kZorClassId GetClassId() const override { return ClassId; }
    // The factory given at registration, through which CreateClass gets past the protected
    // constructor. Construct is a separate step, run once the object is fully built.
    static KZorObject* SdkManagerCreate(KZorSdkManager* manager, const char* name,
                                        const KZorObject* source, const char*, const char*) {
        auto* object = new Counted(*manager, name);
        object->Construct(source);
        return object;
    }
    // Public, unlike the other constructor, so that a test can put a copy on the stack.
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
        // The hub is object 0, so object 1 is the first of the five counted ones. The manager then
        // has four left to free, and must not free the fifth again.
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
        // Kept in an inner block so that its destructor runs while the hub, the original and the
        // manager still exist and can be checked afterwards.
        Counted copy(*original);
        EXPECT_EQ(manager.GetObjectCount(), objects);  // unknown to the manager
        EXPECT_STREQ(copy.GetName(), "original");
        EXPECT_EQ(copy.FindProperty("value").Get<int>(), 3);
        EXPECT_EQ(copy.GetDstObjectCount(), 0);  // connections are not copied
        // The hub now points at a stack object. If the copy's destructor left this edge behind,
        // the hub would keep a dangling source.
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

// A class whose objects, when destroyed, record what they still reach and destroy the plain
// objects they hold (as a library's definitions destroy their implementations), and may make
// one more object meanwhile.
class Holder : public KZorObject {
public:
    static kZorClassId ClassId;
    // One entry for each destroyed holder, in order of destruction: its name and the number of
    // implementations still connected to it.
    static std::vector<std::string> sSeen;
    static bool sMakeOneMore;
    kZorClassId GetClassId() const override { return ClassId; }
    static KZorObject* SdkManagerCreate(KZorSdkManager* manager, const char* name,
                                        const KZorObject* source, const char*, const char*) {
        auto* object = new Holder(*manager, name);
        object->Construct(source);
        return object;
    }

protected:
    Holder(KZorSdkManager& manager, const char* name) : KZorObject(manager, name) {}
    // The held objects are gathered before the base Destruct, while the connections are still
    // there, and destroyed after it. By then just the local vector is used and no member, so the
    // loop does not depend on this object still being alive.
    void Destruct(bool recursive, bool dependents) override {
        std::vector<KZorObject*> held;
        for (int i = 0; i < GetSrcObjectCount(KZorImplementation::ClassId); ++i)
            held.push_back(GetSrcObject(KZorImplementation::ClassId, i));
        sSeen.push_back(std::string(GetName()) + ":" + std::to_string(held.size()));
        // The flag is cleared at once, so a single holder makes the extra objects. They join a
        // manager that is already ending, which has to free them too.
        if (sMakeOneMore) {
            sMakeOneMore = false;
            KZorNode::Create(GetZorSdkManager(), "made while ending")
                ->ConnectSrcObject(KZorTexture::Create(GetZorSdkManager(), "its texture"));
        }
        KZorObject::Destruct(recursive, dependents);
        for (KZorObject* object : held) object->Destroy();
    }
};
kZorClassId Holder::ClassId;
std::vector<std::string> Holder::sSeen;
bool Holder::sMakeOneMore = false;

// A scene of the SDK's own classes with every kind of tie: connections between objects and
// between properties, lists long enough for filtered views and maps, references, a scene's
// root node and documents; the sanitizer build checks that the manager's end frees it all once.
void MakeTiedScene(KZorSdkManager& manager) {
    KZorScene* scene = KZorScene::Create(&manager, "scene");
    KZorNode* root = KZorNode::Create(scene, "root");
    scene->SetRootNode(root);
    KZorLibrary* library = KZorLibrary::Create(&manager, "library");
    KZorSurfaceMaterial* shared = KZorSurfaceMaterial::Create(library, "shared");
    for (int i = 0; i < 60; ++i) {
        KZorNode* node = KZorNode::Create(scene, ("node" + std::to_string(i)).c_str());
        root->ConnectSrcObject(node);
        KZorSurfaceMaterial* material = KZorSurfacePhong::Create(scene, "material");
        node->AddMaterial(material);
        material->SetReferenceTo(shared);
        KZorTexture* texture = KZorTexture::Create(scene, "texture");
        material->FindProperty("Diffuse").ConnectSrcObject(texture);
        // Each amount feeds two Diffuse properties, one in the scene and one in the library.
        // Property edges thus cross documents, and the shared material's Diffuse gathers 60
        // sources.
        KZorProperty amount = KZorProperty::Create(texture, "Amount", DTDouble);
        material->FindProperty("Diffuse").ConnectSrcProperty(amount);
        shared->FindProperty("Diffuse").ConnectSrcProperty(amount);
    }
    EXPECT_EQ(root->GetSrcObjectCount(KZorNode::ClassId), 60);  // a filtered view of a long list
    EXPECT_EQ(shared->GetReferencedByCount(), 60);
}

TEST(ManagerLifetimeTest, TheManagersEndFreesEveryTieOfItsObjects) {
    auto* manager = KZorSdkManager::Create();
    MakeTiedScene(*manager);
    manager->Destroy();
}

TEST(ManagerLifetimeTest, OtherClassesGoFirstNewestFirstWithEverythingTheyReachStillThere) {
    Holder::sSeen.clear();
    {
        KZorSdkManager manager;
        Holder::ClassId = manager.Internal_RegisterZorClass("Holder", KZorObject::ClassId,
                                                            &Holder::SdkManagerCreate);
        MakeTiedScene(manager);
        for (const char* name : {"first", "second"}) {
            KZorObject* holder = manager.CreateClass(Holder::ClassId, name);
            for (int i = 0; i < 3; ++i)
                holder->ConnectSrcObject(KZorImplementation::Create(&manager, "i"));
        }
        // Made after the holders: before, the manager destroyed them before the holders.
        KZorImplementation* late = KZorImplementation::Create(&manager, "late");
        // The list now ends with "second", its three implementations and "late". Counting back,
        // "late" is at count - 1, the three at count - 2 to count - 4, and "second" at count - 5,
        // so it ends up with four.
        manager.GetObject(manager.GetObjectCount() - 5)->ConnectSrcObject(late);
        Holder::sMakeOneMore = true;
    }
    // The holder made last goes first. The full counts show that the implementations were still
    // connected when each holder ended, including "late", which is newer than both.
    EXPECT_EQ(Holder::sSeen, (std::vector<std::string>{"second:4", "first:3"}));
    Holder::ClassId = kZorClassId();
}

// An edge to an object the manager does not list, or to another manager's object, is taken out
// at that end too when the manager ends, so that the other end is left with no tie to it.
TEST(ManagerLifetimeTest, TiesToObjectsOutsideTheManagerAreUndoneAtTheirEnds) {
    KZorSdkManager other;
    KZorObject* outsider = KZorObject::Create(&other, "outsider");
    KZorProperty outsideValue = KZorProperty::Create(outsider, "Value", DTDouble);
    Counted::ClassId =
        other.Internal_RegisterZorClass("Counted", KZorObject::ClassId, &Counted::SdkManagerCreate);
    auto* original = static_cast<Counted*>(other.CreateClass(Counted::ClassId, "original"));
    {
        // On the heap, so that it can be ended while the copy declared below is still alive to be
        // checked.
        auto* manager = KZorSdkManager::Create();
        MakeTiedScene(*manager);
        KZorObject* inside = KZorNode::Create(manager, "inside");
        inside->ConnectSrcObject(outsider);
        // Here the end that goes is the source of the edge; in the object connection above it is
        // the destination. Both directions are covered.
        KZorProperty::Create(inside, "Value", DTDouble).ConnectDstProperty(outsideValue);
        Counted copy(*original);  // listed by no manager
        copy.ConnectDstObject(inside);
        manager->Destroy();
        EXPECT_EQ(copy.GetDstObjectCount(), 0);
    }
    EXPECT_EQ(outsider->GetDstObjectCount(), 0);
    EXPECT_EQ(outsideValue.GetSrcPropertyCount(), 0);
    Counted::ClassId = kZorClassId();
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
