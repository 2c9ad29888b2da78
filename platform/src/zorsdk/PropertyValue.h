#pragma once

// The value a property record holds, and the conversions between the data types.

#include <memory>
#include <variant>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::detail {

/// A value kept on the heap, for the few kinds larger than the rest (a 4x4 matrix, a distance
/// with its unit), so that a value (and every property record) stays small.
template <class T>
class Boxed {
public:
    Boxed() : mValue(std::make_unique<T>()) {}
    explicit Boxed(const T& value) : mValue(std::make_unique<T>(value)) {}
    Boxed(const Boxed& other) : mValue(std::make_unique<T>(*other.mValue)) {}
    Boxed& operator=(const Boxed& other) {
        *mValue = *other.mValue;
        return *this;
    }
    const T& Get() const { return *mValue; }
    friend bool operator==(const Boxed& a, const Boxed& b) { return *a.mValue == *b.mValue; }

private:
    std::unique_ptr<T> mValue;  // never null
};
using BoxedMatrix = Boxed<zorDouble44>;
using BoxedDistance = Boxed<zorDistance>;

using Value = std::variant<std::monostate, bool, int, float, double, zorDouble2, zorDouble3,
                           zorDouble4, BoxedMatrix, KString, zorBlob, BoxedDistance, zorURI,
                           zorStringList, zorColor4List, zorScalarList, zorIntegerList>;

/// The value a new property of that data type starts with (nothing for references and compounds).
Value DefaultValue(const KZorDataType& type);
/// Reads a caller's value of the type code; false for codes that carry no value.
bool ReadRaw(const void* data, EZorType code, Value& out);
/// Writes a value held for the type code into the caller's variable.
bool WriteRaw(const Value& value, EZorType code, void* data);
/// Whether the value is held in the alternative that the type code calls for.
bool HoldsValueFor(const Value& value, EZorType code);
/// Converts a value held for one code into a value for another. toColour says that the target
/// is a colour (three doubles then gain an alpha of 1); previous, when given, is the target's
/// current value (a distance keeps its unit).
bool ConvertValue(const Value& in, EZorType from, Value& out, EZorType to, bool toColour,
                  const Value* previous = nullptr);

}  // namespace zorsdk_cm_infra::detail
