// The scene walk of the light conversion, the asset lookup and the two copying steps that
// every conversion shares.

#include "vlrnasset_converters/KZorOrrinLightConverter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "FlatIdSet.h"
#include "LightProperties.h"
#include "PhotometricParameters.h"
#include "vlrnassetapi/AssetInterfaces.h"
#include "vlrnconventions/SceneConventions.h"
#include "zorsdk/KZorDocument.h"
#include "zorsdk/KZorImplementation.h"
#include "zorsdk/KZorNode.h"
#include "zorsdk/KZorObject.h"
#include "zorsdk/KZorProperty.h"
#include "zorsdk/KZorSdkManager.h"
#include "zorsdk/KZorShading.h"

namespace vlrnasset_converters {

using velorin::platform::assets::IAssetDefinition;
using velorin::platform::assets::IAssetDefinitionCollection;
using velorin::platform::assets::IAssetInstance;
using velorin::platform::assets::IAssetLibrary;
using velorin::platform::assets::UTF8String;
using zorsdk_cm_infra::KString;
using zorsdk_cm_infra::KZorDocument;
using zorsdk_cm_infra::KZorEnvironment;
using zorsdk_cm_infra::KZorImplementation;
using zorsdk_cm_infra::KZorLibrary;
using zorsdk_cm_infra::KZorLight;
using zorsdk_cm_infra::KZorNode;
using zorsdk_cm_infra::KZorNodeAttribute;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorProperty;
using zorsdk_cm_infra::KZorScene;
using zorsdk_cm_infra::KZorSdkManager;

namespace {

constexpr const char* kLightAppearanceType = "lightappearance";
constexpr const char* kEnvironmentType = "environment";
using conventions::kDaylightPortalDefinition;
using conventions::kPhotometricLightDefinition;
constexpr const char* kSunAndSkyDefinition = "SunAndSky";
constexpr const char* kDefaultEnvironmentName = "Default Sun And Sky";

/// True when the candidate looks like a clone of the implementation: the same class and name,
/// and every property of the implementation, those with a value holding an equal one.
bool IsCloneOf(const KZorImplementation& candidate, const KZorImplementation& implementation) {
    if (candidate.GetRuntimeClassId() != implementation.GetRuntimeClassId() ||
        std::strcmp(candidate.GetName(), implementation.GetName()) != 0)
        return false;
    for (KZorProperty property = implementation.GetFirstProperty(); property.IsValid();
         property = implementation.GetNextProperty(property)) {
        const KZorProperty same =
            candidate.FindPropertyHierarchical(property.GetHierarchicalName().Buffer(), true);
        if (!same.IsValid()) return false;
        const bool holdsValue = property.GetPropertyDataType() != zorsdk_cm_infra::DTCompound &&
                                property.GetPropertyDataType() != zorsdk_cm_infra::DTReference;
        if (holdsValue && !same.CompareValue(property)) return false;
    }
    return true;
}

/// True when the target already carries a clone of the implementation, from an earlier
/// conversion: converting again must not attach another one.
bool HasCloneOf(const KZorObject& target, const KZorImplementation& implementation) {
    const int count = target.GetImplementationCount(nullptr);
    for (int index = 0; index < count; ++index) {
        const KZorImplementation* attached = target.GetImplementation(index, nullptr);
        if (attached && IsCloneOf(*attached, implementation)) return true;
    }
    return false;
}

/// Gives back the reference FindAssetByName handed out.
void ReleaseAsset(const KZorObject* asset) {
    // The asset is ours to release even though the lookup hands it out read-only.
    auto* definition = dynamic_cast<IAssetDefinition*>(const_cast<KZorObject*>(asset));
    if (definition) definition->Release();
}

/// One definition that a walk asks for: looked up at the first request (a missing one too) and
/// held until the walk ends, when its reference is given back.
struct DefinitionLookup {
    DefinitionLookup(const char* definitionName, const char* definitionType)
        : name(definitionName), type(definitionType) {}
    DefinitionLookup(const DefinitionLookup&) = delete;
    DefinitionLookup& operator=(const DefinitionLookup&) = delete;
    ~DefinitionLookup() {
        if (asset) ReleaseAsset(asset);
    }

    const char* name;
    const char* type;
    const KZorObject* asset = nullptr;
    std::unique_ptr<DestinationPositions> destinations;  // of asset, at its first transfer
    bool lookedUp = false;
};

/// True when every property of the object is a leaf right under its root: copying such an
/// object's properties onto an empty object gives one property for each, in the same order.
bool HasOnlyTopLevelLeaves(const KZorObject& object) {
    for (KZorProperty property = object.GetFirstProperty(); property.IsValid();
         property = object.GetNextProperty(property)) {
        if (!property.GetParent().IsRoot() || property.GetChildCount() > 0) return false;
    }
    return true;
}

/// The photometric light definition's properties with what every converted light is given
/// whatever its parameters (WriteFixedPhotometricValues) already written, on an object of a
/// manager of its own, so that nothing of it is seen in the scene's manager. A light that
/// takes a copy of each of these properties (it had none of their names) then holds the values
/// that the copy of the definition's properties and those writes give; a light that had some
/// of them still gets the writes, which give the same values again on the copies.
class PreparedPhotometricLight {
public:
    PreparedPhotometricLight() = default;
    PreparedPhotometricLight(const PreparedPhotometricLight&) = delete;
    PreparedPhotometricLight& operator=(const PreparedPhotometricLight&) = delete;
    ~PreparedPhotometricLight() {
        if (mObject) mObject->Destroy();
    }

    /// The prepared object, made at the first call; null when the definition's properties are
    /// not all leaves under its root (the copies would not match one to one), when it lacks
    /// one of the properties written (the write would go to the light's own property of that
    /// name, not to a copy), or when it could not be made.
    const KZorObject* Get(const KZorObject& definition) {
        if (mTried) return mObject;
        mTried = true;
        if (!HasOnlyTopLevelLeaves(definition) ||
            !HoldsFixedDestinations(DestinationPositions(definition, PhotometricDestinations())))
            return nullptr;
        mManager = std::make_unique<KZorSdkManager>();
        mObject = KZorObject::Create(mManager.get(), definition.GetName());
        if (!mObject) return nullptr;
        std::vector<KZorProperty> made;
        KZorProperty::CreateAll(mObject, definition, made);
        if (mObject->GetPropertyCount() != definition.GetPropertyCount()) {
            mObject->Destroy();
            mObject = nullptr;
            return nullptr;
        }
        WriteFixedPhotometricValues(LightProperties(
            *mObject, DestinationPositions(*mObject, PhotometricDestinations()), made));
        return mObject;
    }

private:
    std::unique_ptr<KZorSdkManager> mManager;
    KZorObject* mObject = nullptr;  // destroyed before its manager
    bool mTried = false;
};

}  // namespace

/// One walk over a scene, depth first along the source objects, with an explicit stack so that
/// no hierarchy is too deep for it. It keeps the objects on the current path so that a
/// connection that loops back is not followed again; an object reached along another path is
/// still converted.
class KZorOrrinSceneWalk {
public:
    KZorOrrinSceneWalk(const KZorOrrinLightConverter& converter, KZorScene& scene)
        : mConverter(converter), mScene(scene) {}

    void Run(KZorObject* start) {
        Enter(start);
        while (!mFrames.empty()) {
            // Enter may push a frame, so the top is looked up afresh at every step.
            Frame& frame = mFrames.back();
            const KZorProperty root = frame.element->GetRootProperty();
            if (frame.visiting) {
                frame.visiting = false;
                ResumeAfterVisit(frame, root);
            }
            // The count is read again at every step, since conversions add connections.
            if (frame.index >= root.GetSrcObjectCount()) {
                Leave();
                continue;
            }
            KZorObject* source = root.GetSrcObject(frame.index);
            if (!source || !MarkVisited(frame, source->GetUniqueID())) {
                frame.passedId = source ? source->GetUniqueID() : 0;
                ++frame.index;
                continue;
            }
            frame.visiting = true;
            frame.visitedId = source->GetUniqueID();
            Enter(source);
        }
    }

private:
    /// An element whose sources are being visited; it is on the current path.
    struct Frame {
        KZorObject* element = nullptr;
        std::uint64_t id = 0;
        int index = 0;
        bool visiting = false;  // the source at index is being visited
        std::uint64_t visitedId = 0;
        std::uint64_t passedId = 0;   // the source at index - 1, when index > 0
        std::size_t visitsBegin = 0;  // the frame's visited sources in mVisits, while few
        std::unique_ptr<FlatIdSet> manyVisits;
    };

    // Beyond this many visited sources an element looks them up in a hash set of its own.
    static constexpr std::size_t kFewVisits = 32;

    /// Finds where the frame goes on after a visit, which may have destroyed the visited source
    /// or others (never the frame's element: a daylight system stays while it holds an object
    /// on the path). Every source before the index has been visited, and the walk goes on at
    /// the first source not visited. A source list only loses entries (keeping the order of
    /// the others) or gains them at its end, and a conversion never connects an object visited
    /// before. So the visited source still at the index means that none before it went away:
    /// it is passed. Otherwise it went away, and while the source before the index is still
    /// the one passed there, none before it did: the next one slid into its place and the walk
    /// goes on at the index. Nothing but identities is kept of the sources, so a destroyed one
    /// is never touched.
    void ResumeAfterVisit(Frame& frame, const KZorProperty& root) const {
        const KZorObject* atIndex = root.GetSrcObject(frame.index);
        if (atIndex && atIndex->GetUniqueID() == frame.visitedId) {
            frame.passedId = frame.visitedId;
            ++frame.index;
            return;
        }
        if (frame.index > 0) {
            const KZorObject* before = root.GetSrcObject(frame.index - 1);
            if (!before || before->GetUniqueID() != frame.passedId) ResumeAfterLoss(frame, root);
        }
    }

    /// The visit destroyed sources before the index. Those visited that stay are still the
    /// first ones, in their order, and every source after them is one not visited (those the
    /// visit slid down, then those it added at the end: a conversion connects only objects it
    /// makes, never one visited before). So the walk goes on after the last visited source,
    /// found by going back from the index over the sources that slid into the gap: this costs
    /// as many steps as sources went away, not a new pass from the first source.
    void ResumeAfterLoss(Frame& frame, const KZorProperty& root) const {
        int at = std::min(frame.index + 1, root.GetSrcObjectCount());
        while (at > 0) {
            const KZorObject* source = root.GetSrcObject(at - 1);
            if (source && WasVisited(frame, source->GetUniqueID())) break;
            --at;
        }
        frame.index = at;
        frame.passedId = at > 0 ? root.GetSrcObject(at - 1)->GetUniqueID() : 0;
    }

    /// Converts the element and, unless it ends the walk there, puts it on the path so that
    /// its sources are visited next.
    void Enter(KZorObject* element) {
        if (IsAssetInstance(*element)) return;
        const std::uint64_t id = element->GetUniqueID();
        if (mOnPath.Contains(id)) return;

        const bool isLight = element->Is(KZorLight::ClassId);
        if (mConverter.IsOrrinDaylightSystem(*element)) {
            // Nothing below the daylight system is converted, whether or not it is removed.
            if (!isLight && !ConvertDaylightSystem()) return;
            if (isLight) ConvertLight(*element);
            if (!SystemTouchesPath(*element)) mConverter.DeleteDaylightSystem(element);
            return;
        }
        if (isLight) ConvertLight(*element);

        mOnPath.Insert(id);
        Frame frame;
        frame.element = element;
        frame.id = id;
        frame.visitsBegin = mVisits.size();
        mFrames.push_back(std::move(frame));
    }

    /// True when the object is an asset instance, which the walk does not enter. A cross cast
    /// costs hundreds of instructions; the type's answer is looked up after the first one.
    bool IsAssetInstance(KZorObject& object) {
        const std::type_info* type = &typeid(object);
        for (const auto& [known, isInstance] : mAssetInstanceTypes)
            if (known == type) return isInstance;
        const bool isInstance = dynamic_cast<IAssetInstance*>(&object) != nullptr;
        mAssetInstanceTypes.emplace_back(type, isInstance);
        return isInstance;
    }

    void Leave() {
        mOnPath.Erase(mFrames.back().id);
        mVisits.resize(mFrames.back().visitsBegin);
        mFrames.pop_back();
    }

    /// True when the frame has visited the source.
    bool WasVisited(const Frame& frame, std::uint64_t sourceId) const {
        if (frame.manyVisits) return frame.manyVisits->Contains(sourceId);
        const auto begin = mVisits.begin() + static_cast<std::ptrdiff_t>(frame.visitsBegin);
        return std::find(begin, mVisits.end(), sourceId) != mVisits.end();
    }

    /// Records that the top frame visits the source; false when it did so before.
    bool MarkVisited(Frame& frame, std::uint64_t sourceId) {
        if (frame.manyVisits) return frame.manyVisits->Insert(sourceId);
        const auto begin = mVisits.begin() + static_cast<std::ptrdiff_t>(frame.visitsBegin);
        if (std::find(begin, mVisits.end(), sourceId) != mVisits.end()) return false;
        mVisits.push_back(sourceId);
        if (mVisits.size() - frame.visitsBegin > kFewVisits) {
            frame.manyVisits = std::make_unique<FlatIdSet>();
            for (std::size_t i = frame.visitsBegin; i < mVisits.size(); ++i)
                frame.manyVisits->Insert(mVisits[i]);
            mVisits.resize(frame.visitsBegin);
        }
        return true;
    }

    /// True when an object that removing the daylight system would destroy is on the current
    /// path (only a connection that loops back into the system does that): it then stays.
    bool SystemTouchesPath(const KZorObject& system) const {
        const auto* node = dynamic_cast<const KZorNode*>(&system);
        if (!node || node->GetChildCount(false) != 1) return false;
        const KZorNode* child = node->GetChild(0);
        if (!child) return false;
        if (mOnPath.Contains(child->GetUniqueID())) return true;
        if (child->GetChildCount(false) != 2) return false;
        for (int i = 0; i < 2; ++i) {
            const KZorNode* grandchild = child->GetChild(i);
            if (grandchild && mOnPath.Contains(grandchild->GetUniqueID())) return true;
        }
        return false;
    }

    void ConvertLight(KZorObject& light) {
        auto* attribute = dynamic_cast<KZorNodeAttribute*>(&light);
        KZorObject* node = attribute ? attribute->GetNode(0) : nullptr;

        // The markers on the light win over those on its node.
        PhotometricParameters parameters(&light, &mPlaces);
        if (!parameters.IsPhotometric() && node) parameters = PhotometricParameters(node, &mPlaces);
        if (parameters.IsPhotometric()) {
            const KZorObject* asset = Definition(mPhotometricLight);
            if (!asset) return;
            const KZorObject* prepared = mPreparedPhotometricLight.Get(*asset);
            const KZorObject& properties = prepared ? *prepared : *asset;
            // The writes below find the light's new properties among those the copy gave back.
            const int before = light.GetPropertyCount();
            CopyDefinitionProperties(properties, light, mCopied);
            const bool allCopied =
                prepared && light.GetPropertyCount() - before == prepared->GetPropertyCount();
            if (!mPhotometricLight.destinations) {
                mPhotometricLight.destinations =
                    std::make_unique<DestinationPositions>(properties, PhotometricDestinations());
            }
            TransferPhotometricValues(
                parameters, LightProperties(light, *mPhotometricLight.destinations, mCopied),
                allCopied);
            mConverter.CopyAssetImplementation(*asset, light, mScene);
        } else if (mConverter.IsOrrinDaylightPortal(light) ||
                   (node && mConverter.IsOrrinDaylightPortal(*node))) {
            const KZorObject& source = mConverter.IsOrrinDaylightPortal(light) ? light : *node;
            const KZorObject* asset = Definition(mDaylightPortal);
            if (!asset) return;
            mConverter.CopyCreateAllProperties(*asset, light);
            mConverter.CopyDaylightPortalPropertyValues(source, light);
            mConverter.CopyAssetImplementation(*asset, light, mScene);
        }
    }

    const KZorObject* Definition(DefinitionLookup& lookup) {
        if (!lookup.lookedUp) {
            lookup.lookedUp = true;
            lookup.asset = mConverter.FindAssetByName(lookup.name, lookup.type);
        }
        return lookup.asset;
    }

    /// Gives the scene's environment the "SunAndSky" definition, making the environment when
    /// the scene has none. The new environment becomes a source object of the scene, so that
    /// a second daylight system, or a later conversion, finds it instead of making another.
    /// Without the definition nothing is changed and the result is false: the daylight system
    /// must then stay, or its settings would be lost.
    bool ConvertDaylightSystem() {
        const KZorObject* asset = Definition(mSunAndSky);
        if (!asset) return false;

        KZorObject* environment = nullptr;
        const KZorProperty sceneRoot = mScene.GetRootProperty();
        if (sceneRoot.GetSrcObjectCount(KZorEnvironment::ClassId) > 0)
            environment = sceneRoot.GetSrcObject(KZorEnvironment::ClassId, 0);
        if (!environment) {
            environment = KZorEnvironment::Create(mConverter.mManager, kDefaultEnvironmentName);
            if (environment) mScene.ConnectSrcObject(environment);
        }

        if (environment) {
            mConverter.CopyCreateAllProperties(*asset, *environment);
            mConverter.CopyAssetImplementation(*asset, *environment, mScene);
        }
        return environment != nullptr;
    }

    const KZorOrrinLightConverter& mConverter;
    KZorScene& mScene;
    // The walk changes no asset library, so each definition is looked up once, when first
    // needed, and its reference is given back when the walk ends.
    DefinitionLookup mPhotometricLight{kPhotometricLightDefinition, kLightAppearanceType};
    DefinitionLookup mDaylightPortal{kDaylightPortalDefinition, kLightAppearanceType};
    DefinitionLookup mSunAndSky{kSunAndSkyDefinition, kEnvironmentType};
    PreparedPhotometricLight mPreparedPhotometricLight;  // after mPhotometricLight: goes first
    std::vector<Frame> mFrames;
    FlatIdSet mOnPath;
    // Whether objects of a dynamic type are asset instances, by type: the cast's answer
    // depends on the type alone, and a scene holds objects of a few types only.
    std::vector<std::pair<const std::type_info*, bool>> mAssetInstanceTypes;
    std::vector<std::uint64_t> mVisits;
    std::vector<KZorProperty> mCopied;  // the properties the last copy gave the light
    ParameterPlaces mPlaces;            // where the lights' Orrin parameters stood so far
};

KZorOrrinLightConverter::KZorOrrinLightConverter(KZorSdkManager& manager) noexcept
    : mManager(&manager) {}

void KZorOrrinLightConverter::Convert(KZorScene* scene) const noexcept try {
    if (!scene) return;
    KZorNode* root = scene->GetRootNode();
    if (root) ConvertSceneElementRecursive(root, *scene);
} catch (...) {
    // A failure inside the SDK or the asset library ends the walk; what was converted stays.
    return;
}

void KZorOrrinLightConverter::ConvertSceneElementRecursive(KZorObject* element,
                                                           KZorScene& scene) const {
    if (!element) return;
    KZorOrrinSceneWalk(*this, scene).Run(element);
}

const KZorObject* KZorOrrinLightConverter::FindAssetByName(const char* name,
                                                           const char* assetType) const {
    const bool matchesAny = !name || !*name;
    const UTF8String type(assetType ? assetType : "");
    for (int index = 0; index < mManager->GetSrcObjectCount(static_cast<KZorDocument*>(nullptr));
         ++index) {
        KZorDocument* document = mManager->GetSrcObject(static_cast<KZorDocument*>(nullptr), index);
        if (!document || !document->Is(KZorLibrary::ClassId)) continue;
        auto* library = dynamic_cast<IAssetLibrary*>(dynamic_cast<KZorLibrary*>(document));
        if (!library) continue;

        IAssetDefinitionCollection* definitions = library->FindDefinitionsByAssetType(type);
        if (!definitions) continue;
        while (definitions->HasMore()) {
            IAssetDefinition* definition = definitions->Next();
            if (!definition) continue;
            const auto* object = dynamic_cast<const KZorObject*>(definition);
            if (!object) {
                definition->Release();
                continue;
            }
            UTF8String definitionName;
            definition->GetName(definitionName);
            if (matchesAny || (!definitionName.isEmpty() &&
                               KString(definitionName.c_str()).CompareNoCase(name) == 0)) {
                library->ReleaseCollection(definitions);
                return object;
            }
            definition->Release();
        }
        library->ReleaseCollection(definitions);
    }
    return nullptr;
}

void KZorOrrinLightConverter::CopyCreateAllProperties(const KZorObject& asset,
                                                      KZorObject& target) const {
    std::vector<KZorProperty> copied;
    CopyDefinitionProperties(asset, target, copied);
}

void KZorOrrinLightConverter::CopyAssetImplementation(const KZorObject& asset, KZorObject& target,
                                                      KZorScene& scene) const {
    const int count = asset.GetImplementationCount(nullptr);
    for (int index = 0; index < count; ++index) {
        const KZorImplementation* implementation = asset.GetImplementation(index, nullptr);
        if (!implementation || HasCloneOf(target, *implementation)) continue;
        KZorObject* clone = implementation->Clone(&scene, KZorObject::eReferenceClone);
        if (!clone || !clone->Is(KZorImplementation::ClassId)) continue;
        if (auto* clonedImplementation = dynamic_cast<KZorImplementation*>(clone))
            target.AddImplementation(clonedImplementation);
    }
}

}  // namespace vlrnasset_converters
