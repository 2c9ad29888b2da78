#pragma once

// The content of a library file as plain data. Reading a file fills a model and checks it
// whole before any SDK object is made; saving a library fills a model from the live objects
// and writes it. Both directions share the rules of this header.

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velorin::platform::assets::detail {

/// How a value is read: one kind per group of asset type codes.
enum class ValueKind { Blob, String, Uri, Boolean, Integer, Scalar, Color, Reference };

/// The scene data type that carries a property's value. Chosen once, when the property is
/// made, from its type code, flags, unit and element count.
enum class SceneShape {
    Blob,
    String,
    StringList,
    Uri,
    Boolean,
    Integer,
    Enum,
    IntegerList,
    Double,
    Double2,
    Double3,
    Double4,
    Double44,
    Distance,
    ScalarList,
    Color,
    ColorList,
    Reference,
};

/// The kind of a type code 1 to 12; false for any other code.
bool KindOfType(int typeCode, ValueKind& kind);
/// True when the flag word marks a list.
bool IsListFlag(unsigned int flags);
/// The unit name of a distance unit code ("m", "inch", ...), or null.
const char* DistanceUnitName(int unitCode);
/// The distance unit code of a unit name, or 0 when the name is no distance unit's.
int DistanceUnitCode(std::string_view unitName);
/// The name a library file gives a type code ("blob", "scalar", ...), or null for the codes it
/// writes as numbers (3, 11 and 12).
const char* AssetTypeName(int typeCode);
/// The type code of a library file's type name, or 0 when the name is none.
int AssetTypeCode(std::string_view typeName);
/// True when a scalar with these flags and unit is carried as a distance.
bool IsDistance(unsigned int flags, int unitCode);

/// One value of any kind; only the vector of its kind is used.
struct ValueModel {
    std::vector<unsigned char> blob;
    std::vector<std::string> strings;  // strings and URIs
    std::vector<bool> booleans;
    std::vector<int> integers;  // integers and enumerations
    std::vector<double> scalars;
    std::vector<std::array<double, 4>> colors;

    friend bool operator==(const ValueModel& a, const ValueModel& b) {
        return a.blob == b.blob && a.strings == b.strings && a.booleans == b.booleans &&
               a.integers == b.integers && a.scalars == b.scalars && a.colors == b.colors;
    }
};

/// The element count of a value of that kind.
std::size_t CountOf(ValueKind kind, const ValueModel& value);
/// The scene shape of a checked value (its count fits the kind, flags and unit).
SceneShape ShapeOf(ValueKind kind, int typeCode, unsigned int flags, int unitCode,
                   std::size_t count);

struct PropertyModel {
    std::string name;
    int type = 0;
    unsigned int flags = 0;
    int unit = 0;
    ValueModel value;
    std::map<std::string, std::string> textAttributes;
    std::vector<std::string> connected;  // definition names
    bool connectionEnabled = true;
};

struct BindingEntryModel {
    std::string source, sourceType, destination, destinationType;
};

struct BindingTableModel {
    std::string name, targetName, targetType;
    std::vector<BindingEntryModel> entries;
};

struct ImplementationModel {
    std::string name, language, languageVersion, renderAPI, renderAPIVersion;
    std::vector<BindingTableModel> tables;
};

struct DefinitionModel {
    std::string name;
    std::string schema;
    std::vector<PropertyModel> properties;
    std::vector<ImplementationModel> implementations;
};

struct SchemaModel {
    std::string name;
    std::string assetType;
    std::string parent;  // empty at the root
};

/// An instance of the file: made from its definition, then given these values, connection
/// states and connected instances (each list replacing the definition's default connections of
/// that property). Connected instances are positions in LibraryModel::instances.
struct InstanceModel {
    std::string name;
    std::string definition;
    std::vector<std::pair<std::string, ValueModel>> values;
    std::vector<std::pair<std::string, bool>> connectionEnabled;
    std::vector<std::pair<std::string, std::vector<std::size_t>>> connected;
};

struct LibraryModel {
    std::string name;
    std::vector<std::string> searchFolders;  // as written
    std::vector<SchemaModel> schemas;
    std::vector<DefinitionModel> definitions;
    /// Every instance, saved or connected, each after the instances it connects: made in this
    /// order, an instance finds those it connects already made. An instance connected from
    /// several places is one entry.
    std::vector<InstanceModel> instances;
    /// The saved instances (positions in instances, each once), in the library's order.
    std::vector<std::size_t> saved;
};

}  // namespace velorin::platform::assets::detail
