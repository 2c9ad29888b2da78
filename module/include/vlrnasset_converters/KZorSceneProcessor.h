#pragma once

#include "velorin/platform/core/string/UTF8String.h"
#include "vlrnasset_converters/Export.h"
#include "zorsdk/KString.h"
#include "zorsdk/KZorClassId.h"
#include "zorsdk/KZorObject.h"
#include "zorsdk/KZorQuery.h"

namespace zorsdk_cm_infra {
class KZorScene;
class KZorSdkManager;
}  // namespace zorsdk_cm_infra

namespace velorin::platform::assets {
class IAssetLibrary;
}

namespace vlrnasset_converters {

namespace material_upgrade {
class NameLookup;  // the upgrade's own, internal to the plug-in
}  // namespace material_upgrade

/// Upgrades the legacy (Tessel 1) materials of a scene to Tessel 2 objects made from an asset
/// library. Registered with the SDK manager by Module_ConvertersInit under the class name
/// "KZORSceneProcessor"; processors are created, cloned and destroyed through the manager.
///
/// Use: SetAssetLibrary, then Process once per scene.
///
/// No operation lets an exception out to the host: a failure inside the SDK or the asset
/// library gives the operation's null or false result.
class VLRN_CONVERTERS_API KZorSceneProcessor : public zorsdk_cm_infra::KZorObject {
public:
    /// The class id handed out at registration; the invalid id while the class is not
    /// registered.
    static zorsdk_cm_infra::kZorClassId ClassId;

    /// A new processor made by the manager, or whatever the manager gives for ClassId (null
    /// when the class is not registered with it).
    static KZorSceneProcessor* Create(zorsdk_cm_infra::KZorSdkManager* manager,
                                      const char* name) noexcept;
    /// As above with the container's manager; the new processor is connected to the container
    /// as a source object. Null for a null container.
    static KZorSceneProcessor* Create(zorsdk_cm_infra::KZorObject* container,
                                      const char* name) noexcept;
    /// A new processor made by the manager from source (its SDK-level state only), or null.
    static KZorSceneProcessor* CreateForClone(zorsdk_cm_infra::KZorSdkManager* manager,
                                              const char* name,
                                              const KZorSceneProcessor* source) noexcept;
    /// The creation callback registered with the manager: allocates a processor and constructs
    /// it from source (which may be null). The file type and sub-type names are ignored.
    static zorsdk_cm_infra::KZorObject* SdkManagerCreate(zorsdk_cm_infra::KZorSdkManager* manager,
                                                         const char* name,
                                                         const zorsdk_cm_infra::KZorObject* source,
                                                         const char* fileType,
                                                         const char* fileSubType) noexcept;

    /// A detached copy (see KZorObject) that carries the other's manager, asset library and
    /// flags as well. The one operation that can throw: a constructor has no failure result, so
    /// a failure of the SDK's copy of the object (an allocation) reaches the caller.
    KZorSceneProcessor(const KZorSceneProcessor& other);
    /// Frees the processor; the asset library is not the processor's and stays.
    ~KZorSceneProcessor() override;

    /// ClassId, the id the class was registered under.
    zorsdk_cm_infra::kZorClassId GetClassId() const override;

    /// A clone made through the SDK. It has the SDK-level state of this processor and none of
    /// its own fields (no asset library, both flags false). Null when the SDK gives no clone or
    /// a clone of another class (which is destroyed).
    KZorSceneProcessor* TypedClone(zorsdk_cm_infra::KZorObject* container = nullptr,
                                   ECloneType cloneType = eDeepClone) const noexcept;
    /// Destroys the processor through the SDK (not recursive, no dependents).
    void Destroy() noexcept;
    /// The library Tessel 2 objects are made from; not owned, kept alive by the caller while
    /// the processor works. Null is accepted and makes Process fail.
    void SetAssetLibrary(const velorin::platform::assets::IAssetLibrary* library) noexcept;

    /// Replaces every legacy object that comes from the scene's library document "VLRNLibrary"
    /// (in that document and in the scene) by a Tessel 2 object. With replacePhongLambert the
    /// scene's own Phong and Lambert materials are replaced as well; with connectToScene the
    /// processor is connected to the scene as a source object, whatever the outcome.
    /// False when there is no scene, no asset library or no library document; true otherwise,
    /// also when the library document is the base asset library and nothing is replaced.
    /// False as well when the SDK or the asset library fails with an exception on the way: the
    /// upgrade ends there, and the objects replaced before stay replaced.
    bool Process(zorsdk_cm_infra::KZorScene* scene, bool replacePhongLambert,
                 bool connectToScene) noexcept;

protected:
    KZorSceneProcessor(zorsdk_cm_infra::KZorSdkManager& manager, const char* name);
    void Destruct(bool recursive, bool dependents) override;

private:
    // Grants the unit tests access to the private fields and the legacy filter.
    friend class KZorSceneProcessorTestAccess;

    /// Matches the legacy object classes: environments, lights, procedural geometry, surface
    /// materials, textures, swatch scenes and scene effects.
    zorsdk_cm_infra::KZorCriteria GetTessel1MaterialsFilter() const;
    // The upgrade steps below are the material upgrade's; each forwards to it with this
    // processor's manager, asset library and replacePhongLambert flag.

    /// Replaces one legacy object by a Tessel 2 object made from the definition called name
    /// (the legacy object's own name when empty). The legacy object stays untouched when no
    /// new object can be made.
    void ReplaceWithTessel2Materials(zorsdk_cm_infra::KZorObject* legacyObject,
                                     velorin::platform::core::string::UTF8String name);
    /// The same for each legacy object looked up under one name, given the same lookup of
    /// that name: what depends on the name alone (the definition, the texture prefix) is found
    /// once.
    void ReplaceWithTessel2Materials(zorsdk_cm_infra::KZorObject* legacyObject,
                                     material_upgrade::NameLookup& lookup);
    /// Carries the legacy object's name, property values and property connections onto the
    /// new object. prefix is the lower-case legacy texture kind ("bitmap", ...) or empty;
    /// metallicPaint tells that the new asset is a metallic paint.
    void CopyProperties(zorsdk_cm_infra::KZorObject* newObject,
                        zorsdk_cm_infra::KZorObject* legacyObject, zorsdk_cm_infra::KString prefix,
                        bool metallicPaint);
    /// Moves every connection of the legacy object onto the new object, binds the new object
    /// to the nodes that used the legacy one as a material, and makes a new light the
    /// attribute of the legacy light's node.
    void CopyConnections(zorsdk_cm_infra::KZorObject* newObject,
                         zorsdk_cm_infra::KZorObject* legacyObject);
    /// Rebuilds the node's material list with the new object in the legacy object's place and
    /// resets the material layer element of layer 0 of the node's layer container. A node
    /// without a layer container, or whose container has no layer 0, is left unchanged.
    void BindMaterialToNode(zorsdk_cm_infra::KZorObject* newObject,
                            zorsdk_cm_infra::KZorObject* node,
                            zorsdk_cm_infra::KZorObject* legacyObject);

    /// The objects made from definitions during one Process, each cloned for the further
    /// legacy objects of its definition instead of converting a new asset instance again.
    class PreparedObjects;
    /// Starts and ends the prepared objects of one Process; outside them every replacement
    /// makes its object afresh from a new asset instance.
    void BeginPreparedObjects();
    void EndPreparedObjects();

    zorsdk_cm_infra::KZorSdkManager* mSdkManager;
    const velorin::platform::assets::IAssetLibrary* mAssetLibrary;
    bool mConnectedToScene;
    bool mReplacePhongLambert;
    PreparedObjects* mPreparedObjects;  // owned; null outside Process
    bool mReusePreparedObjects;         // false makes every replacement afresh (for comparisons)
};

}  // namespace vlrnasset_converters
