#pragma once

// The one-value converters of the light conversion and the step that moves one value from an
// Orrin parameter onto a light-appearance property with one of them. Internal to the library.

#include "zorsdk/KZorObject.h"
#include "zorsdk/KZorProperty.h"
#include "zorsdk/KZorTypes.h"

namespace vlrnasset_converters {

/// Converts a value read as S into the value written as D. The general form copies.
template <class S, class D>
class PropertyConverter {
public:
    virtual ~PropertyConverter() = default;
    virtual void ConvertValue(const S& source, D& destination) const { destination = source; }
};

/// An Orrin RGBA colour onto an RGB property: the alpha component is dropped.
template <>
class PropertyConverter<zorsdk_cm_infra::zorVectorTemplate4<double>,
                        zorsdk_cm_infra::zorVectorTemplate3<double>> {
public:
    virtual ~PropertyConverter() = default;
    virtual void ConvertValue(const zorsdk_cm_infra::zorVectorTemplate4<double>& source,
                              zorsdk_cm_infra::zorVectorTemplate3<double>& destination) const {
        destination[0] = source[0];
        destination[1] = source[1];
        destination[2] = source[2];
    }
};

/// A percentage onto a fraction.
class PropertyConverter_DivideBy100 : public PropertyConverter<double, double> {
public:
    void ConvertValue(const double& source, double& destination) const override {
        destination = source / 100.0;
    }
};

using BoolConverter = PropertyConverter<bool, bool>;
using IntConverter = PropertyConverter<int, int>;
using DoubleConverter = PropertyConverter<double, double>;
using Color4ToColor3Converter = PropertyConverter<zorsdk_cm_infra::zorVectorTemplate4<double>,
                                                  zorsdk_cm_infra::zorVectorTemplate3<double>>;
using Color4Converter = PropertyConverter<zorsdk_cm_infra::zorVectorTemplate4<double>,
                                          zorsdk_cm_infra::zorVectorTemplate4<double>>;

/// Reads the source property as S, converts it and writes it as D to the destination property.
/// Nothing is written when either property is invalid or the source cannot be read as S.
template <class S, class D>
void TransferPropertyValue(const PropertyConverter<S, D>& converter,
                           const zorsdk_cm_infra::KZorProperty& sourceProperty,
                           zorsdk_cm_infra::KZorProperty destinationProperty) {
    if (!sourceProperty.IsValid() || !destinationProperty.IsValid()) return;
    S sourceValue{};
    if (!sourceProperty.Get(&sourceValue, zorsdk_cm_infra::ZorTypeOf<S>::value)) return;
    D destinationValue{};
    converter.ConvertValue(sourceValue, destinationValue);
    destinationProperty.Set(&destinationValue, zorsdk_cm_infra::ZorTypeOf<D>::value, true);
}

/// Reads sourcePath (hierarchical, case-sensitive) on source as S, converts it and writes it
/// as D to destinationName (hierarchical, case-sensitive) on destination. Nothing is written
/// when either object or property is missing or the source cannot be read as S.
template <class S, class D>
void TransferPropertyValue(const PropertyConverter<S, D>& converter,
                           const zorsdk_cm_infra::KZorObject* source,
                           zorsdk_cm_infra::KZorObject* destination, const char* sourcePath,
                           const char* destinationName) {
    if (!source || !destination) return;
    const zorsdk_cm_infra::KZorProperty sourceProperty =
        source->FindPropertyHierarchical(sourcePath, true);
    if (!sourceProperty.IsValid()) return;
    TransferPropertyValue(converter, sourceProperty,
                          destination->FindPropertyHierarchical(destinationName, true));
}

}  // namespace vlrnasset_converters
