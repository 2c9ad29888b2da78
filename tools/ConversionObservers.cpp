#include "ConversionObservers.h"

#include <algorithm>
#include <unordered_map>

namespace zorconvert {

using namespace zorsdk_cm_infra;
namespace assets = velorin::platform::assets;

namespace {

bool HasDefinition(const assets::IAssetLibrary& library, std::string_view name) {
    assets::IAssetDefinitionCollection* found =
        library.FindDefinitionsByName(assets::UTF8String(std::string(name).c_str()));
    const bool any = found && !found->IsEmpty();
    if (found) library.ReleaseCollection(found);
    return any;
}

/// The ids of the manager's objects, ascending: they are listed in the order they were made,
/// so the sort is needed only when that order does not follow the ids.
ObjectIdSet MakeIdSet(std::vector<std::uint64_t> ids) {
    if (std::is_sorted(ids.begin(), ids.end()))
        return ObjectIdSet(std::move(ids), ObjectIdSet::kSorted);
    return ObjectIdSet(std::move(ids));
}

}  // namespace

ObjectIdSet::ObjectIdSet(std::vector<std::uint64_t> ids) : mIds(std::move(ids)) {
    std::sort(mIds.begin(), mIds.end());
    mIds.erase(std::unique(mIds.begin(), mIds.end()), mIds.end());
}

ObjectIdSet::ObjectIdSet(std::vector<std::uint64_t> ids, SortedTag) : mIds(std::move(ids)) {
    mIds.erase(std::unique(mIds.begin(), mIds.end()), mIds.end());
}

bool ObjectIdSet::Contains(std::uint64_t id) const {
    return std::binary_search(mIds.begin(), mIds.end(), id);
}

bool ObjectIdSet::Contains(std::uint64_t id, std::size_t& position) const {
    auto from = mIds.begin();
    if (position <= mIds.size() && (position == 0 || mIds[position - 1] < id)) {
        // Every id before position is below this one. A few steps forward first: the next id
        // asked is most often at most a few places on (or past the end, for new objects).
        from += static_cast<std::ptrdiff_t>(position);
        for (int step = 0; step < 8 && from != mIds.end() && *from < id; ++step) ++from;
    }
    const auto found =
        from == mIds.end() || *from >= id ? from : std::lower_bound(from, mIds.end(), id);
    position = static_cast<std::size_t>(found - mIds.begin());
    return found != mIds.end() && *found == id;
}

ObjectIdSet GetLiveObjectIds(const KZorSdkManager& manager) {
    std::vector<std::uint64_t> ids;
    ids.reserve(static_cast<std::size_t>(manager.GetObjectCount()));
    for (int i = 0; i < manager.GetObjectCount(); ++i)
        ids.push_back(manager.GetObject(i)->GetUniqueID());
    return MakeIdSet(std::move(ids));
}

/// Makes the rows of the legacy objects, their texts kept once: a name per object, and once
/// for all rows the texts they share (documents, classes, look-up names, definitions). The
/// library is asked once per look-up name.
class UpgradeObserver::Rows {
public:
    Rows(ReportTexts& texts, const assets::IAssetLibrary* library, bool replacePhongLambert)
        : mTexts(texts), mLibrary(library), mReplacePhongLambert(replacePhongLambert) {}

    LegacyObjectOutcome Make(const KZorObject& object, const KZorDocument& document,
                             std::string_view lookupName) {
        LegacyObjectOutcome row;
        row.document = GetDocumentName(document);
        row.className = GetClassName(object);
        row.name = mTexts.Keep(object.GetName());
        row.lookupName = lookupName == row.name ? row.name : mTexts.Share(lookupName);
        return row;
    }
    /// The definition found for a look-up name, or "" when the library has none.
    std::string_view GetDefinition(std::string_view lookupName, bool phongOrLambert) {
        auto found = mDefinitions.find(lookupName);
        if (found == mDefinitions.end()) {
            const std::string_view name = GetDefinitionNameForLegacyName(lookupName);
            const std::string_view definition =
                HasDefinition(*mLibrary, name) ? mTexts.Share(name) : std::string_view();
            found = mDefinitions.emplace(lookupName, definition).first;
        }
        if (!found->second.empty() || !mReplacePhongLambert || !phongOrLambert)
            return found->second;
        return HasGenericDefinition() ? mTexts.Share(conventions::kGenericDefinition)
                                      : std::string_view();
    }

private:
    std::string_view GetDocumentName(const KZorDocument& document) {
        if (&document != mDocument) {
            mDocument = &document;
            mDocumentName = mTexts.Share(document.GetName());
        }
        return mDocumentName;
    }
    std::string_view GetClassName(const KZorObject& object) {
        const char* name = object.GetRuntimeClassId().GetName();
        for (const auto& [known, kept] : mClasses)
            if (known == name) return kept;
        mClasses.emplace_back(name, mTexts.Share(name));
        return mClasses.back().second;
    }
    bool HasGenericDefinition() {
        if (mHasGeneric < 0)
            mHasGeneric = HasDefinition(*mLibrary, conventions::kGenericDefinition);
        return mHasGeneric > 0;
    }

    ReportTexts& mTexts;
    const assets::IAssetLibrary* mLibrary;
    bool mReplacePhongLambert;
    const KZorDocument* mDocument = nullptr;
    std::string_view mDocumentName;
    std::vector<std::pair<const char*, std::string_view>> mClasses;       // a scene has few
    std::unordered_map<std::string_view, std::string_view> mDefinitions;  // by look-up name
    int mHasGeneric = -1;
};

void UpgradeObserver::NoteWithoutLibrary(const KZorScene& scene, Rows& rows) {
    for (int i = 0; i < scene.GetSrcObjectCount(); ++i) {
        const KZorObject* object = scene.GetSrcObject(i);
        if (!object || !IsPhongOrLambert(*object)) continue;
        mReport.objects.push_back(rows.Make(*object, scene, object->GetName()));
        mObjects.push_back(Noted{object->GetUniqueID(), &scene, true, true});
    }
}

UpgradeObserver::UpgradeObserver(const KZorScene& scene, const assets::IAssetLibrary& library,
                                 bool replacePhongLambert)
    : mTexts(std::make_shared<ReportTexts>()) {
    mReport.replacePhongLambert = replacePhongLambert;
    mReport.texts = mTexts;
    Rows rows(*mTexts, &library, replacePhongLambert);
    NoteLegacyObjects(scene, rows);
    // Finish compares only the noted objects: without any, the scene's ids are not needed.
    if (!mObjects.empty()) mIdsBefore = GetLiveObjectIds(*scene.GetZorSdkManager());
}

void UpgradeObserver::NoteLegacyObjects(const KZorScene& scene, Rows& rows) {
    const bool replacePhongLambert = mReport.replacePhongLambert;
    const KZorDocument* libraryDocument = FindLegacyLibrary(scene);
    if (!libraryDocument) {
        // The module replaces nothing then; with the request to replace the scene's own Phong
        // and Lambert materials the report names those it leaves, so that the user sees that
        // the request had no effect.
        if (replacePhongLambert) NoteWithoutLibrary(scene, rows);
        return;
    }
    mReport.libraryDocument = libraryDocument->GetName();
    mReport.libraryFile = GetDocumentFileName(*libraryDocument);
    mReport.baseLibrary =
        mReport.libraryFile.find(conventions::kBaseLibraryMarker) != std::string::npos;
    const std::vector<LegacyObject> legacyObjects =
        CollectLegacyObjects(scene, libraryDocument, replacePhongLambert);
    // A list grown by doubling holds its old and its new buffer at once, beside the whole scene.
    mReport.objects.reserve(legacyObjects.size());
    mObjects.reserve(legacyObjects.size());
    for (const LegacyObject& legacy : legacyObjects) {
        LegacyObjectOutcome row = rows.Make(*legacy.object, *legacy.document, legacy.lookupName);
        row.definition = rows.GetDefinition(row.lookupName, legacy.phongOrLambert);
        mReport.objects.push_back(row);
        mObjects.push_back(
            Noted{legacy.object->GetUniqueID(), legacy.document, legacy.candidate, false});
    }
}

LegacyObjectOutcome::Result UpgradeObserver::GetResult(const Noted& noted,
                                                       const LegacyObjectOutcome& row,
                                                       bool baseLibrary, bool alive) {
    using Result = LegacyObjectOutcome::Result;
    if (!alive) return Result::Replaced;
    if (noted.withoutLibrary) return Result::NoLegacyLibrary;
    if (baseLibrary) return Result::BaseLibrary;
    if (!noted.candidate) return Result::NotRequested;
    if (row.definition.empty()) return Result::NoDefinition;
    return Result::CreationFailed;
}

namespace {

/// The places of the replaced objects (the replacement takes the legacy object's name and
/// document), each with the class of the first object made there. Open addressing over one
/// array: a node-based map costs a cache miss per node, and it is asked once per new object.
class ReplacementClasses {
public:
    explicit ReplacementClasses(std::size_t places) : mSlots(SlotCount(places)) {
        mEntries.reserve(places);  // never more: the class pointers handed out stay put
    }
    /// Where the class of the place will be, added when it is not there yet.
    std::string_view* Add(const KZorDocument* document, std::string_view name) {
        return Probe(document, name, true);
    }
    /// The class of the place, or null when no replaced object had it.
    std::string_view* Find(const KZorDocument* document, std::string_view name) {
        return Probe(document, name, false);
    }

private:
    struct Entry {
        const KZorDocument* document;
        std::string_view name;
        std::string_view newClass;
    };
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t entry = 0;  // its index + 1; 0 for a free slot
    };
    static std::size_t SlotCount(std::size_t places) {
        std::size_t count = 16;
        while (count < places * 2) count *= 2;
        return count;
    }
    std::string_view* Probe(const KZorDocument* document, std::string_view name, bool add) {
        const std::size_t hash =
            std::hash<std::string_view>()(name) ^
            (reinterpret_cast<std::uintptr_t>(document) * UINT64_C(0x9E3779B97F4A7C15));
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            Slot& at = mSlots[slot];
            if (at.entry == 0) {
                if (!add || mEntries.size() == mEntries.capacity()) return nullptr;
                mEntries.push_back(Entry{document, name, {}});
                at = Slot{tag, static_cast<std::uint32_t>(mEntries.size())};
                return &mEntries.back().newClass;
            }
            Entry& entry = mEntries[at.entry - 1];
            if (at.tag == tag && entry.document == document && entry.name == name)
                return &entry.newClass;
        }
    }
    std::vector<Slot> mSlots;  // a power of two of them, at most half in use
    std::vector<Entry> mEntries;
};

/// The live ids after the conversion, and the objects it made (in the manager's order).
ObjectIdSet GetIdsAfter(const KZorSdkManager& manager, const ObjectIdSet& before,
                        std::vector<const KZorObject*>& made) {
    std::vector<std::uint64_t> ids;
    ids.reserve(static_cast<std::size_t>(manager.GetObjectCount()));
    std::size_t position = 0;
    for (int i = 0; i < manager.GetObjectCount(); ++i) {
        const KZorObject* object = manager.GetObject(i);
        ids.push_back(object->GetUniqueID());
        if (!before.Contains(ids.back(), position)) made.push_back(object);
    }
    return MakeIdSet(std::move(ids));
}

/// Gives each place the class of the first object made there, when one was.
void FindReplacementClasses(const std::vector<const KZorObject*>& made, ReplacementClasses& classes,
                            ReportTexts& texts) {
    for (const KZorObject* object : made) {
        std::string_view* newClass = classes.Find(object->GetDocument(), object->GetName());
        if (newClass && newClass->empty())
            *newClass = texts.Share(object->GetRuntimeClassId().GetName());
    }
}

}  // namespace

UpgradeReport UpgradeObserver::Finish(const KZorSdkManager& manager, bool processed) const& {
    UpgradeReport report = mReport;
    Complete(report, manager, processed);
    return report;
}

UpgradeReport UpgradeObserver::Finish(const KZorSdkManager& manager, bool processed) && {
    UpgradeReport report = std::move(mReport);
    Complete(report, manager, processed);
    return report;
}

void UpgradeObserver::Complete(UpgradeReport& report, const KZorSdkManager& manager,
                               bool processed) const {
    report.processed = processed;
    if (mObjects.empty()) return;
    auto texts = std::make_shared<ReportTexts>(mTexts);
    report.texts = texts;
    std::vector<const KZorObject*> made;
    const ObjectIdSet idsAfter = GetIdsAfter(manager, mIdsBefore, made);
    // Each replaced row's place, and where its class will be found (the map's values stay put).
    ReplacementClasses classes(mObjects.size());
    std::vector<const std::string_view*> classOf(mObjects.size(), nullptr);
    std::size_t position = 0;
    for (std::size_t i = 0; i < mObjects.size(); ++i) {
        LegacyObjectOutcome& row = report.objects[i];
        const bool alive = idsAfter.Contains(mObjects[i].id, position);
        row.result = GetResult(mObjects[i], row, report.baseLibrary, alive);
        if (row.result == LegacyObjectOutcome::Result::Replaced)
            classOf[i] = classes.Add(mObjects[i].document, row.name);
    }
    FindReplacementClasses(made, classes, *texts);
    for (std::size_t i = 0; i < mObjects.size(); ++i)
        if (classOf[i]) report.objects[i].newClass = *classOf[i];
}

LightObserver::LightObserver(const KZorScene& scene) : mTexts(std::make_shared<ReportTexts>()) {
    const KZorSdkManager& manager = *scene.GetZorSdkManager();
    // One pass over the manager's objects for both lists.
    std::vector<std::uint64_t> ids;
    ids.reserve(static_cast<std::size_t>(manager.GetObjectCount()));
    for (int i = 0; i < manager.GetObjectCount(); ++i) {
        const KZorObject* object = manager.GetObject(i);
        ids.push_back(object->GetUniqueID());
        if (object->Is(KZorEnvironment::ClassId)) mEnvironmentsBefore.push_back(ids.back());
    }
    mIdsBefore = MakeIdSet(std::move(ids));
    std::sort(mEnvironmentsBefore.begin(), mEnvironmentsBefore.end());
    if (const KZorObject* toneMapper = FindToneMapper(scene))
        mToneMapperBefore = toneMapper->GetUniqueID();
    const std::vector<OrrinElement> elements = CollectOrrinElements(scene);
    mElements.reserve(elements.size());
    for (const OrrinElement& element : elements) {
        Noted noted;
        noted.id = element.object->GetUniqueID();
        noted.object = element.object;
        noted.kind = element.kind;
        noted.photometricKind = mTexts->Share(element.photometricKind);
        noted.name = mTexts->Keep(element.object->GetName());
        noted.node = element.node ? mTexts->Keep(element.node->GetName()) : std::string_view();
        noted.implementations = element.object->GetImplementationCount();
        mElements.push_back(noted);
    }
}

namespace {

/// What became of the scene's exposure control: the tone mapper made from it, or reused.
ToneMapperOutcome GetToneMapperOutcome(const KZorScene& scene, std::uint64_t toneMapperBefore) {
    ToneMapperOutcome toneMapper;
    const KZorObject* control = FindExposureControl(scene);
    if (!control) return toneMapper;
    toneMapper.exposureControl = control->GetName();
    const KZorProperty mode =
        control->FindPropertyHierarchical(conventions::kExposureModePath, true);
    if (mode.IsValid()) mode.Get(&toneMapper.exposureMode, eZorInt);
    const KZorObject* made = FindToneMapper(scene);
    if (!made) {
        toneMapper.result = ToneMapperOutcome::Result::Missing;
        return toneMapper;
    }
    toneMapper.result = made->GetUniqueID() == toneMapperBefore ? ToneMapperOutcome::Result::Reused
                                                                : ToneMapperOutcome::Result::Made;
    toneMapper.name = made->GetName();
    double value = 0.0;
    const KZorProperty exposure = made->FindProperty(conventions::kToneMapperExposureValue);
    if (exposure.IsValid() && exposure.Get(&value, eZorDouble)) toneMapper.exposureValue = value;
    return toneMapper;
}

}  // namespace

LightOutcome LightObserver::GetLightOutcome(const Noted& noted, bool alive,
                                            ReportTexts& texts) const {
    LightOutcome outcome;
    outcome.kind = noted.kind == OrrinElement::Kind::DaylightPortal
                       ? LightOutcome::Kind::DaylightPortal
                       : LightOutcome::Kind::PhotometricLight;
    outcome.photometricKind = noted.photometricKind;
    outcome.name = noted.name;
    outcome.node = noted.node;
    outcome.definition = outcome.kind == LightOutcome::Kind::DaylightPortal
                             ? conventions::kDaylightPortalDefinition
                             : conventions::kPhotometricLightDefinition;
    if (!alive) {
        outcome.result = LightOutcome::Result::Removed;
        return outcome;
    }
    // A converted light carries a clone of the light appearance's implementation.
    const bool converted = noted.object->GetImplementationCount() > noted.implementations;
    outcome.result = converted ? LightOutcome::Result::Converted : LightOutcome::Result::Unchanged;
    if (!converted) return outcome;
    const KZorProperty custom = noted.object->FindPropertyHierarchical("custom_environment", true);
    if (custom.IsValid() && custom.GetSrcObjectCount() > 0)
        outcome.customEnvironment = texts.Keep(custom.GetSrcObject(0)->GetName());
    return outcome;
}

LightReport LightObserver::Finish(const KZorScene& scene) const {
    LightReport report;
    auto texts = std::make_shared<ReportTexts>(mTexts);
    report.texts = texts;
    const KZorSdkManager& manager = *scene.GetZorSdkManager();
    std::vector<std::uint64_t> ids;
    ids.reserve(static_cast<std::size_t>(manager.GetObjectCount()));
    for (int i = 0; i < manager.GetObjectCount(); ++i) {
        const KZorObject* object = manager.GetObject(i);
        ids.push_back(object->GetUniqueID());
        if (object->Is(KZorEnvironment::ClassId) &&
            !std::binary_search(mEnvironmentsBefore.begin(), mEnvironmentsBefore.end(), ids.back()))
            report.environmentsMade.emplace_back(object->GetName());
    }
    const ObjectIdSet idsAfter = MakeIdSet(std::move(ids));
    report.lights.reserve(mElements.size());
    std::size_t position = 0;
    for (const Noted& noted : mElements) {
        const bool alive = idsAfter.Contains(noted.id, position);
        if (noted.kind == OrrinElement::Kind::DaylightSystem)
            report.daylightSystems.push_back(
                DaylightSystemOutcome{std::string(noted.name), !alive});
        else
            report.lights.push_back(GetLightOutcome(noted, alive, *texts));
    }
    report.toneMapper = GetToneMapperOutcome(scene, mToneMapperBefore);
    return report;
}

}  // namespace zorconvert
