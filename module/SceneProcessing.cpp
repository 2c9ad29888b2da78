// The scene-processing driver: finds the legacy library document of a scene, collects every
// legacy object to replace and hands each to material replacement.

#include <unordered_set>
#include <utility>
#include <vector>

#include "velorin/platform/core/string/UTF8String.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "vlrnconventions/SceneConventions.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters {

using velorin::platform::core::string::UTF8String;
using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): source file only

namespace {

using conventions::IsPhongOrLambert;
using conventions::IsUpgradedObject;

// Legacy objects to replace, each with the name its replacement is looked up under, in the order
// in which they were collected; the first name entered for an object stays. The order is that
// of the documents' members, so the result never depends on where objects lie in memory.
class Candidates {
public:
    void Enter(KZorObject* object, UTF8String name) {
        if (mEntered.insert(object).second) mEntries.emplace_back(object, std::move(name));
    }
    bool Contains(const KZorObject* object) const { return mEntered.count(object) != 0; }
    const std::vector<std::pair<KZorObject*, UTF8String>>& GetEntries() const { return mEntries; }
    void Clear() {
        mEntries.clear();
        mEntered.clear();
    }

private:
    std::vector<std::pair<KZorObject*, UTF8String>> mEntries;
    std::unordered_set<const KZorObject*> mEntered;
};

KZorDocument* FindLibraryDocument(const KZorScene& scene) {
    std::vector<KZorDocument*> documents;
    scene.GetReferencedDocuments(documents);
    for (KZorDocument* document : documents) {
        if (document && KString(document->GetName()) == conventions::kLibraryDocumentName)
            return document;
    }
    return nullptr;
}

bool IsBaseAssetLibrary(const KZorDocument& libraryDocument) {
    const KZorDocumentInfo* info = libraryDocument.GetDocumentInfo();
    if (!info) return false;
    zorURI url;
    info->GetUrlProperty().Get(&url, eZorURI);
    const UTF8String fileName(url.ConvertToFileName().Buffer());
    return fileName.find(UTF8String(conventions::kBaseLibraryMarker), 0) != UTF8String::npos;
}

// The members of a document that pass the filter, in the document's order. Each member is
// tested on its own: enumerating through the filter would have the SDK build and keep a
// filtered view of the document's members, brought up to date on every connection that the
// replacements make afterwards.
std::vector<KZorObject*> MatchingSrcObjects(const KZorDocument& document,
                                            const KZorCriteria& filter) {
    std::vector<KZorObject*> objects;
    const int count = document.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        KZorObject* object = document.GetSrcObject(i);
        if (object && filter.IsValid(object)) objects.push_back(object);
    }
    return objects;
}

}  // namespace

KZorCriteria KZorSceneProcessor::GetTessel1MaterialsFilter() const {
    // One class-id query per legacy class, joined by OR from the left. Each operator holds its
    // operands, so our references on them go as soon as they are joined; the reference on the
    // outermost query goes to the criteria.
    KZorQuery* all = nullptr;
    for (const kZorClassId& classId : conventions::GetLegacyObjectClassIds()) {
        KZorQuery* query = KZorQueryClassId::Create(classId);
        if (!all) {
            all = query;
            continue;
        }
        KZorQuery* joined = KZorQueryOperator::Create(all, KZorQueryOperator::eOR, query);
        for (KZorQuery* operand : {all, query})
            if (operand) operand->Unref();
        all = joined;
    }
    return KZorCriteria(all);
}

bool KZorSceneProcessor::Process(KZorScene* scene, bool replacePhongLambertMaterials,
                                 bool connectToScene) noexcept try {
    // The connection is made before any check, so it stays also when nothing can be done.
    if (connectToScene && scene) {
        scene->ConnectSrcObject(this);
        mConnectedToScene = true;
    }
    if (!scene || !mAssetLibrary) return false;

    KZorDocument* libraryDocument = FindLibraryDocument(*scene);
    if (!libraryDocument) return false;
    if (IsBaseAssetLibrary(*libraryDocument)) return true;

    mReplacePhongLambert = replacePhongLambertMaterials;

    // The criteria owns the filter's reference and drops it when it goes out of scope.
    const KZorCriteria filter = GetTessel1MaterialsFilter();

    // Everything is collected before the first replacement: a replacement destroys its legacy
    // object and moves its connections, and the scene entries must keep the names of the
    // library objects they refer to after those have been replaced. An object the factory
    // made is never a legacy object, whatever its class.
    Candidates libraryCandidates;
    for (KZorObject* object : MatchingSrcObjects(*libraryDocument, filter)) {
        if (!IsUpgradedObject(*object))
            libraryCandidates.Enter(object, UTF8String(object->GetName()));
    }

    // A member of both documents is replaced once, with the library's objects: a second
    // replacement would find it destroyed.
    Candidates sceneCandidates;
    for (KZorObject* object : MatchingSrcObjects(*scene, filter)) {
        if (libraryCandidates.Contains(object)) continue;
        const KZorObject* referenced = object->GetReferenceTo();
        const bool refersToLibrary = referenced && referenced->GetDocument() == libraryDocument;
        const bool standardMaterial = mReplacePhongLambert && IsPhongOrLambert(*object);
        if ((!refersToLibrary && !standardMaterial) || IsUpgradedObject(*object)) continue;
        sceneCandidates.Enter(
            object, UTF8String(refersToLibrary ? referenced->GetName() : object->GetName()));
    }

    BeginPreparedObjects();
    for (const auto& [object, name] : libraryCandidates.GetEntries())
        ReplaceWithTessel2Materials(object, name);
    libraryCandidates.Clear();
    for (const auto& [object, name] : sceneCandidates.GetEntries())
        ReplaceWithTessel2Materials(object, name);
    sceneCandidates.Clear();
    EndPreparedObjects();
    return true;
} catch (...) {
    // A failure inside the SDK or the asset library ends the upgrade; the objects replaced
    // before stay replaced, and the objects kept for cloning go.
    try {
        EndPreparedObjects();
    } catch (...) {
    }
    return false;
}

}  // namespace vlrnasset_converters
