#pragma once

#include <map>
#include <string>

namespace zorsdk_cm_infra {
class KZorObject;
class KZorSdkManager;
}  // namespace zorsdk_cm_infra

namespace velorin::platform::assets {
class IAssetInstance;
}

namespace vlrnasset_converters {

/// Turns asset instances into scene objects: an object of the SDK class that the asset type
/// calls for, named after the asset's definition, with one scene property per asset property
/// and the connected assets turned into objects of their own and connected to those
/// properties. Within one factory every asset becomes at most one object, so that an asset
/// reached twice, or again through its own connections, yields the same object.
///
/// One factory serves the upgrade of one legacy object. It holds no references on the assets
/// it has seen; the objects it makes belong to the SDK and stay when the factory goes.
class AssetObjectFactory {
public:
    AssetObjectFactory() = default;
    AssetObjectFactory(const AssetObjectFactory&) = delete;
    AssetObjectFactory& operator=(const AssetObjectFactory&) = delete;

    /// The scene object for the asset: the one made before by this factory (the asset is then
    /// not asked again), or a new one with its properties converted. Null when the asset or the
    /// manager is null, the class is not registered with the manager (nothing is remembered, so
    /// a later call tries again), or the manager makes no object (remembered as null).
    zorsdk_cm_infra::KZorObject* CreateObject(velorin::platform::assets::IAssetInstance* asset,
                                              zorsdk_cm_infra::KZorSdkManager* manager);

    /// Gives object one scene property per property of the asset, in the asset's order: name,
    /// data type and value converted from the asset property, its flag word, a
    /// "connectionEnabled" = false child when its connection is switched off, and the objects
    /// of its connected assets as source objects. Properties of an unknown type code, or whose
    /// value is missing or not of the interface the type code names, are left out.
    void ConvertProperties(velorin::platform::assets::IAssetInstance* asset,
                           zorsdk_cm_infra::KZorObject* object,
                           zorsdk_cm_infra::KZorSdkManager* manager);

    /// The unit name ("m", "cm", "inch", ...) of a distance unit code of the asset API, or null
    /// when the code is not a distance unit.
    static const char* GetDistanceUnitName(int unitCode);

    /// The SDK class name for an asset type ("texture" gives "KZorTexture"); "KZorObject" for a
    /// type not in the table. The match is exact and case-sensitive.
    static const char* GetClassNameForAssetType(const char* assetType);

private:
    /// Steps before the properties: the object already made for the asset (made is false), or
    /// a new object of the asset's class (made is true, assetType its type), or null.
    zorsdk_cm_infra::KZorObject* MakeObject(velorin::platform::assets::IAssetInstance* asset,
                                            zorsdk_cm_infra::KZorSdkManager* manager,
                                            std::string& assetType, bool& made);
    /// Adds the "assettype" marker property, holding assetType, to an object made here.
    static void MarkAssetType(zorsdk_cm_infra::KZorObject& object, const std::string& assetType);
    /// Converts the asset's properties onto object and, depth first, those of every connected
    /// asset that gets a new object, with a stack of its own rather than the call stack, so
    /// that however deep assets are connected the conversion needs no more call stack. An
    /// object made for a connected asset is marked with its asset type once its properties are
    /// done; markType, when not null, marks object itself the same way.
    void ConvertDepthFirst(velorin::platform::assets::IAssetInstance* asset,
                           zorsdk_cm_infra::KZorObject* object, const std::string* markType,
                           zorsdk_cm_infra::KZorSdkManager* manager);

    // Keyed by address only; the assets are never called through the map.
    std::map<const velorin::platform::assets::IAssetInstance*, zorsdk_cm_infra::KZorObject*>
        objectsByAsset;
};

}  // namespace vlrnasset_converters
