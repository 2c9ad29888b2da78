#pragma once

#include "zorsdk/Export.h"
#include "zorsdk/KZorTypes.h"

namespace zorsdk_cm_infra {

/// The data type of a property: a name and the value type code it stores.
/// Data types are compared by name; two types may share a value type code
/// (DTColor4 and DTDouble4 both store four doubles).
class ZORSDK_API KZorDataType {
public:
    /// An invalid type; the other constructor makes a type of that name (which must outlive
    /// it) storing values of the type code.
    constexpr KZorDataType() = default;
    constexpr KZorDataType(const char* name, EZorType type) : mName(name), mType(type) {}

    /// False for the default type.
    bool IsValid() const { return mName != nullptr; }
    /// The name ("" when invalid) and the value type code it stores.
    const char* GetName() const { return mName ? mName : ""; }
    EZorType GetType() const { return mType; }
    /// True when both have the same name, or both are invalid.
    bool Is(const KZorDataType& other) const;
    friend bool operator==(const KZorDataType& a, const KZorDataType& b) { return a.Is(b); }
    friend bool operator!=(const KZorDataType& a, const KZorDataType& b) { return !a.Is(b); }

    /// The built-in data type of that name, or an invalid type.
    static KZorDataType FindByName(const char* name);

private:
    const char* mName = nullptr;
    EZorType mType = eZorUndefined;
};

extern ZORSDK_API const KZorDataType DTBool;         // eZorBool
extern ZORSDK_API const KZorDataType DTInteger;      // eZorInt
extern ZORSDK_API const KZorDataType DTEnum;         // eZorEnum, an integer choice
extern ZORSDK_API const KZorDataType DTFloat;        // eZorFloat
extern ZORSDK_API const KZorDataType DTDouble;       // eZorDouble
extern ZORSDK_API const KZorDataType DTDouble2;      // eZorDouble2
extern ZORSDK_API const KZorDataType DTDouble3;      // eZorDouble3
extern ZORSDK_API const KZorDataType DTDouble4;      // eZorDouble4
extern ZORSDK_API const KZorDataType DTDouble44;     // eZorDouble4x4
extern ZORSDK_API const KZorDataType DTColor4;       // eZorDouble4
extern ZORSDK_API const KZorDataType DTString;       // eZorString
extern ZORSDK_API const KZorDataType DTStringList;   // eZorStringList
extern ZORSDK_API const KZorDataType DTBlob;         // eZorBlob
extern ZORSDK_API const KZorDataType DTDistance;     // eZorDistance
extern ZORSDK_API const KZorDataType DTXRefUri;      // eZorURI
extern ZORSDK_API const KZorDataType DTReference;    // eZorReference, holds no value
extern ZORSDK_API const KZorDataType DTScalarList;   // eZorScalarList
extern ZORSDK_API const KZorDataType DTIntegerList;  // eZorIntegerList
extern ZORSDK_API const KZorDataType DTColor4List;   // eZorColor4List
extern ZORSDK_API const KZorDataType DTCompound;     // eZorUndefined, a group of child properties

}  // namespace zorsdk_cm_infra
