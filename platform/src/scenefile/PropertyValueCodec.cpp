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

using core::text::AppendHexByte;
using core::text::HexDigitValue;

[[noreturn]] void Expected(const JsonCursor& in, const std::string& what) {
    throw FormatFault(in.Path(), "expected " + what);
}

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
    if (in.Peek() != JsonCursor::Kind::Array) Expected(in, what);
    in.BeginArray();
    Vector vector;
    for (int i = 0; i < size; ++i) {
        if (!in.NextItem()) Expected(in, what);
        vector[i] = DecodeNumber(in);
    }
    if (in.NextItem()) Expected(in, what);
    return vector;
}

void BeginList(JsonCursor& in, const char* what) {
    if (in.Peek() != JsonCursor::Kind::Array) Expected(in, what);
    in.BeginArray();
}

std::string_view DecodeString(JsonCursor& in) {
    if (in.Peek() != JsonCursor::Kind::String) Expected(in, "a string");
    return in.String();
}

template <class Vector>
void EncodeVector(const Vector& vector, int size, std::string& out) {
    out += '[';
    for (int i = 0; i < size; ++i) {
        if (i) out += ", ";
        EncodeNumber(vector[i], out);
    }
    out += ']';
}

}  // namespace

int DecodeInteger(JsonCursor& in) {
    if (in.Peek() != JsonCursor::Kind::Number) Expected(in, "an integer");
    const JsonNumber number = in.Number();
    if (!number.integer) Expected(in, "an integer");
    long long value = 0;
    if (!number.ToInt64(value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        throw FormatFault(in.Path(),
                          "integer " + std::string(number.text) + " is out of the 32-bit range");
    return static_cast<int>(value);
}

void EncodeNumber(double value, std::string& out) {
    if (std::isnan(value)) {
        out += "\"nan\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        // The JSON library's shortest round-trip form, so files keep their exact bytes.
        char buffer[64];
        char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, end);
    }
}

void EncodeInteger(long long value, std::string& out) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void EncodeString(std::string_view text, std::string& out) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of plain characters are copied at once.
        std::size_t run = i;
        while (run < text.size()) {
            const auto byte = static_cast<unsigned char>(text[run]);
            if (byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80) break;
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i >= text.size()) break;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            // Well-formed UTF-8 only (no overlong forms, surrogates or code points past
            // U+10FFFF).
            const auto at = [&](std::size_t k) {
                return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
            };
            const auto within = [&](std::size_t k, unsigned int low, unsigned int high) {
                return at(k) >= low && at(k) <= high;
            };
            std::size_t length = 0;
            if (byte >= 0xC2 && byte <= 0xDF)
                length = within(1, 0x80, 0xBF) ? 2 : 0;
            else if (byte == 0xE0)
                length = within(1, 0xA0, 0xBF) && within(2, 0x80, 0xBF) ? 3 : 0;
            else if ((byte >= 0xE1 && byte <= 0xEC) || byte == 0xEE || byte == 0xEF)
                length = within(1, 0x80, 0xBF) && within(2, 0x80, 0xBF) ? 3 : 0;
            else if (byte == 0xED)
                length = within(1, 0x80, 0x9F) && within(2, 0x80, 0xBF) ? 3 : 0;
            else if (byte == 0xF0)
                length =
                    within(1, 0x90, 0xBF) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
            else if (byte >= 0xF1 && byte <= 0xF3)
                length =
                    within(1, 0x80, 0xBF) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
            else if (byte == 0xF4)
                length =
                    within(1, 0x80, 0x8F) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
            if (length == 0)
                throw TextFault("the text " + Quote(text) + " is not UTF-8 (byte " +
                                std::to_string(i) + ")");
            out.append(text.data() + i, length);
            i += length;
            continue;
        }
        switch (byte) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            case 0:
                throw TextFault("the text " + Quote(text) +
                                " holds a NUL character, which a scene file cannot hold");
            default: out += "\\u00"; AppendHexByte(out, byte);
        }
        ++i;
    }
    out += '"';
}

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

void EncodeValue(const PropertyValue& value, std::string& out) {
    struct Encoder {
        std::string& out;
        void operator()(std::monostate) const { out += "null"; }
        void operator()(bool v) const { out += v ? "true" : "false"; }
        void operator()(int v) const { EncodeInteger(v, out); }
        void operator()(float v) const { EncodeNumber(static_cast<double>(v), out); }
        void operator()(double v) const { EncodeNumber(v, out); }
        void operator()(const zorDouble2& v) const { EncodeVector(v, 2, out); }
        void operator()(const zorDouble3& v) const { EncodeVector(v, 3, out); }
        void operator()(const zorDouble4& v) const { EncodeVector(v, 4, out); }
        void operator()(const zorDouble44& v) const {
            out += '[';
            for (int row = 0; row < 4; ++row) {
                if (row) out += ", ";
                EncodeVector(v[row], 4, out);
            }
            out += ']';
        }
        void operator()(const KString& v) const { EncodeString(v.Str(), out); }
        void operator()(const zorBlob& v) const {
            out += '"';
            for (unsigned char byte : v.Bytes()) {
                AppendHexByte(out, byte);
            }
            out += '"';
        }
        void operator()(const zorDistance& v) const {
            out += "{\"value\": ";
            EncodeNumber(v.GetValue(), out);
            out += ", \"unit\": ";
            EncodeString(v.GetUnitName().Str(), out);
            out += '}';
        }
        void operator()(const zorURI& v) const {
            out += '[';
            for (int i = 0; i < v.GetCount(); ++i) {
                if (i) out += ", ";
                EncodeString(v.GetURI(i).Str(), out);
            }
            out += ']';
        }
        void operator()(const zorStringList& v) const {
            out += '[';
            bool first = true;
            for (const KString& s : v) {
                if (!first) out += ", ";
                first = false;
                EncodeString(s.Str(), out);
            }
            out += ']';
        }
        void operator()(const zorColor4List& v) const {
            out += '[';
            bool first = true;
            for (const zorDouble4& c : v) {
                if (!first) out += ", ";
                first = false;
                EncodeVector(c, 4, out);
            }
            out += ']';
        }
        void operator()(const zorScalarList& v) const {
            out += '[';
            bool first = true;
            for (double s : v) {
                if (!first) out += ", ";
                first = false;
                EncodeNumber(s, out);
            }
            out += ']';
        }
        void operator()(const zorIntegerList& v) const {
            out += '[';
            bool first = true;
            for (int s : v) {
                if (!first) out += ", ";
                first = false;
                EncodeInteger(s, out);
            }
            out += ']';
        }
    };
    std::visit(Encoder{out}, value);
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
        if (!in.NextItem()) Expected(in, what);
        matrix[row] = DecodeVector<zorDouble4>(in, 4, "an array of 4 numbers");
    }
    if (in.NextItem()) Expected(in, what);
    return matrix;
}

zorBlob DecodeBlob(JsonCursor& in) {
    const std::string_view hex = DecodeString(in);
    if (hex.size() % 2 != 0)
        throw FormatFault(in.Path(), "a blob needs an even number of hexadecimal digits");
    std::vector<unsigned char> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigitValue(hex[i]);
        const int low = HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            throw FormatFault(in.Path(), "a blob is written in hexadecimal digits only");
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
    List list;
    while (in.NextItem()) add(list);
    return list;
}

}  // namespace

PropertyValue DecodeValue(JsonCursor& in, const KZorDataType& type) {
    switch (type.GetType()) {
        case eZorUndefined:
        case eZorReference:
            throw FormatFault(
                in.Path(), std::string("data type ") + Quote(type.GetName()) + " holds no value");
        case eZorBool: return DecodeBool(in);
        case eZorInt:
        case eZorEnum: return DecodeInteger(in);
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
    throw FormatFault(in.Path(),
                      std::string("data type ") + Quote(type.GetName()) + " is not supported");
}

}  // namespace velorin::platform::scenefile::detail
