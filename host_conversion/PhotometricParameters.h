#pragma once

// The Orrin parameters of one photometric light, read once per light. Internal to the library.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zorsdk/KString.h"
#include "zorsdk/KZorProperty.h"
#include "zorsdk/KZorTypes.h"

namespace zorsdk_cm_infra {
class KZorObject;
}  // namespace zorsdk_cm_infra

namespace vlrnasset_converters {

/// The parameters of the object's photometric kind. The kind is found once, when it is made;
/// every parameter is then its base name followed by a suffix, a group and a name ("Shadows|
/// atmosOpacity"). Each group is looked up once, at its first parameter (the marker is the
/// group "Parameters"), and its parameters are found among its children. Without a marker the
/// base name is empty and the suffixes are looked up as they are, with the stated defaults when
/// they are missing.
class ParameterPlaces;

class PhotometricParameters {
public:
    /// The groups the parameters are read from, each looked up at its first use ("Parameters",
    /// "Shadows", "ExtParameters", "Spotlight", "Web"); another suffix's group is looked up
    /// each time.
    static constexpr std::size_t kGroupCount = 5;

    /// With places, a parameter is first tried where the lights read before held it (and where
    /// this object holds it is noted for the next); the results are the same.
    explicit PhotometricParameters(const zorsdk_cm_infra::KZorObject* object,
                                   ParameterPlaces* places = nullptr);

    /// The object read; may be null, which reads nothing.
    const zorsdk_cm_infra::KZorObject* GetObject() const { return mObject; }
    /// True when the object carries one of the six Orrin photometric marker properties.
    bool IsPhotometric() const { return mIsPhotometric; }
    /// The parameter prefix of the first marker found ("Orrin|TPoint" ... "Orrin|FArea"), or "".
    const char* GetBaseName() const { return mBaseName; }
    /// The full path of the parameter; valid until the next call.
    const char* GetPath(const char* suffix) const;
    /// The parameter (path compared with case); invalid when missing or without an object.
    zorsdk_cm_infra::KZorProperty Find(const char* suffix) const;

    /// The light distribution, or 0 (no spot or web parameters) when it is missing.
    int GetDistribution() const;
    /// Intensity times the multiplier (in percent) when the multiplier is used; 1.0 each by
    /// default.
    double GetIntensity() const;
    /// Spot cone angles in radians; both 0.0 unless the distribution is a spotlight (1).
    void GetSpotParams(float& hotSpot, float& fallOff) const;
    /// Web file and orientation; empty and the identity unless the distribution is a web (3).
    void GetWebParams(zorsdk_cm_infra::KString& webFile,
                      zorsdk_cm_infra::KZorXMatrix& webRotation) const;

private:
    /// The parameter's value as a double, or fallback when the parameter is missing.
    double ReadDouble(const char* suffix, double fallback) const;
    /// The group of that name below the base name; invalid when the object has none.
    zorsdk_cm_infra::KZorProperty FindGroup(std::string_view name) const;
    /// The parameter (suffix, its name in the group) at its place in its group, when it is
    /// there; invalid otherwise.
    zorsdk_cm_infra::KZorProperty ParameterAtPlace(const zorsdk_cm_infra::KZorProperty& group,
                                                   const char* suffix, const char* name) const;

    const zorsdk_cm_infra::KZorObject* mObject;
    ParameterPlaces* mPlaces;
    bool mIsPhotometric = false;
    const char* mBaseName = "";
    std::size_t mBaseLength = 0;
    mutable std::string mPath;
    mutable std::array<zorsdk_cm_infra::KZorProperty, kGroupCount> mGroups{};
    mutable std::array<bool, kGroupCount> mGroupFound{};
    mutable int mDistribution = 0;
    mutable bool mDistributionRead = false;
};

/// Where the parameters of the photometric lights read so far stood: each one's index among
/// its group's children. Orrin writes every light's parameters in one order, so the next light
/// usually holds them at the same indices; a child of the group found there with the
/// parameter's name has the parameter's whole path, and paths are unique in an object, so it
/// is the property a look-up by that path finds. Anything not found there is looked up by name.
class ParameterPlaces {
public:
    /// The index noted for the parameter (its suffix text), or -1.
    int Parameter(const char* suffix) const;
    /// Notes where the parameter found stands among the group's children (nothing when it is
    /// not one of its first children).
    void NoteParameter(const char* suffix, const zorsdk_cm_infra::KZorProperty& group,
                       const zorsdk_cm_infra::KZorProperty& parameter);

private:
    // By the suffix's text, which the readers give as literals of their tables: the same text
    // elsewhere at another address only takes a place of its own.
    std::unordered_map<const char*, int> mParameters;
};

class LightProperties;

/// The name of every light-appearance property that TransferPhotometricValues writes, by the
/// slot it asks LightProperties for.
const std::vector<const char*>& PhotometricDestinations();

/// Writes the light-appearance properties that the light already has from the Orrin parameters
/// of source and from fixed values. Creates no property. With fixedWritten, the values that do
/// not depend on the parameters (WriteFixedPhotometricValues) are taken as written already.
void TransferPhotometricValues(const PhotometricParameters& source, const LightProperties& light,
                               bool fixedWritten = false);

/// Writes what TransferPhotometricValues writes whatever the parameters: the fixed values and
/// the exclusion list. None of these properties is written from a parameter, so the order of
/// the two kinds of writes does not change the values.
void WriteFixedPhotometricValues(const LightProperties& light);

class DestinationPositions;

/// True when the definition holds every property that WriteFixedPhotometricValues writes, so
/// that those writes reach only the light's copies of the definition's properties (a name the
/// definition lacks is written wherever the light holds it).
bool HoldsFixedDestinations(const DestinationPositions& positions);

}  // namespace vlrnasset_converters
