#include "vlrnasset_converters/KZorOrrinExposureControlConverter.h"

#include <cmath>

#include "vlrnconventions/SceneConventions.h"
#include "zorsdk/KZorDocument.h"
#include "zorsdk/KZorObject.h"
#include "zorsdk/KZorProperty.h"
#include "zorsdk/KZorSdkManager.h"
#include "zorsdk/KZorShading.h"

namespace vlrnasset_converters {

using zorsdk_cm_infra::eZorBool;
using zorsdk_cm_infra::eZorDouble;
using zorsdk_cm_infra::eZorInt;
using zorsdk_cm_infra::kZorClassId;
using zorsdk_cm_infra::KZorExposureControl;
using zorsdk_cm_infra::KZorImageProcess;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorProperty;
using zorsdk_cm_infra::KZorScene;
using zorsdk_cm_infra::KZorSdkManager;

namespace {

using conventions::kToneMapperClassName;
constexpr const char* kToneMapperName = "Photographic Exposure Control";

using conventions::kExposureModeCamera;
using conventions::kExposureModeValue;

constexpr double kExposureValueMin = -6.0;
constexpr double kExposureValueMax = 16.0;
constexpr double kGammaToMidtones = 2.2;

KZorProperty FindOrrinParameter(const KZorObject& control, const char* path) {
    return control.FindPropertyHierarchical(path, true);
}

double ReadDouble(const KZorProperty& property) {
    double value = 0.0;
    property.Get(&value, eZorDouble);
    return value;
}

void WriteDouble(KZorProperty& property, double value) {
    property.Set(&value, eZorDouble, true);
}

/// Copies a double from an Orrin parameter to a tone-mapper property when both exist.
void CopyDouble(const KZorObject& control, const char* sourcePath, KZorObject& toneMapper,
                const char* destinationName) {
    const KZorProperty source = FindOrrinParameter(control, sourcePath);
    KZorProperty destination = toneMapper.FindProperty(destinationName, true);
    if (source.IsValid() && destination.IsValid()) WriteDouble(destination, ReadDouble(source));
}

/// The exposure value of an aperture number, a shutter speed given as the denominator of
/// 1/s seconds and a film ISO. The logarithm of 2 is taken in single precision, as the host
/// application does, so the result is slightly off an exact base-2 logarithm. Clamped to the
/// tone mapper's range; NaN (a negative camera value) passes through.
double ComputeExposureValue(double fStop, double shutterSpeed, double filmIso) {
    const double ln2 = static_cast<double>(std::log(2.0f));
    double ev =
        std::log(fStop * fStop / (1.0 / shutterSpeed)) / ln2 + std::log(filmIso / 100.0) / ln2;
    if (ev <= kExposureValueMin)
        ev = kExposureValueMin;
    else if (ev >= kExposureValueMax)
        ev = kExposureValueMax;
    return ev;
}

/// The scene's tone mapper, or a new one connected to the scene; null when none can be made.
KZorObject* FindOrCreateToneMapper(KZorScene& scene) {
    KZorSdkManager* manager = scene.GetZorSdkManager();
    if (!manager) return nullptr;
    const kZorClassId toneMapperClass = manager->FindClass(kToneMapperClassName);
    const KZorProperty sceneRoot = scene.GetRootProperty();
    if (sceneRoot.GetSrcObjectCount(toneMapperClass) > 0) {
        KZorObject* existing = sceneRoot.GetSrcObject(toneMapperClass, 0);
        if (existing && existing->Is(KZorImageProcess::ClassId)) return existing;
    }
    KZorObject* created =
        manager->CreateClass(&scene, toneMapperClass, kToneMapperName, nullptr, nullptr);
    if (!created) return nullptr;
    if (!created->Is(KZorImageProcess::ClassId)) {
        created->Destroy(false, false);
        return nullptr;
    }
    scene.ConnectSrcObject(created);
    return created;
}

void ConvertExposureValue(const KZorObject& control, KZorObject& toneMapper) {
    const KZorProperty modeProperty = FindOrrinParameter(control, conventions::kExposureModePath);
    if (!modeProperty.IsValid()) return;
    int mode = -1;
    modeProperty.Get(&mode, eZorInt);

    KZorProperty destination = toneMapper.FindProperty(conventions::kToneMapperExposureValue, true);
    if (mode == kExposureModeValue) {
        const KZorProperty value = FindOrrinParameter(control, "Orrin|p|exposure_value");
        if (value.IsValid() && destination.IsValid()) WriteDouble(destination, ReadDouble(value));
    } else if (mode == kExposureModeCamera) {
        const KZorProperty fStop = FindOrrinParameter(control, "Orrin|p|f_stop");
        const KZorProperty shutterSpeed = FindOrrinParameter(control, "Orrin|p|shutter_speed");
        const KZorProperty filmIso = FindOrrinParameter(control, "Orrin|p|film_isoUI");
        if (!fStop.IsValid() || !shutterSpeed.IsValid() || !filmIso.IsValid()) return;
        const double ev =
            ComputeExposureValue(ReadDouble(fStop), ReadDouble(shutterSpeed), ReadDouble(filmIso));
        // A logarithm of a negative number has no exposure value; keep the tone mapper's own.
        if (std::isnan(ev)) return;
        if (destination.IsValid()) WriteDouble(destination, ev);
    }
}

void ConvertMidtones(const KZorObject& control, KZorObject& toneMapper) {
    const KZorProperty gammaOnOff = FindOrrinParameter(control, "Orrin|p|gammaOnOff");
    if (!gammaOnOff.IsValid()) return;
    bool useGamma = false;
    gammaOnOff.Get(&useGamma, eZorBool);
    if (useGamma) {
        const KZorProperty gamma = FindOrrinParameter(control, "Orrin|p|gamma");
        KZorProperty midtones = toneMapper.FindProperty("Midtones", true);
        if (gamma.IsValid() && midtones.IsValid())
            WriteDouble(midtones, ReadDouble(gamma) / kGammaToMidtones);
    } else {
        CopyDouble(control, "Orrin|p|midtones", toneMapper, "Midtones");
    }
}

}  // namespace

KZorOrrinExposureControlConverter::KZorOrrinExposureControlConverter(
    KZorSdkManager& manager) noexcept
    : mManager(&manager) {}

// A failure inside the SDK ends the conversion where it happened; it never reaches the host.
void KZorOrrinExposureControlConverter::Convert(KZorScene* scene,
                                                KZorImageProcess* imageProcess) const noexcept try {
    if (!scene) return;
    const KZorProperty sceneRoot = scene->GetRootProperty();
    if (sceneRoot.GetSrcObjectCount(KZorExposureControl::ClassId) <= 0) return;
    const KZorObject* control = sceneRoot.GetSrcObject(KZorExposureControl::ClassId, 0);
    if (!control) return;

    KZorObject* toneMapper = imageProcess ? imageProcess : FindOrCreateToneMapper(*scene);
    if (!toneMapper) return;

    ConvertExposureValue(*control, *toneMapper);
    CopyDouble(*control, "Orrin|p|burn_highlights", *toneMapper, "Highlights");
    ConvertMidtones(*control, *toneMapper);
    CopyDouble(*control, "Orrin|p|shadows", *toneMapper, "Shadows");
    CopyDouble(*control, "Orrin|p|whitepointKelvin", *toneMapper, "WhitePoint");
    CopyDouble(*control, "Orrin|p|saturation", *toneMapper, "Saturation");
} catch (...) {
    return;
}

}  // namespace vlrnasset_converters
