/*
 * Checks how a manager and its documents keep track of objects: root nodes, document lists,
 * look-ups by class, references between documents and document information. Objects are made
 * either directly with the manager or with a document as parent, which makes them its members, and
 * many expected results rest on that difference and on creation order. The randomized test
 * compares two helpers, one walking the manager's whole list and one asking by class, as objects
 * come and go.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

TEST(DocumentTest, AFreshSceneHasARootNodeMember) {
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "scene");
    KZorNode* root = scene->GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "RootNode");
    EXPECT_EQ(root->GetDocument(), scene);
    EXPECT_EQ(scene->GetSrcObject(0), root);
    EXPECT_EQ(manager.GetObjectCount(), 2);
    EXPECT_EQ(manager.GetObject(0), scene);  // creation order

    KZorNode* other = KZorNode::Create(&manager, "other");
    scene->SetRootNode(other);
    EXPECT_EQ(scene->GetRootNode(), other);
    EXPECT_EQ(other->GetDocument(), scene);  // made a member
    scene->SetRootNode(nullptr);
    EXPECT_EQ(scene->GetRootNode(), nullptr);
}

TEST(DocumentTest, TheManagerListsDocumentsInCreationOrder) {
    KZorSdkManager manager;
    KZorLibrary* library = KZorLibrary::Create(&manager, "library");
    KZorObject::Create(&manager, "loose");
    KZorScene* scene = KZorScene::Create(&manager, "scene");
    KZorDocument* plain = KZorDocument::Create(&manager, "plain");
    EXPECT_EQ(manager.GetDocumentCount(), 3);
    EXPECT_EQ(manager.GetDocument(0), library);
    EXPECT_EQ(manager.GetDocument(1), scene);
    EXPECT_EQ(manager.GetDocument(2), plain);
    // An index past the end gives null.
    EXPECT_EQ(manager.GetDocument(3), nullptr);
    // Asking for a class also finds objects of classes derived from it: the library and the scene
    // count as documents here. The loose object does not.
    EXPECT_EQ(manager.GetSrcObjectCount<KZorDocument>(nullptr), 3);
    EXPECT_EQ(manager.GetSrcObject<KZorDocument>(nullptr, 1), scene);
    EXPECT_EQ(manager.GetSrcObjectCount<KZorLibrary>(nullptr), 1);
    EXPECT_EQ(manager.GetSrcObject<KZorLibrary>(nullptr, 0), library);
    EXPECT_EQ(manager.GetSrcObjectCount<KZorNode>(nullptr), 1);  // the scene's root node
    EXPECT_EQ(manager.GetOwnedObjectCount(KZorObject::ClassId), manager.GetObjectCount());
}

// The manager's objects of a class, as a full walk finds them.
std::vector<KZorObject*> OwnedByWalk(const KZorSdkManager& manager, const kZorClassId& classId) {
    std::vector<KZorObject*> found;
    for (int i = 0; i < manager.GetObjectCount(); ++i)
        if (manager.GetObject(i)->Is(classId)) found.push_back(manager.GetObject(i));
    return found;
}

std::vector<KZorObject*> OwnedByClass(const KZorSdkManager& manager, const kZorClassId& classId) {
    std::vector<KZorObject*> found;
    for (int i = 0; i < manager.GetOwnedObjectCount(classId); ++i)
        found.push_back(manager.GetOwnedObject(classId, i));
    return found;
}

// Look-ups by class keep up with objects made and destroyed in between, in any order, for
// classes with and without derived classes, documents included.
TEST(DocumentTest, OwnedObjectsOfAClassFollowCreationAndDestruction) {
    // Each step makes or destroys something, then checks one class picked at random. The other
    // classes go unchecked for a while, so a look-up may have many creations and removals to catch
    // up with at once.
    KZorSdkManager manager;
    const kZorClassId classes[] = {KZorNode::ClassId,         KZorSurfaceMaterial::ClassId,
                                   KZorSurfacePhong::ClassId, KZorTexture::ClassId,
                                   KZorDocument::ClassId,     KZorLibrary::ClassId,
                                   KZorObject::ClassId};
    using Make = KZorObject* (*)(KZorSdkManager*);
    const Make makers[] = {
        [](KZorSdkManager* m) -> KZorObject* { return KZorNode::Create(m, "node"); },
        [](KZorSdkManager* m) -> KZorObject* { return KZorSurfacePhong::Create(m, "phong"); },
        [](KZorSdkManager* m) -> KZorObject* { return KZorSurfaceLambert::Create(m, "lambert"); },
        [](KZorSdkManager* m) -> KZorObject* { return KZorTexture::Create(m, "texture"); },
        [](KZorSdkManager* m) -> KZorObject* { return KZorLibrary::Create(m, "library"); },
        [](KZorSdkManager* m) -> KZorObject* { return KZorScene::Create(m, "scene"); },
    };
    unsigned state = 12345;
    auto next = [&state](unsigned bound) {
        // A linear congruential generator with a fixed seed, so a failing step fails again on the
        // next run. Unsigned overflow wraps by definition, and the result is taken from the upper
        // bits because the low ones repeat after short periods.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    for (int step = 0; step < 3000; ++step) {
        const unsigned action = next(10);
        // Six of ten actions create, so the list tends to grow. An empty list also forces a
        // creation, which keeps the remainders by count below from dividing by zero.
        if (action < 6 || manager.GetObjectCount() == 0) {
            makers[next(6)](&manager);
        } else {
            // Destroy an object from anywhere, often near the end where look-ups catch up.
            const int count = manager.GetObjectCount();
            // Actions 6 and 7 take one of the last three objects, 8 and 9 one from anywhere. With
            // 10 objects the first case gives index 7, 8 or 9; with a single object the remainder
            // is 0 and so is the index.
            const int at = action < 8 ? count - 1 - static_cast<int>(next(3) % count)
                                      : static_cast<int>(next(static_cast<unsigned>(count)));
            manager.GetObject(at)->Destroy();
        }
        const kZorClassId& classId = classes[next(7)];
        SCOPED_TRACE("step " + std::to_string(step) + ", class " + classId.GetName());
        // Comparing the vectors checks the order as well as the contents.
        ASSERT_EQ(OwnedByClass(manager, classId), OwnedByWalk(manager, classId));
    }
}

TEST(DocumentTest, ReferencedDocumentsComeOnceInMemberOrder) {
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "scene");
    KZorLibrary* first = KZorLibrary::Create(&manager, "first");
    KZorLibrary* second = KZorLibrary::Create(&manager, "second");
    KZorObject* inFirst = KZorTexture::Create(first, "a");
    KZorObject* alsoInFirst = KZorTexture::Create(first, "b");
    KZorObject* inSecond = KZorTexture::Create(second, "c");
    KZorObject* loose = KZorTexture::Create(&manager, "loose");
    KZorObject* own = KZorTexture::Create(scene, "own");

    // The order of these members decides the order of the result: "second" is met before "first",
    // although it was created later. The second reference into "first" adds nothing, the loose
    // object has no document, and a reference within the scene does not count.
    KZorTexture::Create(scene, "refers to second")->SetReferenceTo(inSecond);
    KZorTexture::Create(scene, "refers to nothing");
    KZorTexture::Create(scene, "refers to first")->SetReferenceTo(inFirst);
    KZorTexture::Create(scene, "refers to first again")->SetReferenceTo(alsoInFirst);
    KZorTexture::Create(scene, "refers to a loose object")->SetReferenceTo(loose);
    KZorTexture::Create(scene, "refers to the scene")->SetReferenceTo(own);

    std::vector<KZorDocument*> documents{scene};  // filled afresh
    EXPECT_EQ(scene->GetReferencedDocuments(documents), 2);
    EXPECT_EQ(documents, (std::vector<KZorDocument*>{second, first}));
    EXPECT_EQ(first->GetReferencedDocuments(documents), 0);
}

TEST(DocumentTest, DocumentInformationCarriesTheUrl) {
    KZorSdkManager manager;
    KZorLibrary* library = KZorLibrary::Create(&manager, "VLRNLibrary");
    EXPECT_EQ(library->GetDocumentInfo(), nullptr);
    KZorDocumentInfo* info = KZorDocumentInfo::Create(&manager, "info");
    KZorProperty url = info->GetUrlProperty();
    ASSERT_TRUE(url.IsValid());
    EXPECT_EQ(url.GetPropertyDataType(), DTXRefUri);
    EXPECT_EQ(url, info->FindProperty("Url"));
    // The three slashes are an empty host followed by an absolute path, so the file name read back
    // keeps one leading slash.
    url.Set(zorURI(KString("file:///libs/assetlibrary_base.vlrnlib")));
    library->SetDocumentInfo(info);
    ASSERT_EQ(library->GetDocumentInfo(), info);
    zorURI read;
    ASSERT_TRUE(library->GetDocumentInfo()->GetUrlProperty().Get(&read, eZorURI));
    EXPECT_EQ(read.ConvertToFileName(), "/libs/assetlibrary_base.vlrnlib");

    KZorDocumentInfo* replacement = KZorDocumentInfo::Create(&manager, "replacement");
    library->SetDocumentInfo(replacement);
    EXPECT_EQ(library->GetDocumentInfo(), replacement);
    // The information is held as a source object of the document. Setting a new one must
    // disconnect the old one, or two would be connected.
    EXPECT_EQ(library->GetSrcObjectCount(KZorDocumentInfo::ClassId), 1);
    EXPECT_EQ(info->GetDstObjectCount(), 0);
    library->SetDocumentInfo(nullptr);
    EXPECT_EQ(library->GetDocumentInfo(), nullptr);
    // Replacing the information only unties it; the object still belongs to the manager.
    EXPECT_STREQ(info->GetName(), "info");  // still alive
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
