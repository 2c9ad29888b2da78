// Recognising an Orrin photometric light and reading its derived values. The parameters live
// under a compound property that names the light's kind; all paths below are the kind's base
// name followed by a suffix.

#include <iterator>

#include "vlrnasset_converters/KZorOrrinLightConverter.h"
#include "vlrnconventions/SceneConventions.h"
#include "zorsdk/KZorObject.h"
#include "zorsdk/KZorProperty.h"
#include "zorsdk/KZorTypes.h"

namespace vlrnasset_converters {

using zorsdk_cm_infra::eZorBool;
using zorsdk_cm_infra::eZorDouble;
using zorsdk_cm_infra::eZorInt;
using zorsdk_cm_infra::eZorString;
using zorsdk_cm_infra::KString;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorProperty;
using zorsdk_cm_infra::KZorVector4;
using zorsdk_cm_infra::KZorXMatrix;

namespace {

// In order of precedence: an object with several markers takes the first one's base name.
using conventions::kPhotometricKinds;
using conventions::PhotometricKind;

constexpr int kDistributionSpotlight = 1;
constexpr int kDistributionWeb = 3;
constexpr double kDegreesToRadians = 0.017453292519943295;

KZorProperty FindParameter(const KZorObject& object, const KString& baseName, const char* suffix) {
    return object.FindPropertyHierarchical((baseName + suffix).Buffer(), true);
}

/// The light distribution, or 0 (no spot or web parameters) when it is missing.
int ReadDistribution(const KZorObject& object, const KString& baseName) {
    int distribution = 0;
    const KZorProperty property =
        FindParameter(object, baseName, "Parameters|BlockID_0_ParameterID_1");
    if (property.IsValid()) property.Get(&distribution, eZorInt);
    return distribution;
}

/// The parameter's value as a double, or fallback when the parameter is missing.
double ReadDouble(const KZorObject& object, const KString& baseName, const char* suffix,
                  double fallback) {
    const KZorProperty property = FindParameter(object, baseName, suffix);
    double value = fallback;
    if (property.IsValid()) property.Get(&value, eZorDouble);
    return value;
}

}  // namespace

bool KZorOrrinLightConverter::IsOrrinPhotometricLight(const KZorObject* object) const {
    if (!object) return false;
    for (const PhotometricKind& kind : kPhotometricKinds)
        if (object->FindPropertyHierarchical(kind.marker, true).IsValid()) return true;
    return false;
}

KString KZorOrrinLightConverter::PhotometricGetPropertyBaseName(KZorObject* object) const {
    if (!object) return KString();
    for (const PhotometricKind& kind : kPhotometricKinds)
        if (object->FindPropertyHierarchical(kind.marker, true).IsValid())
            return KString(kind.baseName);
    return KString();
}

double KZorOrrinLightConverter::PhotometricGetIntensity(KZorObject* object) const {
    if (!object) return 1.0;
    const KString baseName = PhotometricGetPropertyBaseName(object);

    double multiplier = 1.0;
    const KZorProperty useMultiplier = FindParameter(*object, baseName, "Parameters|useMultiplier");
    bool multiplierApplies = false;
    if (useMultiplier.IsValid()) useMultiplier.Get(&multiplierApplies, eZorBool);
    const KZorProperty percent = FindParameter(*object, baseName, "Parameters|multiplier");
    if (multiplierApplies && percent.IsValid()) {
        double value = 0.0;
        percent.Get(&value, eZorDouble);
        multiplier = value / 100.0;
    }
    const double intensity = ReadDouble(*object, baseName, "Parameters|intensity", 1.0);
    return intensity * multiplier;
}

void KZorOrrinLightConverter::PhotometricGetSpotParams(KZorObject* object, float& hotSpot,
                                                       float& fallOff) const {
    hotSpot = 0.0f;
    fallOff = 0.0f;
    if (!object) return;
    const KString baseName = PhotometricGetPropertyBaseName(object);
    if (ReadDistribution(*object, baseName) != kDistributionSpotlight) return;
    // Converted in double and then narrowed: the light appearance stores the angles as floats.
    hotSpot = static_cast<float>(ReadDouble(*object, baseName, "Spotlight|hotSpot", 0.0) *
                                 kDegreesToRadians);
    fallOff = static_cast<float>(ReadDouble(*object, baseName, "Spotlight|falloff", 0.0) *
                                 kDegreesToRadians);
}

void KZorOrrinLightConverter::PhotometricGetWebParams(KZorObject* object, KString& webFile,
                                                      KZorXMatrix& webRotation) const {
    webFile = KString();
    webRotation.SetIdentity();
    if (!object) return;
    const KString baseName = PhotometricGetPropertyBaseName(object);
    if (ReadDistribution(*object, baseName) != kDistributionWeb) return;

    static constexpr const char* kRotationSuffixes[] = {"Web|xRotation", "Web|yRotation",
                                                        "Web|zRotation"};
    KZorVector4 eulerAngles;
    for (int axis = 0; axis < static_cast<int>(std::size(kRotationSuffixes)); ++axis)
        eulerAngles[axis] = ReadDouble(*object, baseName, kRotationSuffixes[axis], 0.0);
    webRotation.SetR(eulerAngles);

    const KZorProperty file = FindParameter(*object, baseName, "Web|webFile");
    if (file.IsValid()) file.Get(&webFile, eZorString);
}

}  // namespace vlrnasset_converters
