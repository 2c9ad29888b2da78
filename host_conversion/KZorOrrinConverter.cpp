#include "vlrnasset_converters/KZorOrrinConverter.h"

namespace vlrnasset_converters {

KZorOrrinConverter::KZorOrrinConverter(zorsdk_cm_infra::KZorSdkManager& manager) noexcept
    : mLightConverter(manager), mExposureControlConverter(manager) {}

void KZorOrrinConverter::Convert(zorsdk_cm_infra::KZorScene* scene,
                                 zorsdk_cm_infra::KZorImageProcess* imageProcess) const noexcept {
    // Neither conversion lets a failure out, so the exposure is converted whatever happened
    // to the lights.
    mLightConverter.Convert(scene);
    mExposureControlConverter.Convert(scene, imageProcess);
}

}  // namespace vlrnasset_converters
