/*
 * Maps asset type codes to the kind of storage a value uses, to the names library files write, and
 * to the shape a value takes in a scene. Every function is a stateless lookup. KindOfType reduces
 * a code to a kind, the kind selects the vector CountOf measures, and ShapeOf combines kind, code,
 * flags, unit and an element count into one shape. Unit names and codes come from the shared
 * conventions functions, so no unit table is kept here.
 */
#include "LibraryModel.h"

#include "vlrnassetapi/AssetInterfaces.h"
#include "vlrnconventions/DistanceUnits.h"

namespace velorin::platform::assets::detail {

namespace {

// One row of a table searched by code and by name. The first match wins, so a repeated code or
// name would break the round trip.
struct TypeName {
    int code;
    const char* name;
};

// The type codes a library file writes by name; the others (3, 11, 12) are written as numbers.
constexpr TypeName kTypeNames[] = {
    {kAssetTypeBlob, "blob"},       {kAssetTypeString, "string"},
    {kAssetTypeUri, "uri"},         {kAssetTypeBoolean, "boolean"},
    {kAssetTypeInteger, "integer"}, {kAssetTypeScalar, "scalar"},
    {kAssetTypeColor, "color"},     {kAssetTypeReference, "reference"},
    {kAssetTypeEnum, "enum"},
};

}  // namespace

// On an unknown code, kind is left untouched, so callers set a default first: WriteProperty starts
// from Reference and then writes no value.
bool KindOfType(int typeCode, ValueKind& kind) {
    switch (typeCode) {
        case kAssetTypeBlob: kind = ValueKind::Blob; return true;
        case kAssetTypeString:
        case kAssetTypeString2:
        case kAssetTypeString3: kind = ValueKind::String; return true;
        case kAssetTypeUri: kind = ValueKind::Uri; return true;
        case kAssetTypeBoolean: kind = ValueKind::Boolean; return true;
        // Enumerations are stored as integers; ShapeOf needs the type code to tell them apart
        // again.
        case kAssetTypeInteger:
        case kAssetTypeEnum: kind = ValueKind::Integer; return true;
        case kAssetTypeScalar: kind = ValueKind::Scalar; return true;
        case kAssetTypeColor: kind = ValueKind::Color; return true;
        case kAssetTypeReference:
        case kAssetTypeReference2: kind = ValueKind::Reference; return true;
        default: return false;
    }
}

bool IsListFlag(unsigned int flags) {
    return (flags & kAssetFlagList) != 0;
}

const char* DistanceUnitName(int unitCode) {
    return vlrnasset_converters::conventions::GetDistanceUnitName(unitCode);
}

int DistanceUnitCode(std::string_view unitName) {
    return vlrnasset_converters::conventions::GetDistanceUnitCode(unitName);
}

const char* AssetTypeName(int typeCode) {
    for (const TypeName& type : kTypeNames)
        if (type.code == typeCode) return type.name;
    return nullptr;
}

// The match is exact and case-sensitive. Zero means failure, so no row may use it as a code.
int AssetTypeCode(std::string_view typeName) {
    for (const TypeName& type : kTypeNames)
        if (typeName == type.name) return type.code;
    return 0;
}

// The flag alone is not enough: with a unit code that has no name, the scalar is shaped by its
// count instead.
bool IsDistance(unsigned int flags, int unitCode) {
    return (flags & kAssetFlagDistance) != 0 && DistanceUnitName(unitCode) != nullptr;
}

std::size_t CountOf(ValueKind kind, const ValueModel& value) {
    switch (kind) {
        // The bytes of a blob form one element, so even an empty blob counts as 1.
        case ValueKind::Blob: return 1;
        case ValueKind::String:
        case ValueKind::Uri: return value.strings.size();
        case ValueKind::Boolean: return value.booleans.size();
        case ValueKind::Integer: return value.integers.size();
        case ValueKind::Scalar: return value.scalars.size();
        case ValueKind::Color: return value.colors.size();
        case ValueKind::Reference: return 0;
    }
    return 0;
}

SceneShape ShapeOf(ValueKind kind, int typeCode, unsigned int flags, int unitCode,
                   std::size_t count) {
    const bool list = IsListFlag(flags);
    switch (kind) {
        case ValueKind::Blob: return SceneShape::Blob;
        case ValueKind::String: return list ? SceneShape::StringList : SceneShape::String;
        case ValueKind::Uri: return SceneShape::Uri;
        case ValueKind::Boolean: return SceneShape::Boolean;
        case ValueKind::Integer:
            if (list) return SceneShape::IntegerList;
            return typeCode == kAssetTypeEnum ? SceneShape::Enum : SceneShape::Integer;
        // Order matters: the list flag beats the distance test, which beats the count. Three
        // scalars give ScalarList with the list flag, Distance with the distance flag and a known
        // unit, and otherwise Double3. Counts without a case of their own, such as 1, give Double.
        case ValueKind::Scalar:
            if (list) return SceneShape::ScalarList;
            if (IsDistance(flags, unitCode)) return SceneShape::Distance;
            switch (count) {
                case 2: return SceneShape::Double2;
                case 3: return SceneShape::Double3;
                case 4: return SceneShape::Double4;
                case 16: return SceneShape::Double44;
                default: return SceneShape::Double;
            }
        case ValueKind::Color: return list ? SceneShape::ColorList : SceneShape::Color;
        case ValueKind::Reference: return SceneShape::Reference;
    }
    return SceneShape::Reference;
}

}  // namespace velorin::platform::assets::detail
