#pragma once

#include "vlrnasset_converters/Export.h"
#include "vlrnasset_converters/KZorOrrinExposureControlConverter.h"
#include "vlrnasset_converters/KZorOrrinLightConverter.h"

namespace zorsdk_cm_infra {
class KZorImageProcess;
class KZorScene;
class KZorSdkManager;
}  // namespace zorsdk_cm_infra

namespace vlrnasset_converters {

/// Converts everything Orrin left in a scene: its lights, portals and daylight system
/// (KZorOrrinLightConverter), then its exposure control (KZorOrrinExposureControlConverter).
class VLRN_CONVERTERS_API KZorOrrinConverter {
public:
    /// A converter for scenes of that manager, whose asset libraries (its library documents)
    /// supply the light and environment definitions. Keeps only a pointer to the manager, which
    /// must outlive it; it owns nothing, so it may be made for one call and dropped.
    explicit KZorOrrinConverter(zorsdk_cm_infra::KZorSdkManager& manager) noexcept;

    /// Runs the light conversion on the scene, then the exposure conversion with the same scene
    /// and image process (see the two converters for what a null scene or image process does).
    /// Never throws: a failure inside the SDK ends the conversion it happened in, and the
    /// exposure conversion still runs after a failed light conversion.
    void Convert(zorsdk_cm_infra::KZorScene* scene,
                 zorsdk_cm_infra::KZorImageProcess* imageProcess) const noexcept;

private:
    KZorOrrinLightConverter mLightConverter;
    KZorOrrinExposureControlConverter mExposureControlConverter;
};

}  // namespace vlrnasset_converters
