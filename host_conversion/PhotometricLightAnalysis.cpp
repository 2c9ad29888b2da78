// Recognising an Orrin photometric light and reading its derived values. The parameters live
// under a compound property that names the light's kind; all paths below are the kind's base
// name followed by a suffix.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "PhotometricParameters.h"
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
constexpr std::size_t kPathRoom = 64;

// The groups of the parameters below, in the order of PhotometricParameters' slots for them.
constexpr std::string_view kGroupNames[] = {"Parameters", "Shadows", "ExtParameters", "Spotlight",
                                            "Web"};
static_assert(std::size(kGroupNames) == PhotometricParameters::kGroupCount);

}  // namespace

PhotometricParameters::PhotometricParameters(const KZorObject* object, ParameterPlaces* places)
    : mObject(object), mPlaces(places) {
    if (!object) return;
    for (const PhotometricKind& kind : kPhotometricKinds) {
        const KZorProperty marker = object->FindPropertyHierarchical(kind.marker, true);
        if (!marker.IsValid()) continue;
        mIsPhotometric = true;
        // The marker is the group "Parameters" below the base name.
        if (std::string_view(kind.marker).substr(std::strlen(kind.baseName)) == kGroupNames[0]) {
            mGroups[0] = marker;
            mGroupFound[0] = true;
        }
        mBaseName = kind.baseName;
        mBaseLength = std::strlen(kind.baseName);
        // Room for the longest paths read, so that building them allocates once a light.
        mPath.reserve(kPathRoom);
        mPath = kind.baseName;
        return;
    }
}

const char* PhotometricParameters::GetPath(const char* suffix) const {
    mPath.resize(mBaseLength);
    mPath += suffix;
    return mPath.c_str();
}

KZorProperty PhotometricParameters::FindGroup(std::string_view name) const {
    const auto known = std::find(std::begin(kGroupNames), std::end(kGroupNames), name);
    const auto index = static_cast<std::size_t>(known - std::begin(kGroupNames));
    if (index < kGroupCount && mGroupFound[index]) return mGroups[index];
    mPath.resize(mBaseLength);
    mPath += name;
    const KZorProperty group = mObject->FindPropertyHierarchical(mPath.c_str(), true);
    if (index < kGroupCount) {
        mGroups[index] = group;
        mGroupFound[index] = true;
    }
    return group;
}

KZorProperty PhotometricParameters::ParameterAtPlace(const KZorProperty& group, const char* suffix,
                                                     const char* name) const {
    const int place = mPlaces ? mPlaces->Parameter(suffix) : -1;
    if (place < 0) return KZorProperty();
    // A child of the group named as the parameter has the parameter's whole path.
    const KZorProperty parameter = group.GetChild(place);
    return parameter.HasName(name) ? parameter : KZorProperty();
}

KZorProperty PhotometricParameters::Find(const char* suffix) const {
    if (!mObject) return KZorProperty();
    if (const char* separator = std::strchr(suffix, '|')) {
        const KZorProperty group =
            FindGroup(std::string_view(suffix, static_cast<std::size_t>(separator - suffix)));
        // A child found is the property the whole path names. None found, the path may still
        // name one through a name that holds the separator, so the path is looked up then.
        if (group.IsValid()) {
            KZorProperty parameter = ParameterAtPlace(group, suffix, separator + 1);
            if (parameter.IsValid()) return parameter;
            parameter = group.FindChild(separator + 1, true);
            if (parameter.IsValid()) {
                if (mPlaces) mPlaces->NoteParameter(suffix, group, parameter);
                return parameter;
            }
        }
    }
    return mObject->FindPropertyHierarchical(GetPath(suffix), true);
}

int PhotometricParameters::GetDistribution() const {
    if (!mDistributionRead) {
        mDistributionRead = true;
        const KZorProperty property = Find("Parameters|BlockID_0_ParameterID_1");
        if (property.IsValid()) property.Get(&mDistribution, eZorInt);
    }
    return mDistribution;
}

double PhotometricParameters::ReadDouble(const char* suffix, double fallback) const {
    const KZorProperty property = Find(suffix);
    double value = fallback;
    if (property.IsValid()) property.Get(&value, eZorDouble);
    return value;
}

double PhotometricParameters::GetIntensity() const {
    if (!mObject) return 1.0;
    double multiplier = 1.0;
    const KZorProperty useMultiplier = Find("Parameters|useMultiplier");
    bool multiplierApplies = false;
    if (useMultiplier.IsValid()) useMultiplier.Get(&multiplierApplies, eZorBool);
    const KZorProperty percent = Find("Parameters|multiplier");
    if (multiplierApplies && percent.IsValid()) {
        double value = 0.0;
        percent.Get(&value, eZorDouble);
        multiplier = value / 100.0;
    }
    const double intensity = ReadDouble("Parameters|intensity", 1.0);
    return intensity * multiplier;
}

void PhotometricParameters::GetSpotParams(float& hotSpot, float& fallOff) const {
    hotSpot = 0.0f;
    fallOff = 0.0f;
    if (!mObject || GetDistribution() != kDistributionSpotlight) return;
    // Converted in double and then narrowed: the light appearance stores the angles as floats.
    hotSpot = static_cast<float>(ReadDouble("Spotlight|hotSpot", 0.0) * kDegreesToRadians);
    fallOff = static_cast<float>(ReadDouble("Spotlight|falloff", 0.0) * kDegreesToRadians);
}

void PhotometricParameters::GetWebParams(KString& webFile, KZorXMatrix& webRotation) const {
    webFile = KString();
    webRotation.SetIdentity();
    if (!mObject || GetDistribution() != kDistributionWeb) return;

    static constexpr const char* kRotationSuffixes[] = {"Web|xRotation", "Web|yRotation",
                                                        "Web|zRotation"};
    KZorVector4 eulerAngles;
    for (int axis = 0; axis < static_cast<int>(std::size(kRotationSuffixes)); ++axis)
        eulerAngles[axis] = ReadDouble(kRotationSuffixes[axis], 0.0);
    webRotation.SetR(eulerAngles);

    const KZorProperty file = Find("Web|webFile");
    if (file.IsValid()) file.Get(&webFile, eZorString);
}

namespace {

// A place is noted only among a parent's first children, so that noting one stays cheap.
constexpr int kPlacesNoted = 64;

/// The index of child among parent's first children, or -1.
int PlaceAmong(const KZorProperty& parent, const KZorProperty& child) {
    if (!child.IsValid() || !parent.IsValid()) return -1;
    const int count = std::min(parent.GetChildCount(), kPlacesNoted);
    for (int index = 0; index < count; ++index)
        if (parent.GetChild(index).GetData() == child.GetData()) return index;
    return -1;
}

}  // namespace

int ParameterPlaces::Parameter(const char* suffix) const {
    const auto found = mParameters.find(suffix);
    return found == mParameters.end() ? -1 : found->second;
}

void ParameterPlaces::NoteParameter(const char* suffix, const KZorProperty& group,
                                    const KZorProperty& parameter) {
    const int place = PlaceAmong(group, parameter);
    if (place >= 0) mParameters[suffix] = place;
}

bool KZorOrrinLightConverter::IsOrrinPhotometricLight(const KZorObject* object) const {
    return PhotometricParameters(object).IsPhotometric();
}

KString KZorOrrinLightConverter::PhotometricGetPropertyBaseName(KZorObject* object) const {
    return KString(PhotometricParameters(object).GetBaseName());
}

double KZorOrrinLightConverter::PhotometricGetIntensity(KZorObject* object) const {
    return PhotometricParameters(object).GetIntensity();
}

void KZorOrrinLightConverter::PhotometricGetSpotParams(KZorObject* object, float& hotSpot,
                                                       float& fallOff) const {
    PhotometricParameters(object).GetSpotParams(hotSpot, fallOff);
}

void KZorOrrinLightConverter::PhotometricGetWebParams(KZorObject* object, KString& webFile,
                                                      KZorXMatrix& webRotation) const {
    PhotometricParameters(object).GetWebParams(webFile, webRotation);
}

}  // namespace vlrnasset_converters
