#pragma once

#include "vlrnasset_converters/Export.h"

namespace zorsdk_cm_infra {
class KZorImageProcess;
class KZorScene;
class KZorSdkManager;
}  // namespace zorsdk_cm_infra

namespace vlrnasset_converters {

/// Turns Orrin's "Photographic Exposure Control" (the scene's first KZorExposureControl source
/// object, with its "Orrin|p|..." parameters) into the values of a simple tone mapper. Holds
/// only the manager pointer, which Convert does not need: it works through the scene's manager.
class VLRN_CONVERTERS_API KZorOrrinExposureControlConverter {
public:
    /// A converter for scenes of that manager (see the class comment for what it keeps).
    explicit KZorOrrinExposureControlConverter(zorsdk_cm_infra::KZorSdkManager& manager) noexcept;

    /// Writes the exposure settings to imageProcess, or, when it is null, to the scene's first
    /// "KZorImageProcessSimpleToneMapper" source object, which is created (named "Photographic
    /// Exposure Control") and connected to the scene when there is none. Does nothing, and
    /// creates nothing, for a null scene or a scene without an exposure control. Each value
    /// whose source or destination property is missing is skipped; an exposure value computed
    /// from camera settings that is not a number is not written. Never throws: a failure inside
    /// the SDK ends the conversion there, keeping what was written before.
    void Convert(zorsdk_cm_infra::KZorScene* scene,
                 zorsdk_cm_infra::KZorImageProcess* imageProcess) const noexcept;
};

}  // namespace vlrnasset_converters
