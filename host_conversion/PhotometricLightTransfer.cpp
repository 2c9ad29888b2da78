// Filling the properties of the "GenericPhotometricLight" light appearance from the Orrin
// parameters of a photometric light, and the binding-table helpers.

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <variant>
#include <vector>

#include "LightProperties.h"
#include "PhotometricParameters.h"
#include "PropertyConverters.h"
#include "vlrnasset_converters/KZorOrrinLightConverter.h"
#include "zorsdk/KZorImplementation.h"
#include "zorsdk/KZorObject.h"
#include "zorsdk/KZorProperty.h"
#include "zorsdk/KZorTypes.h"

namespace vlrnasset_converters {

using zorsdk_cm_infra::KString;
using zorsdk_cm_infra::KZorBindingsEntryView;
using zorsdk_cm_infra::KZorBindingTable;
using zorsdk_cm_infra::KZorBindingTableEntry;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorProperty;
using zorsdk_cm_infra::KZorPropertyEntryView;
using zorsdk_cm_infra::KZorSemanticEntryView;
using zorsdk_cm_infra::KZorXMatrix;
using zorsdk_cm_infra::zorDouble44;
using zorsdk_cm_infra::ZorTypeOf;

namespace {

constexpr const char* kKeyword = ":lights:orrin";
constexpr const char* kDescription = "Generic Photometric Light";
constexpr const char* kThumbnail =
    "U:/dev/ZORMain/Assets/Materials/Content/Lights/GenericPhotometricLight/"
    "genericphotometriclight.png";

// The light appearance's scales: π, and the inch in metres, each as the float it is stored in.
constexpr float kPhysicalScale = 3.14159265358979323846f;
constexpr float kMeterScale = 0.0254f;

const BoolConverter kCopyBool;
const IntConverter kCopyInt;
const DoubleConverter kCopyDouble;
const PropertyConverter_DivideBy100 kPercentToFraction;
const Color4ToColor3Converter kDropAlpha;

/// Moves one value from the source parameter, when there is one, onto the destination
/// property with one converter.
using ParameterTransferFunction = void (*)(const KZorProperty& source, KZorProperty destination);

template <const auto& Converter>
void TransferWith(const KZorProperty& source, KZorProperty destination) {
    if (source.IsValid()) TransferPropertyValue(Converter, source, destination);
}

/// An Orrin parameter (its path below the light's parameter base name) carried onto a light
/// appearance property.
struct ParameterTransfer {
    const char* sourcePath;
    const char* destination;
    ParameterTransferFunction transfer;
};

// clang-format off
constexpr ParameterTransfer kParameterTransfers[] = {
    {"Parameters|BlockID_0_ParameterID_1", "distribution", &TransferWith<kCopyInt>},
    {"Parameters|BlockID_0_ParameterID_1", "lightobjecttype", &TransferWith<kCopyInt>},
    {"Parameters|on", "on", &TransferWith<kCopyBool>},
    {"Parameters|castShadows", "shadowOn", &TransferWith<kCopyBool>},
    {"Parameters|rgb", "rgbLightColor", &TransferWith<kDropAlpha>},
    {"Parameters|rgbFilter", "filterColor", &TransferWith<kDropAlpha>},
    {"Shadows|atmosShadows", "atmosShadowOn", &TransferWith<kCopyBool>},
    {"Shadows|atmosOpacity", "atmosShadowOpacity", &TransferWith<kPercentToFraction>},
    {"Shadows|atmosColorAmt", "atmosShadowColAmnt", &TransferWith<kPercentToFraction>},
    {"Shadows|shadowMultiplier", "shadowDensity", &TransferWith<kCopyDouble>},
    {"Shadows|shadowColorMapEnable", "useShadowColMap", &TransferWith<kCopyBool>},
    {"Shadows|shadowColor", "shadowCol", &TransferWith<kDropAlpha>},
    {"ExtParameters|contrast", "contrast", &TransferWith<kCopyDouble>},
    {"ExtParameters|softenDiffuseEdge", "softDiffEdges", &TransferWith<kCopyDouble>},
    {"ExtParameters|projector", "projMapOn", &TransferWith<kCopyBool>},
    {"ExtParameters|affectDiffuse", "diffuse", &TransferWith<kCopyBool>},
    {"ExtParameters|affectSpecular", "specular", &TransferWith<kCopyBool>},
    {"ExtParameters|ambientOnly", "ambientOnly", &TransferWith<kCopyBool>},
};
// clang-format on

/// A value every converted light gets, whatever its parameters; a text is written as a KString.
struct FixedValue {
    const char* destination;
    std::variant<bool, int, float, double, const char*> value;
};

// Orrin's projector and shadow maps are not carried over: their properties are left empty.
// clang-format off
const FixedValue kFixedValues[] = {
    {"lightobjectareatype", 0},
    {"lightobjectexponent", 1.0},
    {"lightobjectvisible", true},
    {"keyword", kKeyword},
    {"description", kDescription},
    {"thumbnail", kThumbnail},
    {"lightColorUnits", 1},
    {"intensityUnits", 0},
    {"shadowColMap", ""},
    {"webHasSymmetry", true},
    {"projMap", ""},
    {"physicalScale", kPhysicalScale},
    {"meterScale", kMeterScale},
};
// clang-format on

/// The values computed from the Orrin parameters, in the order written.
enum ComputedValue : std::size_t {
    kIntensityValue,
    kHotSpot,
    kFallOff,
    kLightProfileFileName,
    kWebTransform,
    kExclusionList,
};
constexpr const char* kComputedDestinations[] = {
    "intensityValue", "hotSpot", "fallOff", "lightProfileFileName", "webTransform", "exclusionList",
};

// Every destination has a slot: the parameter transfers first, then the fixed values, then the
// computed ones, each in its table's order.
constexpr std::size_t kFixedSlots = std::size(kParameterTransfers);
constexpr std::size_t kComputedSlots = kFixedSlots + std::size(kFixedValues);

/// Writes a value to the destination property of that slot; nothing when it is missing.
template <class T>
void SetValue(const LightProperties& destination, std::size_t slot, const char* name,
              const T& value) {
    KZorProperty property = destination.Find(slot, name);
    if (property.IsValid()) property.Set(&value, ZorTypeOf<T>::value, true);
}

template <class T>
void SetComputedValue(const LightProperties& destination, ComputedValue value, const T& content) {
    SetValue(destination, kComputedSlots + value, kComputedDestinations[value], content);
}

/// The fixed texts as the KStrings written, made once rather than for every light.
const KString& FixedText(std::size_t index) {
    static const std::vector<KString> texts = [] {
        std::vector<KString> all;
        for (const FixedValue& fixed : kFixedValues) {
            const auto* text = std::get_if<const char*>(&fixed.value);
            all.emplace_back(text ? *text : "");
        }
        return all;
    }();
    return texts[index];
}

void SetFixedValue(const LightProperties& destination, std::size_t index) {
    const FixedValue& fixed = kFixedValues[index];
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, const char*>) {
                SetValue(destination, kFixedSlots + index, fixed.destination, FixedText(index));
            } else {
                SetValue(destination, kFixedSlots + index, fixed.destination, value);
            }
        },
        fixed.value);
}

/// The rotation as the 4×4 value of a matrix property, row by row.
zorDouble44 ToDouble44(const KZorXMatrix& matrix) {
    zorDouble44 rows;
    for (int row = 0; row < 4; ++row) rows[row] = matrix.GetRow(row);
    return rows;
}

/// The exclusion list always ends as one element that excludes nothing.
void ClearExclusionList(const LightProperties& light) {
    KZorProperty exclusionList =
        light.Find(kComputedSlots + kExclusionList, kComputedDestinations[kExclusionList]);
    if (!exclusionList.IsValid()) return;
    exclusionList.SetArraySize(1, false);
    const bool excluded = false;
    exclusionList.GetArrayItem(0).Set(&excluded, ZorTypeOf<bool>::value, true);
}

}  // namespace

const std::vector<const char*>& PhotometricDestinations() {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> all;
        for (const ParameterTransfer& row : kParameterTransfers) all.push_back(row.destination);
        for (const FixedValue& fixed : kFixedValues) all.push_back(fixed.destination);
        for (const char* name : kComputedDestinations) all.push_back(name);
        return all;
    }();
    return names;
}

bool HoldsFixedDestinations(const DestinationPositions& positions) {
    for (std::size_t index = 0; index < std::size(kFixedValues); ++index)
        if (positions.At(kFixedSlots + index) < 0) return false;
    return positions.At(kComputedSlots + kExclusionList) >= 0;
}

void WriteFixedPhotometricValues(const LightProperties& light) {
    for (std::size_t index = 0; index < std::size(kFixedValues); ++index)
        SetFixedValue(light, index);
    ClearExclusionList(light);
}

void TransferPhotometricValues(const PhotometricParameters& source, const LightProperties& light,
                               bool fixedWritten) {
    if (source.GetObject()) {
        for (std::size_t slot = 0; slot < std::size(kParameterTransfers); ++slot) {
            const ParameterTransfer& row = kParameterTransfers[slot];
            row.transfer(source.Find(row.sourcePath), light.Find(slot, row.destination));
        }
    }
    if (!fixedWritten) WriteFixedPhotometricValues(light);

    SetComputedValue(light, kIntensityValue, source.GetIntensity());
    float hotSpot = 0.0f;
    float fallOff = 0.0f;
    source.GetSpotParams(hotSpot, fallOff);
    SetComputedValue(light, kHotSpot, hotSpot);
    SetComputedValue(light, kFallOff, fallOff);
    KString webFile;
    KZorXMatrix webRotation;
    source.GetWebParams(webFile, webRotation);
    SetComputedValue(light, kLightProfileFileName, webFile);
    SetComputedValue(light, kWebTransform, ToDouble44(webRotation));
}

void KZorOrrinLightConverter::PhotometricTransferPropertyValues(KZorObject* source,
                                                                KZorObject* destination) const {
    if (!source || !destination) return;
    TransferPhotometricValues(PhotometricParameters(source), LightProperties(*destination));
}

void KZorOrrinLightConverter::AddTableEntry(KZorBindingTable& table, const char* bindingTableName,
                                            const char* semantic) const {
    KZorBindingTableEntry& entry = table.AddNewEntry();
    KZorSemanticEntryView semanticView(&entry, false, true);
    semanticView.SetSemantic(semantic);
    KZorBindingsEntryView bindingsView(&entry, true, true);
    bindingsView.SetBindingTableName(bindingTableName);
}

void KZorOrrinLightConverter::AddPropertyEntry(KZorBindingTable& table, const char* propertyName,
                                               const char* semantic) const {
    KZorBindingTableEntry& entry = table.AddNewEntry();
    KZorSemanticEntryView semanticView(&entry, false, true);
    semanticView.SetSemantic(semantic);
    KZorPropertyEntryView propertyView(&entry, true, true);
    propertyView.SetProperty(propertyName);
}

}  // namespace vlrnasset_converters
