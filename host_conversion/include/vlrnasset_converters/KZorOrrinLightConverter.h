#pragma once

#include "vlrnasset_converters/Export.h"
#include "zorsdk/KString.h"
#include "zorsdk/KZorTypes.h"

namespace zorsdk_cm_infra {
class KZorBindingTable;
class KZorObject;
class KZorScene;
class KZorSdkManager;
}  // namespace zorsdk_cm_infra

namespace vlrnasset_converters {

class KZorOrrinSceneWalk;
struct KZorOrrinLightConverterTestAccess;

/// Converts what Orrin leaves in a scene as plain SDK objects: its photometric lights and
/// daylight portals become light appearances backed by the asset libraries among the manager's
/// documents ("GenericPhotometricLight", "DaylightPortal"), and its daylight system (a compass
/// assembly) is replaced by a "SunAndSky" environment. Nothing is reported: what is missing is
/// skipped and the rest of the scene is still converted. Holds only the manager pointer.
class VLRN_CONVERTERS_API KZorOrrinLightConverter {
public:
    /// A converter for scenes of that manager; keeps a pointer to it, which must outlive it.
    explicit KZorOrrinLightConverter(zorsdk_cm_infra::KZorSdkManager& manager) noexcept;

    /// Walks the scene from its root node and converts it in place. Does nothing for a null
    /// scene or a scene without a root node. Never throws: a failure inside the SDK or the
    /// asset library ends the walk there, and what was converted before stays converted.
    void Convert(zorsdk_cm_infra::KZorScene* scene) const noexcept;

private:
    friend class KZorOrrinSceneWalk;
    friend struct KZorOrrinLightConverterTestAccess;

    // Scene walk and asset lookup.

    /// Converts the element and what is connected to it as source objects. Asset instances
    /// are not entered, nor daylight systems, nor an object already on the current path.
    void ConvertSceneElementRecursive(zorsdk_cm_infra::KZorObject* element,
                                      zorsdk_cm_infra::KZorScene& scene) const;
    /// The first definition of the asset type whose name equals name, ASCII letters compared
    /// without case, searching the asset libraries among the manager's documents in order; a
    /// null or empty name matches any definition. The caller owns the returned reference and
    /// gives it back with IAssetDefinition::Release. Null when nothing matches.
    const zorsdk_cm_infra::KZorObject* FindAssetByName(const char* name,
                                                       const char* assetType) const;
    /// Gives the target a property like each of the asset's, unless it has one of that name.
    void CopyCreateAllProperties(const zorsdk_cm_infra::KZorObject& asset,
                                 zorsdk_cm_infra::KZorObject& target) const;
    /// Clones each implementation of the asset into the scene and adds the clone to the target.
    void CopyAssetImplementation(const zorsdk_cm_infra::KZorObject& asset,
                                 zorsdk_cm_infra::KZorObject& target,
                                 zorsdk_cm_infra::KZorScene& scene) const;

    // Daylight portals and the daylight system.

    /// True when "Orrin|ClassIDa", "Orrin|ClassIDb" and "Orrin|SuperClassID" carry the ids of an
    /// Orrin daylight portal.
    bool IsOrrinDaylightPortal(const zorsdk_cm_infra::KZorObject& object) const;
    /// True when the object's name contains "compass" in any letter case.
    bool IsOrrinDaylightSystem(const zorsdk_cm_infra::KZorObject& object) const;
    /// Fills the portal's light-appearance properties from the Orrin parameters of source and
    /// moves the sky map texture to "custom_environment".
    void CopyDaylightPortalPropertyValues(const zorsdk_cm_infra::KZorObject& source,
                                          zorsdk_cm_infra::KZorObject& target) const;
    /// Destroys a daylight system of the expected shape (a node with one child node without an
    /// attribute other than a null, which has exactly two child nodes that carry lights). Any
    /// other object is left in place.
    void DeleteDaylightSystem(zorsdk_cm_infra::KZorObject* object) const;

    // Photometric lights: analysis. The object is the light or the node with the Orrin
    // parameters; missing parameters give the stated defaults.

    /// True when the object carries one of the six Orrin photometric marker properties.
    bool IsOrrinPhotometricLight(const zorsdk_cm_infra::KZorObject* object) const;
    /// The parameter prefix of the first marker found ("Orrin|TPoint" ... "Orrin|FArea"), or "".
    zorsdk_cm_infra::KString PhotometricGetPropertyBaseName(
        zorsdk_cm_infra::KZorObject* object) const;
    /// Intensity times the multiplier (in percent) when the multiplier is used; 1.0 each by
    /// default.
    double PhotometricGetIntensity(zorsdk_cm_infra::KZorObject* object) const;
    /// Spot cone angles in radians; both 0.0 unless the distribution is a spotlight (1).
    void PhotometricGetSpotParams(zorsdk_cm_infra::KZorObject* object, float& hotSpot,
                                  float& fallOff) const;
    /// Web file and orientation; empty and the identity unless the distribution is a web (3).
    void PhotometricGetWebParams(zorsdk_cm_infra::KZorObject* object,
                                 zorsdk_cm_infra::KString& webFile,
                                 zorsdk_cm_infra::KZorXMatrix& webRotation) const;

    // Photometric lights: transfer.

    /// Writes the light-appearance properties that destination already has from the Orrin
    /// parameters of source and from fixed values. Creates no property.
    void PhotometricTransferPropertyValues(zorsdk_cm_infra::KZorObject* source,
                                           zorsdk_cm_infra::KZorObject* destination) const;
    /// Appends an entry binding a binding table (source side) to a semantic (destination side).
    void AddTableEntry(zorsdk_cm_infra::KZorBindingTable& table, const char* bindingTableName,
                       const char* semantic) const;
    /// Appends an entry binding a property (source side) to a semantic (destination side).
    void AddPropertyEntry(zorsdk_cm_infra::KZorBindingTable& table, const char* propertyName,
                          const char* semantic) const;

    zorsdk_cm_infra::KZorSdkManager* mManager;
};

}  // namespace vlrnasset_converters
