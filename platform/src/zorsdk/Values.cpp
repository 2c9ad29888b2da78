/*
 * Moves property values between untyped caller memory and the Value variant, and between storage
 * codes. ReadRaw lifts a value out of memory, ConvertValue turns it into the alternative another
 * code calls for, and WriteRaw stores it in memory of that code's type. The code is the only guide
 * to what a void pointer addresses, so callers must pass the one that matches. HoldsFor runs
 * before the std::get calls of conversion and writing, so a mismatched value is reported as false
 * instead of as an exception.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "SdkInternal.h"

namespace zorsdk_cm_infra::detail {

namespace {

// These codes convert into each other through a double. A code added here also needs its case in
// ScalarOf and ScalarFor. Distance stays out because its conversions have a unit to deal with.
bool IsScalarCode(EZorType code) {
    return code == eZorBool || code == eZorInt || code == eZorEnum || code == eZorFloat ||
           code == eZorDouble;
}

// The value must already have passed HoldsFor for this code, since std::get throws on another
// alternative. A double represents a float or a 32-bit int exactly, so precision is lost only in
// ScalarFor.
double ScalarOf(const Value& value, EZorType code) {
    switch (code) {
        case eZorBool: return std::get<bool>(value) ? 1.0 : 0.0;
        case eZorInt:
        case eZorEnum: return static_cast<double>(std::get<int>(value));
        case eZorFloat: return static_cast<double>(std::get<float>(value));
        case eZorDouble: return std::get<double>(value);
        default: return 0.0;
    }
}

// Out-of-range and NaN inputs would make the plain casts undefined.
int ToInt(double d) {
    // NaN compares false with both limits below and would otherwise reach the cast.
    if (std::isnan(d)) return 0;
    // Saturates instead of wrapping: 3e9 becomes 2147483647 with a 32-bit int.
    if (d >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // Truncates towards zero, so 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(d);
}

float ToFloat(double d) {
    if (std::isnan(d) || std::isinf(d)) return static_cast<float>(d);
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    // A finite value beyond the float range becomes infinite, for example 1e39, whereas ToInt
    // clamps to the nearest limit.
    if (d > kMax) return std::numeric_limits<float>::infinity();
    if (d < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

Value ScalarFor(double d, EZorType code) {
    switch (code) {
        // Anything but zero is true, so 0.25 is true as a bool yet 0 as an int. NaN also counts as
        // true, although ToInt maps it to 0.
        case eZorBool: return Value(d != 0.0);
        case eZorInt:
        case eZorEnum: return Value(ToInt(d));
        case eZorFloat: return Value(ToFloat(d));
        default: return Value(d);
    }
}

// Whether a value is held in the alternative that the code calls for.
bool HoldsFor(const Value& value, EZorType code) {
    switch (code) {
        case eZorBool: return std::holds_alternative<bool>(value);
        case eZorInt:
        case eZorEnum: return std::holds_alternative<int>(value);
        case eZorFloat: return std::holds_alternative<float>(value);
        case eZorDouble: return std::holds_alternative<double>(value);
        case eZorDouble2: return std::holds_alternative<zorDouble2>(value);
        case eZorDouble3: return std::holds_alternative<zorDouble3>(value);
        case eZorDouble4: return std::holds_alternative<zorDouble4>(value);
        case eZorDouble4x4: return std::holds_alternative<BoxedMatrix>(value);
        case eZorString: return std::holds_alternative<KString>(value);
        case eZorBlob: return std::holds_alternative<zorBlob>(value);
        case eZorDistance: return std::holds_alternative<BoxedDistance>(value);
        case eZorURI: return std::holds_alternative<zorURI>(value);
        case eZorStringList: return std::holds_alternative<zorStringList>(value);
        case eZorColor4List: return std::holds_alternative<zorColor4List>(value);
        case eZorScalarList: return std::holds_alternative<zorScalarList>(value);
        case eZorIntegerList: return std::holds_alternative<zorIntegerList>(value);
        // Codes without a case, such as eZorReference and eZorUndefined, match no value, so
        // ConvertValue and WriteRaw refuse them.
        default: return false;
    }
}

}  // namespace

// Takes the whole type and not just its code, because Color4 and Double4 differ only by name.
Value DefaultValue(const KZorDataType& type) {
    switch (type.GetType()) {
        case eZorBool: return Value(false);
        case eZorInt:
        case eZorEnum: return Value(0);
        case eZorFloat: return Value(0.0f);
        case eZorDouble: return Value(0.0);
        case eZorDouble2: return Value(zorDouble2());
        case eZorDouble3: return Value(zorDouble3());
        case eZorDouble4:
            // A colour starts opaque black, four doubles start at zero.
            return type.Is(DTColor4) ? Value(zorDouble4(0.0, 0.0, 0.0, 1.0)) : Value(zorDouble4());
        case eZorDouble4x4: {
            // Only the diagonal is written here; the other elements keep what the constructor gave
            // them.
            zorDouble44 identity;
            for (int r = 0; r < 4; ++r) identity[r][r] = 1.0;
            return Value(BoxedMatrix(identity));
        }
        case eZorString: return Value(KString());
        case eZorBlob: return Value(zorBlob());
        case eZorDistance: return Value(BoxedDistance());
        case eZorURI: return Value(zorURI());
        case eZorStringList: return Value(zorStringList());
        case eZorColor4List: return Value(zorColor4List());
        case eZorScalarList: return Value(zorScalarList());
        case eZorIntegerList: return Value(zorIntegerList());
        default: return Value();
    }
}

// Copies the object at data into out, or returns false and leaves out untouched. The pointer must
// address a live object of the type its case casts to; enums are read as int.
bool ReadRaw(const void* data, EZorType code, Value& out) {
    if (data == nullptr) return false;
    switch (code) {
        case eZorBool: out = *static_cast<const bool*>(data); return true;
        case eZorInt:
        case eZorEnum: out = *static_cast<const int*>(data); return true;
        case eZorFloat: out = *static_cast<const float*>(data); return true;
        case eZorDouble: out = *static_cast<const double*>(data); return true;
        case eZorDouble2: out = *static_cast<const zorDouble2*>(data); return true;
        case eZorDouble3: out = *static_cast<const zorDouble3*>(data); return true;
        case eZorDouble4: {
            // Four doubles in a row: zorDouble4, KZorVector4 or KZorColor.
            zorDouble4 v;
            // Copying the bytes avoids naming one class for the source, which may be any of the
            // three. It relies on each of them starting with its four doubles.
            std::memcpy(v.mData, data, sizeof(v.mData));
            out = v;
            return true;
        }
        case eZorDouble4x4: out = BoxedMatrix(*static_cast<const zorDouble44*>(data)); return true;
        case eZorString: out = *static_cast<const KString*>(data); return true;
        case eZorBlob: out = *static_cast<const zorBlob*>(data); return true;
        case eZorDistance: out = BoxedDistance(*static_cast<const zorDistance*>(data)); return true;
        case eZorURI: out = *static_cast<const zorURI*>(data); return true;
        case eZorStringList: out = *static_cast<const zorStringList*>(data); return true;
        case eZorColor4List: out = *static_cast<const zorColor4List*>(data); return true;
        case eZorScalarList: out = *static_cast<const zorScalarList*>(data); return true;
        case eZorIntegerList: out = *static_cast<const zorIntegerList*>(data); return true;
        default: return false;
    }
}

bool HoldsValueFor(const Value& value, EZorType code) {
    return HoldsFor(value, code);
}

// Both checks come before the memory is touched, so a refusal leaves the destination as it was.
// Nothing is converted: an int value with eZorDouble is refused and has to go through ConvertValue
// first. The destination must be a constructed object, because strings, lists and blobs are
// assigned to it.
bool WriteRaw(const Value& value, EZorType code, void* data) {
    if (data == nullptr || !HoldsFor(value, code)) return false;
    switch (code) {
        case eZorBool: *static_cast<bool*>(data) = std::get<bool>(value); return true;
        case eZorInt:
        case eZorEnum: *static_cast<int*>(data) = std::get<int>(value); return true;
        case eZorFloat: *static_cast<float*>(data) = std::get<float>(value); return true;
        case eZorDouble: *static_cast<double*>(data) = std::get<double>(value); return true;
        case eZorDouble2:
            *static_cast<zorDouble2*>(data) = std::get<zorDouble2>(value);
            return true;
        case eZorDouble3:
            *static_cast<zorDouble3*>(data) = std::get<zorDouble3>(value);
            return true;
        case eZorDouble4: {
            const zorDouble4& v = std::get<zorDouble4>(value);
            // Writes just the four doubles, so the destination may be any of the classes ReadRaw
            // accepts for this code.
            std::memcpy(data, v.mData, sizeof(v.mData));
            return true;
        }
        case eZorDouble4x4:
            *static_cast<zorDouble44*>(data) = std::get<BoxedMatrix>(value).Get();
            return true;
        case eZorString: *static_cast<KString*>(data) = std::get<KString>(value); return true;
        case eZorBlob: *static_cast<zorBlob*>(data) = std::get<zorBlob>(value); return true;
        case eZorDistance:
            *static_cast<zorDistance*>(data) = std::get<BoxedDistance>(value).Get();
            return true;
        case eZorURI: *static_cast<zorURI*>(data) = std::get<zorURI>(value); return true;
        case eZorStringList:
            *static_cast<zorStringList*>(data) = std::get<zorStringList>(value);
            return true;
        case eZorColor4List:
            *static_cast<zorColor4List*>(data) = std::get<zorColor4List>(value);
            return true;
        case eZorScalarList:
            *static_cast<zorScalarList*>(data) = std::get<zorScalarList>(value);
            return true;
        case eZorIntegerList:
            *static_cast<zorIntegerList*>(data) = std::get<zorIntegerList>(value);
            return true;
        default: return false;
    }
}

// Tries the supported pairs in turn and assigns out only on success. The toColour flag matters
// only from Double3 to Double4, and previous, which may be null, only from Double to Distance.
bool ConvertValue(const Value& in, EZorType from, Value& out, EZorType to, bool toColour,
                  const Value* previous) {
    if (!HoldsFor(in, from)) return false;
    // Handled before the scalar branch, so equal codes are copied without a detour through double.
    // Double4 to Color4 also ends here, with the fourth component unchanged whatever toColour
    // says.
    if (from == to) {
        out = in;
        return true;
    }
    // For example, a Double of 2.7 becomes the Enum 2, and an Int of 3 becomes the Float 3.0.
    if (IsScalarCode(from) && IsScalarCode(to)) {
        out = ScalarFor(ScalarOf(in, from), to);
        return true;
    }
    if (from == eZorDistance && to == eZorDouble) {
        // The unit is dropped and the number is not rescaled.
        out = std::get<BoxedDistance>(in).Get().GetValue();
        return true;
    }
    if (from == eZorDouble && to == eZorDistance) {
        KString unit;
        // A bare number has no unit, so the one of the previous distance is kept: 25.0 written
        // over 10 cm gives 25 cm. Without a previous distance, a default-constructed unit is
        // passed.
        if (previous && std::holds_alternative<BoxedDistance>(*previous))
            unit = std::get<BoxedDistance>(*previous).Get().GetUnitName();
        out = BoxedDistance(zorDistance(std::get<double>(in), unit));
        return true;
    }
    if (from == eZorDouble3 && to == eZorDouble4) {
        const zorDouble3& v = std::get<zorDouble3>(in);
        // A colour gains an opaque alpha, as in DefaultValue: (0.2, 0.4, 0.6) becomes (0.2, 0.4,
        // 0.6, 1). Plain doubles gain 0.
        out = zorDouble4(v[0], v[1], v[2], toColour ? 1.0 : 0.0);
        return true;
    }
    if (from == eZorDouble4 && to == eZorDouble3) {
        const zorDouble4& v = std::get<zorDouble4>(in);
        // The fourth component is lost, so an alpha of 0.5 comes back as 1 after a round trip with
        // toColour.
        out = zorDouble3(v[0], v[1], v[2]);
        return true;
    }
    if (from == eZorString && to == eZorURI) {
        out = zorURI(std::get<KString>(in));
        return true;
    }
    if (from == eZorURI && to == eZorString) {
        const zorURI& uri = std::get<zorURI>(in);
        // Only the first URI survives, and its text is not decoded as ConvertToFileName would do.
        out = uri.GetCount() > 0 ? uri.GetURI(0) : KString();
        return true;
    }
    if (from == eZorString && to == eZorStringList) {
        // The string becomes a single element and is not split at separators.
        out = zorStringList{std::get<KString>(in)};
        return true;
    }
    // Other pairs are refused, including the reverse of the conversion above, StringList to
    // String.
    return false;
}

}  // namespace zorsdk_cm_infra::detail
