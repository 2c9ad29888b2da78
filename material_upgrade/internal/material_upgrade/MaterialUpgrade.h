#pragma once

// The material upgrade's steps, for the scene processor that drives them: one legacy object at
// a time becomes a Tessel 2 object made from an asset library. Internal to the plug-in (not
// installed); the processor's private steps of the same names forward to these.

#include <unordered_map>
#include <vector>

#include "velorin/platform/core/string/UTF8String.h"
#include "zorsdk/KString.h"

namespace zorsdk_cm_infra {
class KZorObject;
class KZorSdkManager;
}  // namespace zorsdk_cm_infra

namespace velorin::platform::assets {
class IAssetDefinition;
class IAssetLibrary;
}  // namespace velorin::platform::assets

namespace vlrnasset_converters::material_upgrade {

/// What one upgrade works with. The manager makes the new objects; the library is not owned
/// and must stay alive while the upgrade runs. With replacePhongLambert a Phong or Lambert
/// material without a definition of its own becomes a Generic one.
struct UpgradeSettings {
    zorsdk_cm_infra::KZorSdkManager* sdkManager = nullptr;
    const velorin::platform::assets::IAssetLibrary* assetLibrary = nullptr;
    bool replacePhongLambert = false;
};

/// The objects made from definitions during one upgrade. Every instance a definition makes
/// carries the definition's values, so the object converted from the first one serves every
/// further legacy object of that definition: a clone of it has the same class, name,
/// properties, values and flags as a conversion of a new instance. An object made with
/// connected assets is not kept (its connected objects are its own), nor is a definition that
/// gave no object; those are converted afresh each time.
class PreparedObjects {
public:
    struct Prepared {
        zorsdk_cm_infra::KZorObject* object = nullptr;  // the object to clone; null: afresh
        bool metallicPaint = false;
    };

    PreparedObjects() = default;
    PreparedObjects(const PreparedObjects&) = delete;
    PreparedObjects& operator=(const PreparedObjects&) = delete;
    // The kept objects were never part of the scene.
    ~PreparedObjects();

    // Definitions are told apart by address only; the library keeps them alive while it is set.
    const Prepared* Find(const velorin::platform::assets::IAssetDefinition* definition) const;
    void Add(const velorin::platform::assets::IAssetDefinition* definition,
             zorsdk_cm_infra::KZorObject* object, bool metallicPaint);

private:
    std::unordered_map<const velorin::platform::assets::IAssetDefinition*, Prepared> mByDefinition;
    std::vector<zorsdk_cm_infra::KZorObject*> mMade;  // in the order made, destroyed in that order
};

/// Replaces one legacy object by a Tessel 2 object made from the definition called name (the
/// legacy object's own name when empty). The legacy object stays untouched when no new object
/// can be made. With prepared objects (may be null) an object made before for the same
/// definition is cloned instead of converting a new asset instance.
void ReplaceWithTessel2Materials(const UpgradeSettings& settings, PreparedObjects* prepared,
                                 zorsdk_cm_infra::KZorObject* legacyObject,
                                 velorin::platform::core::string::UTF8String name);

/// Carries the legacy object's name, property values and property connections onto the new
/// object. prefix is the lower-case legacy texture kind ("bitmap", ...) or empty;
/// metallicPaint tells that the new asset is a metallic paint; with replacePhongLambert a
/// Phong or Lambert legacy material gives only its diffuse colour and maps.
void CopyProperties(zorsdk_cm_infra::KZorObject* newObject,
                    zorsdk_cm_infra::KZorObject* legacyObject,
                    const zorsdk_cm_infra::KString& prefix, bool metallicPaint,
                    bool replacePhongLambert);

/// Moves every connection of the legacy object onto the new object, binds the new object to
/// the nodes that used the legacy one as a material, and makes a new light the attribute of
/// the legacy light's node.
void CopyConnections(zorsdk_cm_infra::KZorObject* newObject,
                     zorsdk_cm_infra::KZorObject* legacyObject);

/// Rebuilds the node's material list with the new object in the legacy object's place and
/// resets the material layer element of layer 0 of the node's layer container. A node without
/// a layer container, or whose container has no layer 0, is left unchanged.
void BindMaterialToNode(zorsdk_cm_infra::KZorObject* newObject, zorsdk_cm_infra::KZorObject* node,
                        zorsdk_cm_infra::KZorObject* legacyObject);

}  // namespace vlrnasset_converters::material_upgrade
