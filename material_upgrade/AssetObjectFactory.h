#pragma once

#include <map>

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
    // Keyed by address only; the assets are never called through the map.
    std::map<const velorin::platform::assets::IAssetInstance*, zorsdk_cm_infra::KZorObject*>
        objectsByAsset;
};

}  // namespace vlrnasset_converters
