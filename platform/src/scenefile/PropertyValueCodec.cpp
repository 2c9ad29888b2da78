// Property values to and from JSON. Each value type code has one JSON shape:
//   bool: true/false            int, enum: an integer        float, double: a number
//   two, three, four doubles: an array of that many numbers  4x4 doubles: four such arrays
//   string: a string            blob: a string of hexadecimal digits
//   distance: {"value": number, "unit": string}              URI: an array of strings
//   string list: an array of strings                         scalar list: an array of numbers
//   integer list: an array of integers                       colour list: arrays of 4 numbers
// Numbers that JSON cannot hold are written as the strings "nan", "inf" and "-inf".

#include <cmath>
#include <cstdio>
#include <limits>

#include "SceneFileFormat.h"

namespace velorin::platform::scenefile::detail {

using namespace zorsdk_cm_infra;

namespace {

OrderedJson EncodeNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

double DecodeNumber(const Json& json, const std::string& path) {
    if (json.is_number()) return json.get<double>();
    if (json.is_string()) {
        const std::string& text = json.get_ref<const std::string&>();
        if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
        if (text == "inf") return std::numeric_limits<double>::infinity();
        if (text == "-inf") return -std::numeric_limits<double>::infinity();
    }
    throw FormatFault(path, "expected a number");
}

int DecodeInteger(const Json& json, const std::string& path) {
    if (json.is_number_integer()) {
        const auto value = json.get<long long>();
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            return static_cast<int>(value);
        throw FormatFault(path, "integer " + json.dump() + " is out of the 32-bit range");
    }
    throw FormatFault(path, "expected an integer");
}

const std::string& DecodeString(const Json& json, const std::string& path) {
    if (!json.is_string()) throw FormatFault(path, "expected a string");
    return json.get_ref<const std::string&>();
}

const Json& DecodeArray(const Json& json, const std::string& path, std::size_t size,
                        const char* what) {
    if (!json.is_array() || (size != 0 && json.size() != size))
        throw FormatFault(path, std::string("expected ") + what);
    return json;
}

template <class Vector>
Vector DecodeVector(const Json& json, const std::string& path, int size, const char* what) {
    DecodeArray(json, path, static_cast<std::size_t>(size), what);
    Vector vector;
    for (int i = 0; i < size; ++i)
        vector[i] = DecodeNumber(json[static_cast<std::size_t>(i)], path + "/" + std::to_string(i));
    return vector;
}

template <class Vector>
OrderedJson EncodeVector(const Vector& vector, int size) {
    OrderedJson array = OrderedJson::array();
    for (int i = 0; i < size; ++i) array.push_back(EncodeNumber(vector[i]));
    return array;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool HoldsValue(const KZorDataType& type) {
    switch (type.GetType()) {
        case eZorUndefined:
        case eZorReference: return false;
        default: return true;
    }
}

bool ReadValue(const KZorProperty& property, PropertyValue& value) {
    const KZorDataType type = property.GetPropertyDataType();
    auto read = [&](auto typed, EZorType code) {
        const bool ok = property.Get(&typed, code);
        value = std::move(typed);
        return ok;
    };
    switch (type.GetType()) {
        case eZorUndefined:
        case eZorReference: value = std::monostate(); return true;
        case eZorBool: return read(false, eZorBool);
        case eZorInt:
        case eZorEnum: return read(0, eZorInt);
        case eZorFloat: return read(0.0f, eZorFloat);
        case eZorDouble: return read(0.0, eZorDouble);
        case eZorDouble2: return read(zorDouble2(), eZorDouble2);
        case eZorDouble3: return read(zorDouble3(), eZorDouble3);
        case eZorDouble4: return read(zorDouble4(), eZorDouble4);
        case eZorDouble4x4: return read(zorDouble44(), eZorDouble4x4);
        case eZorString: return read(KString(), eZorString);
        case eZorBlob: return read(zorBlob(), eZorBlob);
        case eZorDistance: return read(zorDistance(), eZorDistance);
        case eZorURI: return read(zorURI(), eZorURI);
        case eZorStringList: return read(zorStringList(), eZorStringList);
        case eZorColor4List: return read(zorColor4List(), eZorColor4List);
        case eZorScalarList: return read(zorScalarList(), eZorScalarList);
        case eZorIntegerList: return read(zorIntegerList(), eZorIntegerList);
    }
    return false;
}

bool WriteValue(KZorProperty& property, const PropertyValue& value) {
    struct Writer {
        KZorProperty& property;
        bool operator()(std::monostate) const { return true; }
        bool operator()(bool v) const { return property.Set(&v, eZorBool, true); }
        bool operator()(int v) const { return property.Set(&v, eZorInt, true); }
        bool operator()(float v) const { return property.Set(&v, eZorFloat, true); }
        bool operator()(double v) const { return property.Set(&v, eZorDouble, true); }
        bool operator()(const zorDouble2& v) const { return property.Set(&v, eZorDouble2, true); }
        bool operator()(const zorDouble3& v) const { return property.Set(&v, eZorDouble3, true); }
        bool operator()(const zorDouble4& v) const { return property.Set(&v, eZorDouble4, true); }
        bool operator()(const zorDouble44& v) const {
            return property.Set(&v, eZorDouble4x4, true);
        }
        bool operator()(const KString& v) const { return property.Set(&v, eZorString, true); }
        bool operator()(const zorBlob& v) const { return property.Set(&v, eZorBlob, true); }
        bool operator()(const zorDistance& v) const { return property.Set(&v, eZorDistance, true); }
        bool operator()(const zorURI& v) const { return property.Set(&v, eZorURI, true); }
        bool operator()(const zorStringList& v) const {
            return property.Set(&v, eZorStringList, true);
        }
        bool operator()(const zorColor4List& v) const {
            return property.Set(&v, eZorColor4List, true);
        }
        bool operator()(const zorScalarList& v) const {
            return property.Set(&v, eZorScalarList, true);
        }
        bool operator()(const zorIntegerList& v) const {
            return property.Set(&v, eZorIntegerList, true);
        }
    };
    return std::visit(Writer{property}, value);
}

OrderedJson EncodeValue(const PropertyValue& value) {
    struct Encoder {
        OrderedJson operator()(std::monostate) const { return nullptr; }
        OrderedJson operator()(bool v) const { return v; }
        OrderedJson operator()(int v) const { return v; }
        OrderedJson operator()(float v) const { return EncodeNumber(static_cast<double>(v)); }
        OrderedJson operator()(double v) const { return EncodeNumber(v); }
        OrderedJson operator()(const zorDouble2& v) const { return EncodeVector(v, 2); }
        OrderedJson operator()(const zorDouble3& v) const { return EncodeVector(v, 3); }
        OrderedJson operator()(const zorDouble4& v) const { return EncodeVector(v, 4); }
        OrderedJson operator()(const zorDouble44& v) const {
            OrderedJson rows = OrderedJson::array();
            for (int row = 0; row < 4; ++row) rows.push_back(EncodeVector(v[row], 4));
            return rows;
        }
        OrderedJson operator()(const KString& v) const { return v.Str(); }
        OrderedJson operator()(const zorBlob& v) const {
            static const char* const digits = "0123456789abcdef";
            std::string hex;
            hex.reserve(v.Bytes().size() * 2);
            for (unsigned char byte : v.Bytes()) {
                hex.push_back(digits[byte >> 4]);
                hex.push_back(digits[byte & 0xF]);
            }
            return hex;
        }
        OrderedJson operator()(const zorDistance& v) const {
            OrderedJson distance = OrderedJson::object();
            distance["value"] = EncodeNumber(v.GetValue());
            distance["unit"] = v.GetUnitName().Str();
            return distance;
        }
        OrderedJson operator()(const zorURI& v) const {
            OrderedJson uris = OrderedJson::array();
            for (int i = 0; i < v.GetCount(); ++i) uris.push_back(v.GetURI(i).Str());
            return uris;
        }
        OrderedJson operator()(const zorStringList& v) const {
            OrderedJson strings = OrderedJson::array();
            for (const KString& s : v) strings.push_back(s.Str());
            return strings;
        }
        OrderedJson operator()(const zorColor4List& v) const {
            OrderedJson colors = OrderedJson::array();
            for (const zorDouble4& c : v) colors.push_back(EncodeVector(c, 4));
            return colors;
        }
        OrderedJson operator()(const zorScalarList& v) const {
            OrderedJson scalars = OrderedJson::array();
            for (double s : v) scalars.push_back(EncodeNumber(s));
            return scalars;
        }
        OrderedJson operator()(const zorIntegerList& v) const { return OrderedJson(v); }
    };
    return std::visit(Encoder{}, value);
}

PropertyValue DecodeValue(const Json& json, const KZorDataType& type, const std::string& path) {
    switch (type.GetType()) {
        case eZorUndefined:
        case eZorReference:
            throw FormatFault(
                path, std::string("data type ") + Quote(type.GetName()) + " holds no value");
        case eZorBool:
            if (!json.is_boolean()) throw FormatFault(path, "expected true or false");
            return json.get<bool>();
        case eZorInt:
        case eZorEnum: return DecodeInteger(json, path);
        case eZorFloat: return static_cast<float>(DecodeNumber(json, path));
        case eZorDouble: return DecodeNumber(json, path);
        case eZorDouble2: return DecodeVector<zorDouble2>(json, path, 2, "an array of 2 numbers");
        case eZorDouble3: return DecodeVector<zorDouble3>(json, path, 3, "an array of 3 numbers");
        case eZorDouble4: return DecodeVector<zorDouble4>(json, path, 4, "an array of 4 numbers");
        case eZorDouble4x4: {
            DecodeArray(json, path, 4, "an array of 4 rows of 4 numbers");
            zorDouble44 matrix;
            for (int row = 0; row < 4; ++row)
                matrix[row] = DecodeVector<zorDouble4>(json[static_cast<std::size_t>(row)],
                                                       path + "/" + std::to_string(row), 4,
                                                       "an array of 4 numbers");
            return matrix;
        }
        case eZorString: return KString(DecodeString(json, path));
        case eZorBlob: {
            const std::string& hex = DecodeString(json, path);
            if (hex.size() % 2 != 0)
                throw FormatFault(path, "a blob needs an even number of hexadecimal digits");
            std::vector<unsigned char> bytes;
            for (std::size_t i = 0; i < hex.size(); i += 2) {
                const int high = HexDigit(hex[i]);
                const int low = HexDigit(hex[i + 1]);
                if (high < 0 || low < 0)
                    throw FormatFault(path, "a blob is written in hexadecimal digits only");
                bytes.push_back(static_cast<unsigned char>(high * 16 + low));
            }
            return zorBlob(bytes.data(), static_cast<int>(bytes.size()));
        }
        case eZorDistance: {
            if (!json.is_object() || json.size() != 2 || !json.contains("value") ||
                !json.contains("unit"))
                throw FormatFault(path, "expected {\"value\": number, \"unit\": string}");
            const double value = DecodeNumber(json["value"], path + "/value");
            return zorDistance(value, KString(DecodeString(json["unit"], path + "/unit")));
        }
        case eZorURI: {
            DecodeArray(json, path, 0, "an array of strings");
            zorURI uri;
            for (std::size_t i = 0; i < json.size(); ++i)
                uri.AddURI(KString(DecodeString(json[i], path + "/" + std::to_string(i))));
            return uri;
        }
        case eZorStringList: {
            DecodeArray(json, path, 0, "an array of strings");
            zorStringList strings;
            for (std::size_t i = 0; i < json.size(); ++i)
                strings.emplace_back(DecodeString(json[i], path + "/" + std::to_string(i)));
            return strings;
        }
        case eZorColor4List: {
            DecodeArray(json, path, 0, "an array of colours");
            zorColor4List colors;
            for (std::size_t i = 0; i < json.size(); ++i)
                colors.push_back(DecodeVector<zorDouble4>(json[i], path + "/" + std::to_string(i),
                                                          4, "an array of 4 numbers"));
            return colors;
        }
        case eZorScalarList: {
            DecodeArray(json, path, 0, "an array of numbers");
            zorScalarList scalars;
            for (std::size_t i = 0; i < json.size(); ++i)
                scalars.push_back(DecodeNumber(json[i], path + "/" + std::to_string(i)));
            return scalars;
        }
        case eZorIntegerList: {
            DecodeArray(json, path, 0, "an array of integers");
            zorIntegerList integers;
            for (std::size_t i = 0; i < json.size(); ++i)
                integers.push_back(DecodeInteger(json[i], path + "/" + std::to_string(i)));
            return integers;
        }
    }
    throw FormatFault(path,
                      std::string("data type ") + Quote(type.GetName()) + " is not supported");
}

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace velorin::platform::scenefile::detail
