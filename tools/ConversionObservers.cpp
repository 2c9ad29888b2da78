#include "ConversionObservers.h"

#include <algorithm>
#include <map>

namespace zorconvert {

using namespace zorsdk_cm_infra;
namespace assets = velorin::platform::assets;

namespace {

bool HasDefinition(const assets::IAssetLibrary& library, const std::string& name) {
    assets::IAssetDefinitionCollection* found =
        library.FindDefinitionsByName(assets::UTF8String(name.c_str()));
    const bool any = found && !found->IsEmpty();
    if (found) library.ReleaseCollection(found);
    return any;
}

std::string ClassName(const KZorObject& object) {
    return object.GetRuntimeClassId().GetName();
}

}  // namespace

ObjectIdSet::ObjectIdSet(std::vector<std::uint64_t> ids) : mIds(std::move(ids)) {
    std::sort(mIds.begin(), mIds.end());
    mIds.erase(std::unique(mIds.begin(), mIds.end()), mIds.end());
}

bool ObjectIdSet::Contains(std::uint64_t id) const {
    return std::binary_search(mIds.begin(), mIds.end(), id);
}

ObjectIdSet GetLiveObjectIds(const KZorSdkManager& manager) {
    std::vector<std::uint64_t> ids;
    ids.reserve(static_cast<std::size_t>(manager.GetObjectCount()));
    for (int i = 0; i < manager.GetObjectCount(); ++i)
        ids.push_back(manager.GetObject(i)->GetUniqueID());
    return ObjectIdSet(std::move(ids));
}

const std::string* UpgradeObserver::Shared(const std::string& text) {
    return &*mTexts.insert(text).first;
}

UpgradeObserver::UpgradeObserver(const KZorScene& scene, const assets::IAssetLibrary& library,
                                 bool replacePhongLambert) {
    mReport.replacePhongLambert = replacePhongLambert;
    mIdsBefore = GetLiveObjectIds(*scene.GetZorSdkManager());
    const KZorDocument* libraryDocument = FindLegacyLibrary(scene);
    if (!libraryDocument) {
        // The module replaces nothing then; with the request to replace the scene's own Phong
        // and Lambert materials the report names those it leaves, so that the user sees that
        // the request had no effect.
        if (!replacePhongLambert) return;
        for (int i = 0; i < scene.GetSrcObjectCount(); ++i) {
            const KZorObject* object = scene.GetSrcObject(i);
            if (!object || !IsPhongOrLambert(*object)) continue;
            Noted noted;
            noted.id = object->GetUniqueID();
            noted.document = &scene;
            noted.documentName = Shared(scene.GetName());
            noted.className = Shared(ClassName(*object));
            noted.name = object->GetName();
            noted.lookupName = noted.name;
            noted.withoutLibrary = true;
            mObjects.push_back(std::move(noted));
        }
        return;
    }
    mReport.libraryDocument = libraryDocument->GetName();
    mReport.libraryFile = GetDocumentFileName(*libraryDocument);
    mReport.baseLibrary =
        mReport.libraryFile.find(conventions::kBaseLibraryMarker) != std::string::npos;
    // Many legacy objects share a name; the library is asked once per name.
    std::map<std::string, bool> known;
    auto hasDefinition = [&](const std::string& name) {
        const auto found = known.find(name);
        return found != known.end()
                   ? found->second
                   : known.emplace(name, HasDefinition(library, name)).first->second;
    };
    const std::vector<LegacyObject> legacyObjects =
        CollectLegacyObjects(scene, replacePhongLambert);
    // A list grown by doubling holds its old and its new buffer at once, beside the whole scene.
    mObjects.reserve(legacyObjects.size());
    for (const LegacyObject& legacy : legacyObjects) {
        Noted noted;
        noted.id = legacy.object->GetUniqueID();
        noted.document = legacy.document;
        noted.documentName = Shared(legacy.document->GetName());
        noted.className = Shared(ClassName(*legacy.object));
        noted.name = legacy.object->GetName();
        noted.lookupName = legacy.lookupName;
        noted.candidate = legacy.candidate;
        const std::string definition = GetDefinitionNameForLegacyName(legacy.lookupName);
        if (hasDefinition(definition))
            noted.definition = Shared(definition);
        else if (replacePhongLambert && legacy.phongOrLambert &&
                 hasDefinition(conventions::kGenericDefinition))
            noted.definition = Shared(conventions::kGenericDefinition);
        mObjects.push_back(std::move(noted));
    }
}

UpgradeReport UpgradeObserver::Finish(const KZorSdkManager& manager, bool processed) const {
    UpgradeReport report = mReport;
    report.processed = processed;
    const ObjectIdSet idsAfter = GetLiveObjectIds(manager);
    // The replacement takes the legacy object's name and its place in the document: the new
    // objects are indexed once by both, the first made of each pair kept.
    std::map<std::pair<const KZorDocument*, std::string>, std::string> madeClasses;
    for (int i = 0; i < manager.GetObjectCount(); ++i) {
        const KZorObject* object = manager.GetObject(i);
        if (!mIdsBefore.Contains(object->GetUniqueID()))
            madeClasses.emplace(std::make_pair(object->GetDocument(), object->GetName()),
                                ClassName(*object));
    }
    report.objects.reserve(mObjects.size());
    for (const Noted& noted : mObjects) {
        LegacyObjectOutcome outcome;
        outcome.document = *noted.documentName;
        outcome.className = *noted.className;
        outcome.name = noted.name;
        outcome.lookupName = noted.lookupName;
        if (noted.definition) outcome.definition = *noted.definition;
        using Result = LegacyObjectOutcome::Result;
        if (!idsAfter.Contains(noted.id)) {
            outcome.result = Result::Replaced;
            const auto made = madeClasses.find(std::make_pair(noted.document, noted.name));
            if (made != madeClasses.end()) outcome.newClass = made->second;
        } else if (noted.withoutLibrary) {
            outcome.result = Result::NoLegacyLibrary;
        } else if (report.baseLibrary) {
            outcome.result = Result::BaseLibrary;
        } else if (!noted.candidate) {
            outcome.result = Result::NotRequested;
        } else if (!noted.definition || noted.definition->empty()) {
            outcome.result = Result::NoDefinition;
        } else {
            outcome.result = Result::CreationFailed;
        }
        report.objects.push_back(std::move(outcome));
    }
    return report;
}

LightObserver::LightObserver(const KZorScene& scene) {
    const KZorSdkManager& manager = *scene.GetZorSdkManager();
    mIdsBefore = GetLiveObjectIds(manager);
    for (int i = 0; i < manager.GetObjectCount(); ++i)
        if (manager.GetObject(i)->Is(KZorEnvironment::ClassId))
            mEnvironmentsBefore.insert(manager.GetObject(i)->GetUniqueID());
    if (const KZorObject* toneMapper = FindToneMapper(scene))
        mToneMapperBefore = toneMapper->GetUniqueID();
    for (const OrrinElement& element : CollectOrrinElements(scene)) {
        Noted noted;
        noted.id = element.object->GetUniqueID();
        noted.object = element.object;
        noted.kind = element.kind;
        noted.photometricKind = element.photometricKind;
        noted.name = element.object->GetName();
        noted.node = element.node ? element.node->GetName() : "";
        noted.implementations = element.object->GetImplementationCount();
        mElements.push_back(std::move(noted));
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

LightOutcome LightObserver::GetLightOutcome(const Noted& noted, bool alive) {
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
    const KZorProperty custom = noted.object->FindPropertyHierarchical("custom_environment", true);
    if (converted && custom.IsValid() && custom.GetSrcObjectCount() > 0)
        outcome.customEnvironment = custom.GetSrcObject(0)->GetName();
    return outcome;
}

LightReport LightObserver::Finish(const KZorScene& scene) const {
    LightReport report;
    const KZorSdkManager& manager = *scene.GetZorSdkManager();
    const ObjectIdSet idsAfter = GetLiveObjectIds(manager);
    for (const Noted& noted : mElements) {
        const bool alive = idsAfter.Contains(noted.id);
        if (noted.kind == OrrinElement::Kind::DaylightSystem)
            report.daylightSystems.push_back(DaylightSystemOutcome{noted.name, !alive});
        else
            report.lights.push_back(GetLightOutcome(noted, alive));
    }
    for (int i = 0; i < manager.GetObjectCount(); ++i) {
        const KZorObject* object = manager.GetObject(i);
        if (object->Is(KZorEnvironment::ClassId) &&
            mEnvironmentsBefore.count(object->GetUniqueID()) == 0)
            report.environmentsMade.push_back(object->GetName());
    }
    report.toneMapper = GetToneMapperOutcome(scene, mToneMapperBefore);
    return report;
}

}  // namespace zorconvert
