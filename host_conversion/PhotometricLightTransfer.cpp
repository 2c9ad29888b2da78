// Filling the properties of the "GenericPhotometricLight" light appearance from the Orrin
// parameters of a photometric light, and the binding-table helpers.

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
using zorsdk_cm_infra::zorDouble3;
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

/// Writes a fixed or computed value to the destination property; nothing when it is missing.
template <class T>
void SetValue(KZorObject& destination, const char* name, const T& value) {
    KZorProperty property = destination.FindPropertyHierarchical(name, true);
    if (property.IsValid()) property.Set(&value, ZorTypeOf<T>::value, true);
}

/// The rotation as the 4×4 value of a matrix property, row by row.
zorDouble44 ToDouble44(const KZorXMatrix& matrix) {
    zorDouble44 rows;
    for (int row = 0; row < 4; ++row) rows[row] = matrix.GetRow(row);
    return rows;
}

}  // namespace

void KZorOrrinLightConverter::PhotometricTransferPropertyValues(KZorObject* source,
                                                                KZorObject* destination) const {
    if (!source || !destination) return;
    KZorObject& light = *destination;
    const KString baseName = PhotometricGetPropertyBaseName(source);
    const auto path = [&baseName](const char* suffix) { return baseName + suffix; };

    const BoolConverter copyBool;
    const IntConverter copyInt;
    const DoubleConverter copyDouble;
    const PropertyConverter_DivideBy100 percentToFraction;
    const Color4ToColor3Converter dropAlpha;

    SetValue(light, "lightobjectareatype", 0);
    SetValue(light, "lightobjectexponent", 1.0);
    SetValue(light, "lightobjectvisible", true);
    TransferPropertyValue(copyInt, source, destination, path("Parameters|BlockID_0_ParameterID_1"),
                          "distribution");
    SetValue(light, "keyword", KString(kKeyword));
    SetValue(light, "description", KString(kDescription));
    SetValue(light, "thumbnail", KString(kThumbnail));
    TransferPropertyValue(copyInt, source, destination, path("Parameters|BlockID_0_ParameterID_1"),
                          "lightobjecttype");
    TransferPropertyValue(copyBool, source, destination, path("Parameters|on"), "on");
    TransferPropertyValue(copyBool, source, destination, path("Parameters|castShadows"),
                          "shadowOn");
    TransferPropertyValue(dropAlpha, source, destination, path("Parameters|rgb"), "rgbLightColor");
    SetValue(light, "lightColorUnits", 1);
    TransferPropertyValue(dropAlpha, source, destination, path("Parameters|rgbFilter"),
                          "filterColor");
    SetValue(light, "intensityValue", PhotometricGetIntensity(source));
    SetValue(light, "intensityUnits", 0);
    TransferPropertyValue(copyBool, source, destination, path("Shadows|atmosShadows"),
                          "atmosShadowOn");
    TransferPropertyValue(percentToFraction, source, destination, path("Shadows|atmosOpacity"),
                          "atmosShadowOpacity");
    TransferPropertyValue(percentToFraction, source, destination, path("Shadows|atmosColorAmt"),
                          "atmosShadowColAmnt");
    TransferPropertyValue(copyDouble, source, destination, path("Shadows|shadowMultiplier"),
                          "shadowDensity");
    TransferPropertyValue(copyBool, source, destination, path("Shadows|shadowColorMapEnable"),
                          "useShadowColMap");
    TransferPropertyValue(dropAlpha, source, destination, path("Shadows|shadowColor"), "shadowCol");
    // Orrin's projector maps are not carried over.
    SetValue(light, "shadowColMap", KString());

    float hotSpot = 0.0f;
    float fallOff = 0.0f;
    PhotometricGetSpotParams(source, hotSpot, fallOff);
    KString webFile;
    KZorXMatrix webRotation;
    PhotometricGetWebParams(source, webFile, webRotation);
    SetValue(light, "hotSpot", hotSpot);
    SetValue(light, "fallOff", fallOff);
    SetValue(light, "lightProfileFileName", webFile);
    SetValue(light, "webTransform", ToDouble44(webRotation));
    SetValue(light, "webHasSymmetry", true);

    TransferPropertyValue(copyDouble, source, destination, path("ExtParameters|contrast"),
                          "contrast");
    TransferPropertyValue(copyDouble, source, destination, path("ExtParameters|softenDiffuseEdge"),
                          "softDiffEdges");
    TransferPropertyValue(copyBool, source, destination, path("ExtParameters|projector"),
                          "projMapOn");
    SetValue(light, "projMap", KString());
    TransferPropertyValue(copyBool, source, destination, path("ExtParameters|affectDiffuse"),
                          "diffuse");
    TransferPropertyValue(copyBool, source, destination, path("ExtParameters|affectSpecular"),
                          "specular");
    TransferPropertyValue(copyBool, source, destination, path("ExtParameters|ambientOnly"),
                          "ambientOnly");
    SetValue(light, "physicalScale", kPhysicalScale);
    SetValue(light, "meterScale", kMeterScale);

    // The exclusion list always ends as one element that excludes nothing.
    KZorProperty exclusionList = light.FindPropertyHierarchical("exclusionList", true);
    if (exclusionList.IsValid()) {
        exclusionList.SetArraySize(1, false);
        const bool excluded = false;
        exclusionList.GetArrayItem(0).Set(&excluded, ZorTypeOf<bool>::value, true);
    }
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
