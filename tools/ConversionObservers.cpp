#include "ConversionObservers.h"

#include <algorithm>
#include <unordered_map>

#include "AddressMap.h"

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

ObjectsMark::ObjectsMark(const KZorSdkManager& manager)
    : mCount(static_cast<std::size_t>(manager.GetObjectCount())),
      mNextId(KZorObject::GetNextUniqueID()) {}

ObjectsMark::Changes ObjectsMark::FindChanges(const KZorSdkManager& manager) const {
    Changes changes;
    changes.end = static_cast<std::size_t>(manager.GetObjectCount());
    // Every object before the first one made since the mark is older than the mark.
    std::size_t low = 0;
    std::size_t high = changes.end;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (IsMadeSince(*manager.GetObject(static_cast<int>(middle))))
            high = middle;
        else
            low = middle + 1;
    }
    changes.kept = low;
    changes.gone = mCount - std::min(mCount, changes.kept);
    return changes;
}

ObjectIdSet ObjectsMark::GetKeptIds(const KZorSdkManager& manager, const Changes& changes) {
    std::vector<std::uint64_t> ids;
    ids.reserve(changes.kept);
    for (std::size_t i = 0; i < changes.kept; ++i)
        ids.push_back(manager.GetObject(static_cast<int>(i))->GetUniqueID());
    return MakeIdSet(std::move(ids));
}

/// Makes the rows of the legacy objects, their texts kept once: a name per object, and once
/// for all rows the texts they share (documents, classes, look-up names, definitions). The
/// library is asked once per look-up name, and the rows that look up the name of the same
/// library object find its texts by the address of that name.
class UpgradeObserver::Rows {
public:
    Rows(ReportTexts& texts, const assets::IAssetLibrary* library, bool replacePhongLambert)
        : mTexts(texts), mLibrary(library), mReplacePhongLambert(replacePhongLambert) {}

    LegacyObjectOutcome Make(const KZorObject& object, const KZorDocument& document) {
        LegacyObjectOutcome row;
        row.document = GetDocumentName(document);
        row.className = GetClassName(object);
        row.name = mTexts.Keep(object.GetName());
        return row;
    }
    /// The row of a legacy object as the walk finds it, with its look-up name and definition.
    LegacyObjectOutcome Make(const LegacyObject& legacy) {
        LegacyObjectOutcome row = Make(*legacy.object, *legacy.document);
        Lookup& lookup = GetLookup(legacy.lookupName);
        if (legacy.lookupName == row.name) {
            row.lookupName = row.name;
        } else {
            if (lookup.name.empty()) lookup.name = mTexts.Share(legacy.lookupName);
            row.lookupName = lookup.name;
        }
        row.definition = lookup.definition;
        if (row.definition.empty() && mReplacePhongLambert && legacy.phongOrLambert &&
            HasGenericDefinition())
            row.definition = mTexts.Share(conventions::kGenericDefinition);
        return row;
    }

private:
    /// A look-up name's texts: the name shared (made when a row needs it) and the definition
    /// found for it, or "" when the library has none.
    struct Lookup {
        std::string_view name;
        std::string_view definition;
    };
    Lookup& GetLookup(std::string_view lookupName) {
        const auto [lookup, isNew] = mLookups.Insert(lookupName.data());
        if (isNew) lookup->definition = FindDefinition(lookupName);
        return *lookup;
    }
    std::string_view FindDefinition(std::string_view lookupName) {
        auto found = mDefinitions.find(lookupName);
        if (found == mDefinitions.end()) {
            const std::string_view name = GetDefinitionNameForLegacyName(lookupName);
            const std::string_view definition =
                HasDefinition(*mLibrary, name) ? mTexts.Share(name) : std::string_view();
            found = mDefinitions.emplace(lookupName, definition).first;
        }
        return found->second;
    }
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
    AddressMap<Lookup> mLookups;  // by the address of the look-up name's text
    int mHasGeneric = -1;
};

void UpgradeObserver::NoteWithoutLibrary(const KZorScene& scene, Rows& rows) {
    for (int i = 0; i < scene.GetSrcObjectCount(); ++i) {
        const KZorObject* object = scene.GetSrcObject(i);
        if (!object || !IsPhongOrLambert(*object)) continue;
        LegacyObjectOutcome row = rows.Make(*object, scene);
        row.lookupName = row.name;
        mReport.objects.push_back(row);
        mObjects.push_back(Noted{object->GetUniqueID(), &scene, true, true});
    }
}

UpgradeObserver::UpgradeObserver(const KZorScene& scene, const assets::IAssetLibrary& library,
                                 bool replacePhongLambert)
    : mTexts(std::make_shared<ReportTexts>()), mMark(*scene.GetZorSdkManager()) {
    mReport.replacePhongLambert = replacePhongLambert;
    mReport.texts = mTexts;
    Rows rows(*mTexts, &library, replacePhongLambert);
    NoteLegacyObjects(scene, rows);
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
    // At most one row per member. A list grown by doubling holds its old and its new buffer at
    // once, beside the whole scene; the room never written is never touched.
    const std::size_t members = static_cast<std::size_t>(libraryDocument->GetSrcObjectCount()) +
                                static_cast<std::size_t>(scene.GetSrcObjectCount());
    mReport.objects.reserve(members);
    mObjects.reserve(members);
    // Each object's row is made as the walk meets it, while what the row reads of it is at hand.
    ForEachLegacyObject(
        scene, libraryDocument, replacePhongLambert, [&](const LegacyObject& legacy) {
            mReport.objects.push_back(rows.Make(legacy));
            mObjects.push_back(
                Noted{legacy.object->GetUniqueID(), legacy.document, legacy.candidate, false});
        });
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
/// The replacements are made in the order of the rows, so a place asked for is most often the
/// one after the place found last, which is then found without the hash.
class ReplacementClasses {
public:
    struct Place {
        const KZorDocument* document;
        std::string_view name;
    };
    /// The places in order, each entered once; classOf gets where each one's class will be (the
    /// same for places entered twice).
    ReplacementClasses(const std::vector<Place>& places,
                       std::vector<const std::string_view*>& classOf)
        : mSlots(SlotCount(places.size())) {
        mEntries.reserve(places.size());  // never more: the class pointers handed out stay put
        classOf.reserve(places.size());
        // The slots are met at random: each is fetched a few places ahead of its turn.
        constexpr std::size_t kAhead = 8;
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (i + kAhead < places.size()) __builtin_prefetch(&SlotOf(places[i + kAhead].name));
            classOf.push_back(Add(places[i].document, places[i].name));
        }
    }
    /// The class of the object's place, or null when no replaced object had it. The object is
    /// asked for its document only when a place has its name.
    std::string_view* Find(const KZorObject& object) {
        const std::string_view name = object.GetName();
        const KZorDocument* document = nullptr;
        if (mNext < mEntries.size() && mEntries[mNext].name == name) {
            document = object.GetDocument();
            if (mEntries[mNext].document == document) return &mEntries[mNext++].newClass;
        }
        const std::size_t hash = Hash(name);
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        const std::size_t mask = mSlots.size() - 1;
        bool asked = document != nullptr;
        for (std::size_t slot = hash & mask; mSlots[slot].entry != 0; slot = (slot + 1) & mask) {
            const Slot& at = mSlots[slot];
            Entry& entry = mEntries[at.entry - 1];
            if (at.tag != tag || entry.name != name) continue;
            if (!asked) document = object.GetDocument();
            asked = true;
            if (entry.document != document) continue;
            mNext = at.entry;  // the entry after this one
            return &entry.newClass;
        }
        return nullptr;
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
    /// By name alone: places of one name in several documents are few.
    static std::size_t Hash(std::string_view name) { return std::hash<std::string_view>()(name); }
    Slot& SlotOf(std::string_view name) { return mSlots[Hash(name) & (mSlots.size() - 1)]; }
    std::string_view* Add(const KZorDocument* document, std::string_view name) {
        const std::size_t hash = Hash(name);
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            Slot& at = mSlots[slot];
            if (at.entry == 0) {
                mEntries.push_back(Entry{document, name, {}});
                at = Slot{tag, static_cast<std::uint32_t>(mEntries.size())};
                return &mEntries.back().newClass;
            }
            Entry& entry = mEntries[at.entry - 1];
            if (at.tag == tag && entry.name == name && entry.document == document)
                return &entry.newClass;
        }
    }
    std::vector<Slot> mSlots;  // a power of two of them, at most half in use
    std::vector<Entry> mEntries;
    std::size_t mNext = 0;  // the entry after the one found last
};

/// Gives each place the class of the first object made there, when one was. A conversion makes
/// objects of a few classes: each class's name is shared once.
void FindReplacementClasses(const KZorSdkManager& manager, const ObjectsMark::Changes& changes,
                            ReplacementClasses& classes, ReportTexts& texts) {
    std::vector<std::pair<const char*, std::string_view>> classNames;
    for (std::size_t i = changes.kept; i < changes.end; ++i) {
        const KZorObject* object = manager.GetObject(static_cast<int>(i));
        std::string_view* newClass = classes.Find(*object);
        if (!newClass || !newClass->empty()) continue;
        const char* name = object->GetRuntimeClassId().GetName();
        const auto known = std::find_if(classNames.begin(), classNames.end(),
                                        [&](const auto& entry) { return entry.first == name; });
        if (known != classNames.end()) {
            *newClass = known->second;
        } else {
            *newClass = texts.Share(name);
            classNames.emplace_back(name, *newClass);
        }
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
    const ObjectsMark::Changes changes = mMark.FindChanges(manager);
    // When no object of the moment is gone, every row's object is still there.
    const ObjectIdSet kept =
        changes.gone > 0 ? ObjectsMark::GetKeptIds(manager, changes) : ObjectIdSet();
    std::vector<std::size_t> replaced;
    std::size_t position = 0;
    for (std::size_t i = 0; i < mObjects.size(); ++i) {
        LegacyObjectOutcome& row = report.objects[i];
        const bool alive = changes.gone == 0 || kept.Contains(mObjects[i].id, position);
        row.result = GetResult(mObjects[i], row, report.baseLibrary, alive);
        if (row.result == LegacyObjectOutcome::Result::Replaced) replaced.push_back(i);
    }
    if (replaced.empty() || changes.CountMade() == 0) return;
    auto texts = std::make_shared<ReportTexts>(mTexts);
    report.texts = texts;
    // Each replaced row's place, and where its class will be found (the map's values stay put).
    std::vector<ReplacementClasses::Place> places;
    places.reserve(replaced.size());
    for (const std::size_t i : replaced)
        places.push_back({mObjects[i].document, report.objects[i].name});
    std::vector<const std::string_view*> classOf;
    ReplacementClasses classes(places, classOf);
    places = {};
    FindReplacementClasses(manager, changes, classes, *texts);
    for (std::size_t k = 0; k < replaced.size(); ++k)
        if (classOf[k]) report.objects[replaced[k]].newClass = *classOf[k];
}

LightObserver::LightObserver(const KZorScene& scene)
    : mTexts(std::make_shared<ReportTexts>()), mMark(*scene.GetZorSdkManager()) {
    // The tone mapper matters only with an exposure control to make it from: without one, the
    // scene's members are not looked through for it.
    mHadExposureControl = FindExposureControl(scene) != nullptr;
    if (const KZorObject* toneMapper = mHadExposureControl ? FindToneMapper(scene) : nullptr)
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
/// wasThere tells whether a tone mapper was there before the conversion.
template <typename WasThere>
ToneMapperOutcome GetToneMapperOutcome(const KZorScene& scene, WasThere wasThere) {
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
    toneMapper.result =
        wasThere(*made) ? ToneMapperOutcome::Result::Reused : ToneMapperOutcome::Result::Made;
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
    const ObjectsMark::Changes changes = mMark.FindChanges(manager);
    for (std::size_t i = changes.kept; i < changes.end; ++i) {
        const KZorObject* object = manager.GetObject(static_cast<int>(i));
        if (object->Is(KZorEnvironment::ClassId))
            report.environmentsMade.emplace_back(object->GetName());
    }
    // When no object of the moment is gone, every element noted is still there.
    const ObjectIdSet kept = changes.gone > 0 && !mElements.empty()
                                 ? ObjectsMark::GetKeptIds(manager, changes)
                                 : ObjectIdSet();
    report.lights.reserve(mElements.size());
    std::size_t position = 0;
    for (const Noted& noted : mElements) {
        const bool alive = changes.gone == 0 || kept.Contains(noted.id, position);
        if (noted.kind == OrrinElement::Kind::DaylightSystem)
            report.daylightSystems.push_back(
                DaylightSystemOutcome{std::string(noted.name), !alive});
        else
            report.lights.push_back(GetLightOutcome(noted, alive, *texts));
    }
    report.toneMapper = GetToneMapperOutcome(scene, [&](const KZorObject& toneMapper) {
        // A control that appeared during the conversion had no tone mapper noted: any that
        // was there before is reused.
        return mHadExposureControl ? toneMapper.GetUniqueID() == mToneMapperBefore
                                   : !mMark.IsMadeSince(toneMapper);
    });
    return report;
}

}  // namespace zorconvert
