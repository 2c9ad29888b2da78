#pragma once

// What the converters recognise in a scene and its library document, in one place: the plug-in
// converts by these rules and the zorconvert tool describes a conversion by them, so the tool's
// report is right by construction rather than by keeping copies in step.

#include <array>
#include <string_view>

#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::conventions {

// The legacy material library ----------------------------------------------------------------

/// The name of the scene's referenced document that holds the legacy material library.
inline constexpr const char* kLibraryDocumentName = "VLRNLibrary";
/// A library document whose source file name contains this is the base asset library itself,
/// which is never upgraded.
inline constexpr const char* kBaseLibraryMarker = "assetlibrary_base.vlrnlib";

/// The legacy texture kinds have no definitions of their own: all became unified bitmaps.
inline constexpr std::array<const char*, 5> kLegacyBitmapNames = {"Bitmap", "Bumpmap", "Colormap",
                                                                  "Decalbumpmap", "Decalmap"};
inline constexpr const char* kUnifiedBitmapDefinition = "UnifiedBitmap";
/// The definition a Phong or Lambert material without one of its own name is replaced by.
inline constexpr const char* kGenericDefinition = "Generic";
/// The schema that library materials are translated to.
inline constexpr const char* kGenericSchema = "Generic";

inline bool IsLegacyBitmapName(std::string_view name) {
    for (const char* bitmap : kLegacyBitmapNames)
        if (name == bitmap) return true;
    return false;
}

/// The classes whose objects the material upgrade replaces.
inline std::array<zorsdk_cm_infra::kZorClassId, 7> GetLegacyObjectClassIds() {
    using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): the SDK's class ids
    return {KZorEnvironment::ClassId,     KZorLight::ClassId,   KZorProceduralGeometry::ClassId,
            KZorSurfaceMaterial::ClassId, KZorTexture::ClassId, KZorSwatchScene::ClassId,
            KZorSceneEffect::ClassId};
}

/// The scene's own standard materials, which the upgrade replaces only on request.
inline bool IsPhongOrLambert(const zorsdk_cm_infra::KZorObject& object) {
    return object.Is(zorsdk_cm_infra::KZorSurfacePhong::ClassId) ||
           object.Is(zorsdk_cm_infra::KZorSurfaceLambert::ClassId);
}

/// Every object the upgrade makes carries its asset type in a string property of this name
/// with the asset-type flag; legacy objects never have one.
inline constexpr const char* kAssetTypeMarker = "assettype";

/// An object the upgrade made, which is never taken for a legacy object again.
inline bool IsUpgradedObject(const zorsdk_cm_infra::KZorObject& object) {
    const zorsdk_cm_infra::KZorProperty marker = object.FindProperty(kAssetTypeMarker, true);
    return marker.IsValid() && marker.GetFlag(zorsdk_cm_infra::eZorPropertyAssetType);
}

// Orrin's lights ------------------------------------------------------------------------------

/// One kind of Orrin photometric light: the compound property that marks it, the base path of
/// its parameters, and the kind's short name.
struct PhotometricKind {
    const char* marker;
    const char* baseName;
    const char* kind;
};

/// In order of precedence: an object with several markers is of the first one's kind.
inline constexpr PhotometricKind kPhotometricKinds[] = {
    {"Orrin|TPointParameters", "Orrin|TPoint", "TPoint"},
    {"Orrin|FPointParameters", "Orrin|FPoint", "FPoint"},
    {"Orrin|TLinearParameters", "Orrin|TLinear", "TLinear"},
    {"Orrin|FLinearParameters", "Orrin|FLinear", "FLinear"},
    {"Orrin|TAreaParameters", "Orrin|TArea", "TArea"},
    {"Orrin|FAreaParameters", "Orrin|FArea", "FArea"},
};

/// A class id property that Orrin gives a daylight portal; a portal carries all of them.
struct PortalClassId {
    const char* path;
    int value;
};
inline constexpr PortalClassId kDaylightPortalClassIds[] = {
    {"Orrin|ClassIDa", 861693276},  // 0x335C655C
    {"Orrin|ClassIDb", 941707697},  // 0x382151B1
    {"Orrin|SuperClassID", 48},     // 0x30
};

/// A daylight system is an object whose name contains this, in any letter case.
inline constexpr const char* kDaylightSystemNamePart = "compass";

/// The light appearances that converted lights are given.
inline constexpr const char* kPhotometricLightDefinition = "GenericPhotometricLight";
inline constexpr const char* kDaylightPortalDefinition = "DaylightPortal";

// Orrin's exposure control --------------------------------------------------------------------

/// The exposure control's mode parameter and its two known values.
inline constexpr const char* kExposureModePath = "Orrin|p|exposure_mode";
inline constexpr int kExposureModeValue = 0;
inline constexpr int kExposureModeCamera = 1;

/// The tone mapper that the exposure control becomes, and its exposure value property.
inline constexpr const char* kToneMapperClassName = "KZorImageProcessSimpleToneMapper";
inline constexpr const char* kToneMapperExposureValue = "ExposureValue";

}  // namespace vlrnasset_converters::conventions
