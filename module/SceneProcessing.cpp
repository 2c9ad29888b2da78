// The scene-processing driver: finds the legacy library document of a scene, collects every
// legacy object to replace and hands each to material replacement.

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "material_upgrade/MaterialUpgrade.h"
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
// in which they were collected: that of the documents' members, so the result never depends on
// where objects lie in memory. A document lists each member once, so nothing is entered twice.
// Names are kept apart from the entries, so that the many entries that share the name of one
// referenced library object share one copy of it, and one look-up of what the name asks for.
class Candidates {
public:
    using NameLookup = material_upgrade::NameLookup;
    void Reserve(std::size_t count) { mEntries.reserve(count); }
    std::size_t AddName(const char* name) {
        mNames.emplace_back(UTF8String(name));
        return mNames.size() - 1;
    }
    void Enter(KZorObject* object, std::size_t name) { mEntries.push_back({object, name}); }
    template <class Visit>
    void ForEach(Visit&& visit) {
        for (const Entry& entry : mEntries) visit(entry.object, mNames[entry.name]);
    }
    void Clear() {
        mEntries = {};
        mNames = {};
    }

private:
    struct Entry {
        KZorObject* object;
        std::size_t name;
    };
    std::vector<Entry> mEntries;
    std::vector<NameLookup> mNames;
};

// The scene's first referenced document, in the order of its members, with the library's name.
// That is the holder of the first member's reference that leads there, so the walk stops at it
// instead of listing every referenced document first.
KZorDocument* FindLibraryDocument(const KZorScene& scene) {
    const KZorDocument* checked = nullptr;  // the last holder found to have another name
    const int count = scene.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        const KZorObject* member = scene.GetSrcObject(i);
        const KZorObject* referred = member ? member->GetReferenceTo() : nullptr;
        KZorDocument* holder = referred ? referred->GetDocument() : nullptr;
        if (!holder || holder == &scene || holder == checked) continue;
        if (KString(holder->GetName()) == conventions::kLibraryDocumentName) return holder;
        checked = holder;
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

// Each member is tested against the filter on its own: enumerating through the filter would have
// the SDK build and keep a filtered view of the document's members, brought up to date on every
// connection that the replacements make afterwards.
template <class Visit>
void ForEachMatchingSrcObject(const KZorDocument& document, const KZorCriteria& filter,
                              Visit&& visit) {
    const int count = document.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        KZorObject* object = document.GetSrcObject(i);
        if (object && filter.IsValid(object)) visit(object);
    }
}

// The library document's legacy members, under their own names; an object the factory made is
// never a legacy object, whatever its class.
void CollectLibraryCandidates(const KZorDocument& libraryDocument, const KZorCriteria& filter,
                              Candidates& candidates,
                              std::unordered_set<const KZorObject*>& entered) {
    ForEachMatchingSrcObject(libraryDocument, filter, [&](KZorObject* object) {
        if (IsUpgradedObject(*object)) return;
        entered.insert(object);
        candidates.Enter(object, candidates.AddName(object->GetName()));
    });
}

// Where the references of the scene's members lead: many members refer to the same few library
// objects, so each referenced object's document is asked once, and its name taken once when it
// is the library's.
class LibraryReferences {
public:
    static constexpr std::size_t kElsewhere = static_cast<std::size_t>(-1);
    LibraryReferences(const KZorDocument& libraryDocument, Candidates& names)
        : mLibraryDocument(&libraryDocument), mNames(&names) {}
    /// The name entered for the referenced object when it is the library's, else kElsewhere.
    std::size_t NameOf(const KZorObject& referenced) {
        const auto [found, isNew] = mKnown.try_emplace(&referenced, kElsewhere);
        if (isNew && referenced.GetDocument() == mLibraryDocument)
            found->second = mNames->AddName(referenced.GetName());
        return found->second;
    }

private:
    const KZorDocument* mLibraryDocument;
    Candidates* mNames;
    std::unordered_map<const KZorObject*, std::size_t> mKnown;
};

// The scene's legacy members that refer to a library object, under that object's name, and
// with standardMaterials its Phong and Lambert materials as well, under their own. A member of
// both documents is left out: it is replaced once, with the library's objects, and a second
// replacement would find it destroyed.
void CollectSceneCandidates(const KZorScene& scene, const KZorDocument& libraryDocument,
                            const KZorCriteria& filter, bool standardMaterials,
                            const std::unordered_set<const KZorObject*>& inLibrary,
                            Candidates& candidates) {
    LibraryReferences references(libraryDocument, candidates);
    candidates.Reserve(static_cast<std::size_t>(scene.GetSrcObjectCount()));
    ForEachMatchingSrcObject(scene, filter, [&](KZorObject* object) {
        if (inLibrary.count(object) != 0) return;
        const KZorObject* referenced = object->GetReferenceTo();
        const std::size_t libraryName =
            referenced ? references.NameOf(*referenced) : LibraryReferences::kElsewhere;
        const bool refersToLibrary = libraryName != LibraryReferences::kElsewhere;
        const bool standardMaterial = standardMaterials && IsPhongOrLambert(*object);
        if ((!refersToLibrary && !standardMaterial) || IsUpgradedObject(*object)) return;
        candidates.Enter(object,
                         refersToLibrary ? libraryName : candidates.AddName(object->GetName()));
    });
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
    // library objects they refer to after those have been replaced.
    Candidates libraryCandidates;
    std::unordered_set<const KZorObject*> inLibrary;
    CollectLibraryCandidates(*libraryDocument, filter, libraryCandidates, inLibrary);
    Candidates sceneCandidates;
    CollectSceneCandidates(*scene, *libraryDocument, filter, mReplacePhongLambert, inLibrary,
                           sceneCandidates);
    inLibrary = {};

    const auto replace = [this](KZorObject* object, Candidates::NameLookup& name) {
        ReplaceWithTessel2Materials(object, name);
    };
    BeginPreparedObjects();
    libraryCandidates.ForEach(replace);
    libraryCandidates.Clear();
    sceneCandidates.ForEach(replace);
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
