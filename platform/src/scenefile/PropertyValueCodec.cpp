// Property values to and from JSON. Each value type code has one JSON shape:
//   bool: true/false            int, enum: an integer        float, double: a number
//   two, three, four doubles: an array of that many numbers  4x4 doubles: four such arrays
//   string: a string            blob: a string of hexadecimal digits
//   distance: {"value": number, "unit": string}              URI: an array of strings
//   string list: an array of strings                         scalar list: an array of numbers
//   integer list: an array of integers                       colour list: arrays of 4 numbers
// Numbers that JSON cannot hold are written as the strings "nan", "inf" and "-inf".

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "SceneFileFormat.h"

namespace velorin::platform::scenefile::detail {

using namespace zorsdk_cm_infra;

namespace {

using core::text::HexDigitValue;

// Throws in every case, so a decoder can end in a call to it without a return statement, as
// DecodeNumber does. The path is taken from the cursor at the moment of failure, so call it while
// the cursor still stands at the faulty value.
[[noreturn]] void Expected(const JsonCursor& in, const std::string& what) {
    throw FormatFault(in.Path(), "expected " + what);
}

// The three strings mirror what EncodeNumber writes for values JSON has no number for. They must
// match exactly: any other string, "NaN" or "1.5" for instance, passes all three tests and ends in
// the same fault as a value of the wrong kind.
double DecodeNumber(JsonCursor& in) {
    const JsonCursor::Kind kind = in.Peek();
    if (kind == JsonCursor::Kind::Number) return in.Number().ToDouble();
    if (kind == JsonCursor::Kind::String) {
        const std::string_view text = in.String();
        if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
        if (text == "inf") return std::numeric_limits<double>::infinity();
        if (text == "-inf") return -std::numeric_limits<double>::infinity();
    }
    Expected(in, "a number");
}

/// Reads an array of exactly size numbers into vector[0..size).
template <class Vector>
Vector DecodeVector(JsonCursor& in, int size, const char* what) {
    // The kind is checked before the array is entered, so a wrong value is reported with the
    // caller's own description of the shape.
    if (in.Peek() != JsonCursor::Kind::Array) Expected(in, what);
    in.BeginArray();
    Vector vector;
    for (int i = 0; i < size; ++i) {
        if (!in.NextItem()) Expected(in, what);
        vector[i] = DecodeNumber(in);
    }
    // One call more than there are elements proves that the array ends here. With size 3, "[1, 2]"
    // fails inside the loop at i = 2 and "[1, 2, 3, 4]" fails on this line. It also leaves the
    // cursor where DecodeList's loop leaves it, after a NextItem that found nothing.
    if (in.NextItem()) Expected(in, what);
    return vector;
}

void BeginList(JsonCursor& in, const char* what) {
    if (in.Peek() != JsonCursor::Kind::Array) Expected(in, what);
    in.BeginArray();
}

// Gives back a view, not a copy. The callers here either copy it into a std::string at once or,
// like DecodeBlob, finish with it before they read on from the cursor.
std::string_view DecodeString(JsonCursor& in) {
    if (in.Peek() != JsonCursor::Kind::String) Expected(in, "a string");
    return in.String();
}

}  // namespace

int DecodeInteger(JsonCursor& in) {
    if (in.Peek() != JsonCursor::Kind::Number) Expected(in, "an integer");
    const JsonNumber number = in.Number();
    if (!number.integer) Expected(in, "an integer");
    long long value = 0;
    // The number is read as 64 bits first, so the range can be tested before the cast narrows it:
    // 2147483647 passes, while 2147483648 fits a long long but is refused. The message quotes the
    // number's own text because value need not hold it when ToInt64 fails.
    if (!number.ToInt64(value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        throw FormatFault(in.Path(),
                          "integer " + std::string(number.text) + " is out of the 32-bit range");
    return static_cast<int>(value);
}

// False for exactly the types that DecodeValue refuses and EncodePropertyValue writes as null. A
// type code unknown to DecodeValue still gives true here and fails there as not supported.
bool HoldsValue(const KZorDataType& type) {
    switch (type.GetType()) {
        case eZorUndefined:
        case eZorReference: return false;
        default: return true;
    }
}

// The result points into value, so value must outlive it and keep its alternative meanwhile. The
// overloads take references for that reason. A new arithmetic alternative needs its own overload:
// converted to another one's type, it would yield a pointer to a temporary.
RawValue RawOf(const PropertyValue& value) {
    struct Raw {
        RawValue operator()(std::monostate) const { return {}; }
        RawValue operator()(const bool& v) const { return {&v, eZorBool}; }
        // Enum values arrive here too, since DecodeValue stores them as int; WriteValue therefore
        // sets an enum property with the code eZorInt.
        RawValue operator()(const int& v) const { return {&v, eZorInt}; }
        RawValue operator()(const float& v) const { return {&v, eZorFloat}; }
        RawValue operator()(const double& v) const { return {&v, eZorDouble}; }
        RawValue operator()(const zorDouble2& v) const { return {&v, eZorDouble2}; }
        RawValue operator()(const zorDouble3& v) const { return {&v, eZorDouble3}; }
        RawValue operator()(const zorDouble4& v) const { return {&v, eZorDouble4}; }
        RawValue operator()(const zorDouble44& v) const { return {&v, eZorDouble4x4}; }
        RawValue operator()(const KString& v) const { return {&v, eZorString}; }
        RawValue operator()(const zorBlob& v) const { return {&v, eZorBlob}; }
        RawValue operator()(const zorDistance& v) const { return {&v, eZorDistance}; }
        RawValue operator()(const zorURI& v) const { return {&v, eZorURI}; }
        RawValue operator()(const zorStringList& v) const { return {&v, eZorStringList}; }
        RawValue operator()(const zorColor4List& v) const { return {&v, eZorColor4List}; }
        RawValue operator()(const zorScalarList& v) const { return {&v, eZorScalarList}; }
        RawValue operator()(const zorIntegerList& v) const { return {&v, eZorIntegerList}; }
    };
    return std::visit(Raw{}, value);
}

bool WriteValue(KZorProperty& property, const PropertyValue& value) {
    const RawValue raw = RawOf(value);
    // An empty value has no data: the property stays untouched and the call counts as a success.
    // Otherwise the result is that of Set.
    return raw.data == nullptr || property.Set(raw.data, raw.code, true);
}

namespace {

// Readers of the value shapes that take more than one token.

bool DecodeBool(JsonCursor& in) {
    const JsonCursor::Kind kind = in.Peek();
    if (kind != JsonCursor::Kind::True && kind != JsonCursor::Kind::False)
        Expected(in, "true or false");
    return in.Bool();
}

zorDouble44 DecodeMatrix(JsonCursor& in) {
    const char* const what = "an array of 4 rows of 4 numbers";
    BeginList(in, what);
    zorDouble44 matrix;
    for (int row = 0; row < 4; ++row) {
        // Counts rows the way DecodeVector counts numbers. A flat array of 16 numbers fails at its
        // first item, where DecodeVector asks for an array.
        if (!in.NextItem()) Expected(in, what);
        matrix[row] = DecodeVector<zorDouble4>(in, 4, "an array of 4 numbers");
    }
    if (in.NextItem()) Expected(in, what);
    return matrix;
}

zorBlob DecodeBlob(JsonCursor& in) {
    const std::string_view hex = DecodeString(in);
    // The loop reads digits in pairs, so an odd length has to be refused first or hex[i + 1] would
    // run past the end. An empty string passes and gives a blob of no bytes.
    if (hex.size() % 2 != 0)
        throw FormatFault(in.Path(), "a blob needs an even number of hexadecimal digits");
    std::vector<unsigned char> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigitValue(hex[i]);
        const int low = HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            throw FormatFault(in.Path(), "a blob is written in hexadecimal digits only");
        // The first digit of a pair is the high half, as AppendHexByte writes it: "a7" gives 10 *
        // 16 + 7 = 167.
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return zorBlob(bytes.data(), static_cast<int>(bytes.size()));
}

zorDistance DecodeDistance(JsonCursor& in) {
    const char* const what = "{\"value\": number, \"unit\": string}";
    if (in.Peek() != JsonCursor::Kind::Object) Expected(in, what);
    in.BeginObject();
    bool hasValue = false, hasUnit = false;
    double value = 0.0;
    KString unit;
    std::string_view key;
    while (in.NextMember(key)) {
        // The members may come in either order. The flags send a repeated key to the last branch
        // along with unknown keys, so {"value": 1, "value": 2} fails at the second key; a missing
        // member is noticed only after the loop.
        if (key == "value" && !hasValue) {
            value = DecodeNumber(in);
            hasValue = true;
        } else if (key == "unit" && !hasUnit) {
            unit = KString(std::string(DecodeString(in)));
            hasUnit = true;
        } else {
            Expected(in, what);
        }
    }
    if (!hasValue || !hasUnit) Expected(in, what);
    return zorDistance(value, unit);
}

/// A JSON array whose items are read by add, one call per item.
template <class List, class Add>
List DecodeList(JsonCursor& in, const char* what, Add add) {
    BeginList(in, what);
    // An empty array gives an empty list, not a fault. Each call of add must read exactly one item
    // from this same cursor, which the lambdas in DecodeValue hold by reference.
    List list;
    while (in.NextItem()) add(list);
    return list;
}

}  // namespace

// The type code alone picks the reader, and the C++ type returned picks the alternative of
// PropertyValue, from which RawOf later derives the code for Set.
PropertyValue DecodeValue(JsonCursor& in, const KZorDataType& type) {
    switch (type.GetType()) {
        case eZorUndefined:
        case eZorReference:
            // Thrown whatever the JSON holds, even the null that EncodePropertyValue writes for
            // these types, so callers need to sort them out beforehand, as HoldsValue allows.
            throw FormatFault(
                in.Path(), std::string("data type ") + Quote(type.GetName()) + " holds no value");
        case eZorBool: return DecodeBool(in);
        case eZorInt:
        case eZorEnum: return DecodeInteger(in);
        // The cast also selects the float alternative; without it the value would be stored as a
        // double and RawOf would label it eZorDouble.
        case eZorFloat: return static_cast<float>(DecodeNumber(in));
        case eZorDouble: return DecodeNumber(in);
        case eZorDouble2: return DecodeVector<zorDouble2>(in, 2, "an array of 2 numbers");
        case eZorDouble3: return DecodeVector<zorDouble3>(in, 3, "an array of 3 numbers");
        case eZorDouble4: return DecodeVector<zorDouble4>(in, 4, "an array of 4 numbers");
        case eZorDouble4x4: return DecodeMatrix(in);
        case eZorString: return KString(std::string(DecodeString(in)));
        case eZorBlob: return DecodeBlob(in);
        case eZorDistance: return DecodeDistance(in);
        case eZorURI:
            return DecodeList<zorURI>(in, "an array of strings", [&](zorURI& uri) {
                uri.AddURI(KString(std::string(DecodeString(in))));
            });
        case eZorStringList:
            return DecodeList<zorStringList>(in, "an array of strings", [&](zorStringList& list) {
                list.emplace_back(std::string(DecodeString(in)));
            });
        case eZorColor4List:
            return DecodeList<zorColor4List>(in, "an array of colours", [&](zorColor4List& list) {
                list.push_back(DecodeVector<zorDouble4>(in, 4, "an array of 4 numbers"));
            });
        case eZorScalarList:
            return DecodeList<zorScalarList>(in, "an array of numbers", [&](zorScalarList& list) {
                list.push_back(DecodeNumber(in));
            });
        case eZorIntegerList:
            return DecodeList<zorIntegerList>(
                in, "an array of integers",
                [&](zorIntegerList& list) { list.push_back(DecodeInteger(in)); });
    }
    // The switch has no default, so a type code without a case ends up here instead of running off
    // the end of the function.
    throw FormatFault(in.Path(),
                      std::string("data type ") + Quote(type.GetName()) + " is not supported");
}

}  // namespace velorin::platform::scenefile::detail
