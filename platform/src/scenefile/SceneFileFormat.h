#pragma once

// Internals of the scene file format shared by the reader and the writer: the error raised
// while reading, and the property value codec.

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "JsonCursor.h"
#include "TextCoding.h"
#include "TextOutput.h"
#include "zorscene/SceneFile.h"
#include "zorsdk/zorsdk.h"

namespace velorin::platform::scenefile::detail {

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

/// A text that the writer cannot put into a scene file (not UTF-8, or holding a NUL).
class TextFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

/// Appends the JSON text of the value of a property (or array item) whose data type code is
/// type ("null" for codes that hold no value). False when the SDK cannot read the value;
/// throws TextFault for a text the format cannot hold.
bool EncodePropertyValue(const zorsdk_cm_infra::KZorProperty& property,
                         zorsdk_cm_infra::EZorType type, TextOutput& out);
/// A value read by DecodeValue as the SDK's Set takes it: its address and type code; no
/// address for no value.
struct RawValue {
    const void* data = nullptr;
    zorsdk_cm_infra::EZorType code = zorsdk_cm_infra::eZorUndefined;
};
RawValue RawOf(const PropertyValue& value);
/// Writes a value read by DecodeValue. False when the SDK refuses it.
bool WriteValue(zorsdk_cm_infra::KZorProperty& property, const PropertyValue& value);

/// Appends a JSON string, escaped as the format writes it. Throws TextFault for a text that
/// is not UTF-8 or that holds a NUL character.
void EncodeString(std::string_view text, TextOutput& out);
/// Appends a number in its shortest form that reads back the same, as the JSON library writes
/// it ("nan", "inf" and "-inf" as strings).
void EncodeNumber(double value, TextOutput& out);
void EncodeInteger(long long value, TextOutput& out);

/// Reads the value of the data type at the cursor. Throws FormatFault (at the cursor's path)
/// when the JSON has another shape.
PropertyValue DecodeValue(JsonCursor& in, const zorsdk_cm_infra::KZorDataType& type);
/// A 32-bit integer at the cursor, refused with its text when out of range.
int DecodeInteger(JsonCursor& in);

/// The buffer of a text that the reader may hand back to the system page by page once it has
/// read past them, so the text does not stay resident beside the objects made from it; the
/// caller reads it no more.
struct GivenText {
    char* bytes = nullptr;
};

/// Reads a scene text (SceneFile::LoadFromText); giveBack.bytes null keeps the text as it is.
SceneDocuments LoadText(zorsdk_cm_infra::KZorSdkManager& manager, std::string_view text,
                        const std::string& sourceName, GivenText giveBack);

/// Quotes a text for messages (core::text::Quote).
using core::text::Quote;

}  // namespace velorin::platform::scenefile::detail
