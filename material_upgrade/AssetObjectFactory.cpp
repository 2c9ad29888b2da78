#include "AssetObjectFactory.h"

#include <array>
#include <cstring>
#include <string>

#include "velorin/platform/core/string/UTF8String.h"
#include "vlrnassetapi/AssetInterfaces.h"
#include "vlrnconventions/SceneConventions.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters {

using velorin::platform::assets::IAssetDefinition;
using velorin::platform::assets::IAssetInstance;
using velorin::platform::assets::IAssetSchema;
using velorin::platform::core::string::UTF8String;
using zorsdk_cm_infra::DTString;
using zorsdk_cm_infra::eZorPropertyAssetType;
using zorsdk_cm_infra::eZorString;
using zorsdk_cm_infra::KString;
using zorsdk_cm_infra::kZorClassId;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorProperty;
using zorsdk_cm_infra::KZorSdkManager;

namespace {

struct AssetTypeClassName {
    const char* assetType;
    const char* className;
};

// The SDK class that represents each asset type.
constexpr std::array<AssetTypeClassName, 9> kAssetTypeClassNames = {{
    {"texture", "KZorTexture"},
    {"materialappearance", "KZorSurfaceMaterial"},
    {"lightappearance", "KZorLight"},
    {"proceduralgeometry", "KZorProceduralGeometry"},
    {"sceneeffect", "KZorSceneEffect"},
    {"swatchscene", "KZorSwatchScene"},
    {"environment", "KZorEnvironment"},
    {"RPCGeometry", "RPCGeometry"},
    {"physicalmaterial", "KZorObject"},
}};

constexpr const char* kDefaultClassName = "KZorObject";

}  // namespace

const char* AssetObjectFactory::GetClassNameForAssetType(const char* assetType) {
    if (!assetType) return kDefaultClassName;
    for (const AssetTypeClassName& row : kAssetTypeClassNames) {
        if (std::strcmp(row.assetType, assetType) == 0) return row.className;
    }
    return kDefaultClassName;
}

KZorObject* AssetObjectFactory::MakeObject(IAssetInstance* asset, KZorSdkManager* manager,
                                           std::string& assetType, bool& made) {
    made = false;
    const auto known = objectsByAsset.find(asset);
    if (known != objectsByAsset.end()) return known->second;

    UTF8String type;
    if (const IAssetSchema* schema = asset->GetSchema()) schema->GetAssetType(type);

    UTF8String objectName;
    if (IAssetDefinition* definition = asset->GetDefinition()) {
        definition->GetName(objectName);
        definition->Release();
    }

    const kZorClassId classId = manager->FindClass(GetClassNameForAssetType(type.c_str()));
    if (!classId.IsValid()) return nullptr;

    KZorObject* object = manager->CreateClass(classId, objectName.c_str(), nullptr, nullptr);
    if (object && !object->Is(KZorObject::ClassId)) object = nullptr;

    // Recorded before the properties are converted, so that a connected asset that leads back
    // to this one finds its (still incomplete) object instead of being converted again.
    objectsByAsset.emplace(asset, object);
    if (!object) return nullptr;
    assetType = type.c_str();
    made = true;
    return object;
}

void AssetObjectFactory::MarkAssetType(KZorObject& object, const std::string& assetType) {
    // Every object made here is marked with its asset type, after its other properties. The
    // marker tells a Tessel 2 object from a legacy one of the same class, so that a scene
    // upgraded before is not upgraded again.
    KZorProperty marker =
        KZorProperty::Create(&object, conventions::kAssetTypeMarker, DTString, "", true, nullptr);
    const KString value(assetType.c_str());
    marker.Set(&value, eZorString, true);
    marker.ModifyFlag(eZorPropertyAssetType, true);
}

KZorObject* AssetObjectFactory::CreateObject(IAssetInstance* asset, KZorSdkManager* manager) {
    if (!asset || !manager) return nullptr;
    std::string assetType;
    bool made = false;
    KZorObject* object = MakeObject(asset, manager, assetType, made);
    if (made) ConvertDepthFirst(asset, object, &assetType, manager);
    return object;
}

}  // namespace vlrnasset_converters
