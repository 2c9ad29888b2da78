// The scene walk of the light conversion, the asset lookup and the two copying steps that
// every conversion shares.

#include "vlrnasset_converters/KZorOrrinLightConverter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "vlrnassetapi/AssetInterfaces.h"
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
constexpr const char* kPhotometricLightDefinition = "GenericPhotometricLight";
constexpr const char* kDaylightPortalDefinition = "DaylightPortal";
constexpr const char* kSunAndSkyDefinition = "SunAndSky";
constexpr const char* kDefaultEnvironmentName = "Default Sun And Sky";

char FoldAsciiCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Byte-wise equality with ASCII letters folded to one case.
bool EqualsIgnoringAsciiCase(const char* a, const char* b) {
    const std::size_t length = std::strlen(a);
    if (length != std::strlen(b)) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
    return true;
}

/// Gives back the reference FindAssetByName handed out.
void ReleaseAsset(const KZorObject* asset) {
    // The asset is ours to release even though the lookup hands it out read-only.
    auto* definition = dynamic_cast<IAssetDefinition*>(const_cast<KZorObject*>(asset));
    if (definition) definition->Release();
}

}  // namespace

/// One walk over a scene. It keeps the objects on the current path so that a connection that
/// loops back is not followed again; an object reached along another path is still converted.
class KZorOrrinSceneWalk {
public:
    KZorOrrinSceneWalk(const KZorOrrinLightConverter& converter, KZorScene& scene)
        : mConverter(converter), mScene(scene) {}

    void Visit(KZorObject* element) {
        if (dynamic_cast<IAssetInstance*>(element)) return;
        const std::uint64_t id = element->GetUniqueID();
        if (std::find(mPath.begin(), mPath.end(), id) != mPath.end()) return;

        const bool isLight = element->Is(KZorLight::ClassId);
        const bool isDaylightSystem = mConverter.IsOrrinDaylightSystem(*element);
        if (isLight)
            ConvertLight(*element);
        else if (isDaylightSystem)
            ConvertDaylightSystem();
        if (isDaylightSystem) {
            // Whether or not it is removed, nothing below the daylight system is converted.
            mConverter.DeleteDaylightSystem(element);
            return;
        }

        mPath.push_back(id);
        VisitSources(*element);
        mPath.pop_back();
    }

private:
    /// Visits the element's source objects in index order. The count is read again at every
    /// step, since conversions add connections. A visit may also destroy the source it visits
    /// (or others): the next source then slides into its index, so the index only moves on
    /// while the visited source is still there, and sources already visited are skipped.
    void VisitSources(KZorObject& element) {
        std::unordered_set<std::uint64_t> visited;
        for (int index = 0; index < element.GetRootProperty().GetSrcObjectCount();) {
            KZorObject* source = element.GetRootProperty().GetSrcObject(index);
            if (!source) {
                ++index;
                continue;
            }
            const std::uint64_t sourceId = source->GetUniqueID();
            if (!visited.insert(sourceId).second) {
                ++index;
                continue;
            }
            Visit(source);
            KZorObject* atIndex = element.GetRootProperty().GetSrcObject(index);
            if (atIndex && atIndex->GetUniqueID() == sourceId)
                ++index;
            else
                index = 0;  // sources moved: look again from the start, skipping those visited
        }
    }

    void ConvertLight(KZorObject& light) {
        auto* attribute = dynamic_cast<KZorNodeAttribute*>(&light);
        KZorObject* node = attribute ? attribute->GetNode(0) : nullptr;

        if (mConverter.IsOrrinPhotometricLight(&light) ||
            mConverter.IsOrrinPhotometricLight(node)) {
            KZorObject* source = mConverter.IsOrrinPhotometricLight(&light) ? &light : node;
            const KZorObject* asset =
                mConverter.FindAssetByName(kPhotometricLightDefinition, kLightAppearanceType);
            if (!asset) return;
            mConverter.CopyCreateAllProperties(*asset, light);
            mConverter.PhotometricTransferPropertyValues(source, &light);
            mConverter.CopyAssetImplementation(*asset, light, mScene);
            ReleaseAsset(asset);
        } else if (mConverter.IsOrrinDaylightPortal(light) ||
                   (node && mConverter.IsOrrinDaylightPortal(*node))) {
            const KZorObject& source = mConverter.IsOrrinDaylightPortal(light) ? light : *node;
            const KZorObject* asset =
                mConverter.FindAssetByName(kDaylightPortalDefinition, kLightAppearanceType);
            if (!asset) return;
            mConverter.CopyCreateAllProperties(*asset, light);
            mConverter.CopyDaylightPortalPropertyValues(source, light);
            mConverter.CopyAssetImplementation(*asset, light, mScene);
            ReleaseAsset(asset);
        }
    }

    /// Gives the scene's environment the "SunAndSky" definition, making the environment when
    /// the scene has none. The new environment becomes a source object of the scene, so that
    /// a second daylight system, or a later conversion, finds it instead of making another.
    void ConvertDaylightSystem() {
        const KZorObject* asset =
            mConverter.FindAssetByName(kSunAndSkyDefinition, kEnvironmentType);

        KZorObject* environment = nullptr;
        const KZorProperty sceneRoot = mScene.GetRootProperty();
        if (sceneRoot.GetSrcObjectCount(KZorEnvironment::ClassId) > 0)
            environment = sceneRoot.GetSrcObject(KZorEnvironment::ClassId, 0);
        if (!environment) {
            environment = KZorEnvironment::Create(mConverter.mManager, kDefaultEnvironmentName);
            if (environment) mScene.ConnectSrcObject(environment);
        }

        if (asset && environment) {
            mConverter.CopyCreateAllProperties(*asset, *environment);
            mConverter.CopyAssetImplementation(*asset, *environment, mScene);
        }
        ReleaseAsset(asset);
    }

    const KZorOrrinLightConverter& mConverter;
    KZorScene& mScene;
    std::vector<std::uint64_t> mPath;
};

KZorOrrinLightConverter::KZorOrrinLightConverter(KZorSdkManager& manager) : mManager(&manager) {}

void KZorOrrinLightConverter::Convert(KZorScene* scene) const {
    if (!scene) return;
    KZorNode* root = scene->GetRootNode();
    if (root) ConvertSceneElementRecursive(root, *scene);
}

void KZorOrrinLightConverter::ConvertSceneElementRecursive(KZorObject* element,
                                                           KZorScene& scene) const {
    if (!element) return;
    KZorOrrinSceneWalk(*this, scene).Visit(element);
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
                               EqualsIgnoringAsciiCase(definitionName.c_str(), name))) {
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
    for (KZorProperty property = asset.GetFirstProperty(); property.IsValid();
         property = asset.GetNextProperty(property))
        KZorProperty::Create(&target, property, true);
}

void KZorOrrinLightConverter::CopyAssetImplementation(const KZorObject& asset, KZorObject& target,
                                                      KZorScene& scene) const {
    const int count = asset.GetImplementationCount(nullptr);
    for (int index = 0; index < count; ++index) {
        const KZorImplementation* implementation = asset.GetImplementation(index, nullptr);
        if (!implementation) continue;
        KZorObject* clone = implementation->Clone(&scene, KZorObject::eReferenceClone);
        if (!clone || !clone->Is(KZorImplementation::ClassId)) continue;
        if (auto* clonedImplementation = dynamic_cast<KZorImplementation*>(clone))
            target.AddImplementation(clonedImplementation);
    }
}

}  // namespace vlrnasset_converters
