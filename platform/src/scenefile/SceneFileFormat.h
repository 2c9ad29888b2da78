#pragma once

// Internals of the scene file format shared by the reader and the writer: the JSON types, the
// error raised while reading, and the property value codec.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace velorin::platform::scenefile::detail {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

/// A fault at one place of a file being read: the JSON path and what is wrong there. The
/// public entry points turn it into a SceneFileError that names the file.
class FormatFault : public std::runtime_error {
public:
    FormatFault(std::string jsonPath, const std::string& what)
        : std::runtime_error(what), mJsonPath(std::move(jsonPath)) {}
    const std::string& GetJsonPath() const { return mJsonPath; }

private:
    std::string mJsonPath;
};

/// One property value in the C++ type that the SDK reads and writes for its data type.
/// monostate stands for "no value" (references and compounds).
using PropertyValue =
    std::variant<std::monostate, bool, int, float, double, zorsdk_cm_infra::zorDouble2,
                 zorsdk_cm_infra::zorDouble3, zorsdk_cm_infra::zorDouble4,
                 zorsdk_cm_infra::zorDouble44, zorsdk_cm_infra::KString, zorsdk_cm_infra::zorBlob,
                 zorsdk_cm_infra::zorDistance, zorsdk_cm_infra::zorURI,
                 zorsdk_cm_infra::zorStringList, zorsdk_cm_infra::zorColor4List,
                 zorsdk_cm_infra::zorScalarList, zorsdk_cm_infra::zorIntegerList>;

/// True when properties of the data type hold a value; references and compounds do not.
bool HoldsValue(const zorsdk_cm_infra::KZorDataType& type);

/// Reads the value of a property (or array item) in the shape of its data type. False when
/// the SDK cannot read it.
bool ReadValue(const zorsdk_cm_infra::KZorProperty& property, PropertyValue& value);
/// Writes a value read by ReadValue or DecodeValue. False when the SDK refuses it.
bool WriteValue(zorsdk_cm_infra::KZorProperty& property, const PropertyValue& value);

/// The JSON form of a value.
OrderedJson EncodeValue(const PropertyValue& value);
/// The value of the data type that the JSON stands for. Throws FormatFault (with jsonPath, or
/// a path below it) when the JSON has another shape.
PropertyValue DecodeValue(const Json& json, const zorsdk_cm_infra::KZorDataType& type,
                          const std::string& jsonPath);

/// Quotes a text for messages: "name".
std::string Quote(const std::string& text);

}  // namespace velorin::platform::scenefile::detail
