#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "LibraryFile.h"
#include "vlrnassetapi/AssetLibrary.h"

namespace velorin::platform::assets::detail {

namespace {

using Json = nlohmann::ordered_json;

struct TypeName {
    const char* name;
    int code;
};

constexpr TypeName kTypeNames[] = {
    {"blob", 1},   {"string", 2}, {"uri", 4},       {"boolean", 5}, {"integer", 6},
    {"scalar", 7}, {"color", 8},  {"reference", 9}, {"enum", 10},
};

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

// A member name as a JSON pointer token.
std::string Token(const std::string& key) {
    std::string token;
    for (char c : key) {
        if (c == '~')
            token += "~0";
        else if (c == '/')
            token += "~1";
        else
            token += c;
    }
    return token;
}

std::string Join(const std::string& path, const std::string& key) {
    return path + "/" + Token(key);
}
std::string Join(const std::string& path, std::size_t index) {
    return path + "/" + std::to_string(index);
}

// What a JSON value is, for messages.
std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case Json::value_t::string: return "the string " + value.dump();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "the number " + value.dump();
        case Json::value_t::array: return "an array of " + std::to_string(value.size());
        case Json::value_t::object: return "an object";
        default: return "a value of another kind";
    }
}

bool FitsInt(const Json& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <=
               static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (value.is_number_integer()) {
        const std::int64_t number = value.get<std::int64_t>();
        return number >= std::numeric_limits<int>::min() &&
               number <= std::numeric_limits<int>::max();
    }
    return false;
}

// The checks of one library text. Every failure throws AssetLibraryError naming the source,
// the JSON path and the fault.
class Reader {
public:
    explicit Reader(std::string source) : mSource(std::move(source)) {}

    LibraryModel Read(const std::string& text) {
        const Json root = Parse(text);
        if (!root.is_object())
            Fail("", "a library file holds one JSON object, found " + Describe(root));
        CheckHeader(root);
        CheckMembers(
            root, "",
            {"format", "version", "name", "searchFolders", "schemas", "definitions", "instances"});
        LibraryModel model;
        model.name = OptionalString(root, "name", "", "AssetLibrary");
        if (const Json* folders = OptionalArray(root, "searchFolders", "")) {
            for (std::size_t i = 0; i < folders->size(); ++i)
                model.searchFolders.push_back(
                    NonEmptyString((*folders)[i], Join("/searchFolders", i)));
        }
        ReadSchemas(root, model);
        ReadDefinitions(root, model);
        ReadInstances(root, model);
        return model;
    }

private:
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw AssetLibraryError(mSource + ": " + (path.empty() ? std::string("/") : path) + ": " +
                                what);
    }

    Json Parse(const std::string& text) const {
        try {
            return Json::parse(text);
        } catch (const Json::parse_error& error) {
            // The parser's own text starts with its exception id; the place and cause follow.
            const std::string message = error.what();
            const std::string marker = "parse error at ";
            const std::size_t at = message.find(marker);
            throw AssetLibraryError(
                mSource + ": " +
                (at == std::string::npos ? message : message.substr(at + marker.size())));
        }
    }

    void CheckHeader(const Json& root) const {
        if (!root.contains("format"))
            Fail("", "missing member \"format\" (a library file has \"format\": \"vlrnassetlib\")");
        const Json& format = root["format"];
        if (!format.is_string() || format.get<std::string>() != "vlrnassetlib")
            Fail("/format", "expected \"vlrnassetlib\", found " + Describe(format));
        if (!root.contains("version")) Fail("", "missing member \"version\"");
        const Json& version = root["version"];
        if (!version.is_number_integer() || version.get<std::int64_t>() != 1)
            Fail("/version", "unsupported version: found " + Describe(version) +
                                 ", this reader reads version 1");
    }

    void CheckMembers(const Json& object, const std::string& path,
                      std::initializer_list<const char*> known) const {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool isKnown = false;
            for (const char* name : known) isKnown = isKnown || it.key() == name;
            if (!isKnown) Fail(Join(path, it.key()), "unknown member " + Quote(it.key()));
        }
    }

    const Json& RequireObject(const Json& value, const std::string& path, const char* what) const {
        if (!value.is_object())
            Fail(path,
                 std::string("expected ") + what + " (a JSON object), found " + Describe(value));
        return value;
    }

    std::string NonEmptyString(const Json& value, const std::string& path) const {
        if (!value.is_string()) Fail(path, "expected a string, found " + Describe(value));
        std::string text = value.get<std::string>();
        if (text.empty()) Fail(path, "may not be empty");
        return text;
    }

    std::string RequireString(const Json& object, const char* key, const std::string& path) const {
        if (!object.contains(key)) Fail(path, std::string("missing member \"") + key + "\"");
        return NonEmptyString(object[key], Join(path, key));
    }

    std::string OptionalString(const Json& object, const char* key, const std::string& path,
                               const std::string& fallback) const {
        if (!object.contains(key)) return fallback;
        const Json& value = object[key];
        if (!value.is_string())
            Fail(Join(path, key), "expected a string, found " + Describe(value));
        return value.get<std::string>();
    }

    const Json* OptionalArray(const Json& object, const char* key, const std::string& path) const {
        if (!object.contains(key)) return nullptr;
        const Json& value = object[key];
        if (!value.is_array()) Fail(Join(path, key), "expected an array, found " + Describe(value));
        return &value;
    }

    const Json* OptionalObject(const Json& object, const char* key, const std::string& path) const {
        if (!object.contains(key)) return nullptr;
        const Json& value = object[key];
        if (!value.is_object())
            Fail(Join(path, key), "expected an object, found " + Describe(value));
        return &value;
    }

    // Schemas: unique names, known parents, no parent cycles.
    void ReadSchemas(const Json& root, LibraryModel& model) const {
        const Json* schemas = OptionalArray(root, "schemas", "");
        if (!schemas) return;
        std::unordered_map<std::string, std::size_t> index;
        for (std::size_t i = 0; i < schemas->size(); ++i) {
            const std::string path = Join("/schemas", i);
            const Json& schema = RequireObject((*schemas)[i], path, "a schema");
            CheckMembers(schema, path, {"name", "assetType", "parent"});
            SchemaModel entry;
            entry.name = RequireString(schema, "name", path);
            entry.assetType = RequireString(schema, "assetType", path);
            entry.parent = OptionalString(schema, "parent", path, "");
            const auto inserted = index.emplace(entry.name, i);
            if (!inserted.second)
                Fail(Join(path, "name"), "duplicate schema name " + Quote(entry.name) +
                                             " (first at " +
                                             Join("/schemas", inserted.first->second) + ")");
            model.schemas.push_back(std::move(entry));
        }
        for (std::size_t i = 0; i < model.schemas.size(); ++i) {
            const std::string& parent = model.schemas[i].parent;
            if (!parent.empty() && index.count(parent) == 0)
                Fail(Join(Join("/schemas", i), "parent"), "unknown parent schema " + Quote(parent));
        }
        for (std::size_t i = 0; i < model.schemas.size(); ++i) {
            std::string chain = model.schemas[i].name;
            std::set<std::size_t> seen{i};
            std::size_t current = i;
            while (!model.schemas[current].parent.empty()) {
                current = index.at(model.schemas[current].parent);
                chain += " -> " + model.schemas[current].name;
                if (current == i)
                    Fail(Join(Join("/schemas", i), "parent"), "schema " +
                                                                  Quote(model.schemas[i].name) +
                                                                  " derives from itself: " + chain);
                // A loop that does not pass through i is reported for one of its own members.
                if (!seen.insert(current).second) break;
            }
        }
    }

    void ReadDefinitions(const Json& root, LibraryModel& model) const {
        const Json* definitions = OptionalArray(root, "definitions", "");
        if (!definitions) return;
        std::set<std::string> schemaNames;
        for (const SchemaModel& schema : model.schemas) schemaNames.insert(schema.name);
        for (std::size_t i = 0; i < definitions->size(); ++i) {
            const std::string path = Join("/definitions", i);
            const Json& definition = RequireObject((*definitions)[i], path, "a definition");
            CheckMembers(definition, path, {"name", "schema", "properties", "implementations"});
            DefinitionModel entry;
            entry.name = RequireString(definition, "name", path);
            entry.schema = RequireString(definition, "schema", path);
            if (schemaNames.count(entry.schema) == 0)
                Fail(Join(path, "schema"), "unknown schema " + Quote(entry.schema));
            if (const Json* properties = OptionalArray(definition, "properties", path)) {
                std::unordered_map<std::string, std::size_t> names;
                for (std::size_t k = 0; k < properties->size(); ++k) {
                    const std::string propertyPath = Join(Join(path, "properties"), k);
                    PropertyModel property = ReadProperty((*properties)[k], propertyPath);
                    const auto inserted = names.emplace(property.name, k);
                    if (!inserted.second)
                        Fail(Join(propertyPath, "name"),
                             "duplicate property name " + Quote(property.name) + " in definition " +
                                 Quote(entry.name) + " (first at " +
                                 Join(Join(path, "properties"), inserted.first->second) + ")");
                    entry.properties.push_back(std::move(property));
                }
            }
            if (const Json* implementations = OptionalArray(definition, "implementations", path)) {
                for (std::size_t k = 0; k < implementations->size(); ++k)
                    entry.implementations.push_back(ReadImplementation(
                        (*implementations)[k], Join(Join(path, "implementations"), k)));
            }
            model.definitions.push_back(std::move(entry));
        }
        CheckConnectedDefinitions(model);
    }

    // Every connected name must be a definition, and no definition may lead back to itself.
    // A name stands for every definition of that name, so that no choice among same-named
    // definitions can make a loop.
    void CheckConnectedDefinitions(const LibraryModel& model) const {
        std::multimap<std::string, std::size_t> byName;
        for (std::size_t i = 0; i < model.definitions.size(); ++i)
            byName.emplace(model.definitions[i].name, i);
        auto connectedPath = [](std::size_t definition, std::size_t property,
                                std::size_t position) {
            return Join(Join(Join(Join(Join("/definitions", definition), "properties"), property),
                             "connected"),
                        position);
        };
        for (std::size_t i = 0; i < model.definitions.size(); ++i) {
            const auto& properties = model.definitions[i].properties;
            for (std::size_t k = 0; k < properties.size(); ++k)
                for (std::size_t m = 0; m < properties[k].connected.size(); ++m)
                    if (byName.count(properties[k].connected[m]) == 0)
                        Fail(connectedPath(i, k, m),
                             "unknown connected definition " + Quote(properties[k].connected[m]));
        }
        enum class Mark { New, Open, Done };
        std::vector<Mark> marks(model.definitions.size(), Mark::New);
        std::vector<std::size_t> stack;
        std::function<void(std::size_t)> visit = [&](std::size_t i) {
            marks[i] = Mark::Open;
            stack.push_back(i);
            const auto& properties = model.definitions[i].properties;
            for (std::size_t k = 0; k < properties.size(); ++k) {
                for (std::size_t m = 0; m < properties[k].connected.size(); ++m) {
                    const auto range = byName.equal_range(properties[k].connected[m]);
                    for (auto it = range.first; it != range.second; ++it) {
                        const std::size_t next = it->second;
                        if (marks[next] == Mark::Open) {
                            std::string chain;
                            bool onLoop = false;
                            for (std::size_t member : stack) {
                                onLoop = onLoop || member == next;
                                if (onLoop) chain += model.definitions[member].name + " -> ";
                            }
                            chain += model.definitions[next].name;
                            Fail(connectedPath(i, k, m),
                                 "definition " + Quote(model.definitions[next].name) +
                                     " leads back to itself through its connected definitions: " +
                                     chain);
                        }
                        if (marks[next] == Mark::New) visit(next);
                    }
                }
            }
            stack.pop_back();
            marks[i] = Mark::Done;
        };
        for (std::size_t i = 0; i < model.definitions.size(); ++i)
            if (marks[i] == Mark::New) visit(i);
    }

    int ReadType(const Json& property, const std::string& path) const {
        if (!property.contains("type")) Fail(path, "missing member \"type\"");
        const Json& type = property["type"];
        const std::string typePath = Join(path, "type");
        if (type.is_string()) {
            const std::string name = type.get<std::string>();
            for (const TypeName& known : kTypeNames)
                if (name == known.name) return known.code;
            Fail(
                typePath,
                "unknown type " + Quote(name) +
                    " (known: blob, string, uri, boolean, integer, scalar, color, reference, enum, "
                    "or a type code from 1 to 12)");
        }
        if (type.is_number_integer()) {
            const std::int64_t code = type.get<std::int64_t>();
            if (code >= 1 && code <= 12) return static_cast<int>(code);
            Fail(typePath, "unknown type code " + type.dump() + " (type codes run from 1 to 12)");
        }
        Fail(typePath, "expected a type name or code, found " + Describe(type));
    }

    PropertyModel ReadProperty(const Json& value, const std::string& path) const {
        const Json& property = RequireObject(value, path, "a property");
        CheckMembers(property, path,
                     {"name", "type", "value", "flags", "unit", "textAttributes", "connected",
                      "connectionEnabled"});
        PropertyModel entry;
        entry.name = RequireString(property, "name", path);
        if (entry.name.find('|') != std::string::npos)
            Fail(Join(path, "name"),
                 "a property name may not contain \"|\", which joins the levels of a scene path");
        entry.type = ReadType(property, path);
        ValueKind kind = ValueKind::Reference;
        KindOfType(entry.type, kind);
        if (property.contains("flags")) {
            const Json& flags = property["flags"];
            if (!flags.is_number_integer() || flags.get<std::int64_t>() < 0 ||
                flags.get<std::int64_t>() > std::numeric_limits<std::uint32_t>::max())
                Fail(Join(path, "flags"),
                     "expected a flag word (an integer from 0 to 4294967295), found " +
                         Describe(flags));
            entry.flags = static_cast<unsigned int>(flags.get<std::int64_t>());
        }
        if (property.contains("unit")) {
            const Json& unit = property["unit"];
            if (kind != ValueKind::Scalar) Fail(Join(path, "unit"), "only scalars have a unit");
            if (!FitsInt(unit))
                Fail(Join(path, "unit"),
                     "expected a unit code (an integer), found " + Describe(unit));
            entry.unit = unit.get<int>();
        }
        if (const Json* attributes = OptionalObject(property, "textAttributes", path)) {
            for (auto it = attributes->begin(); it != attributes->end(); ++it) {
                if (!it.value().is_string())
                    Fail(Join(Join(path, "textAttributes"), it.key()),
                         "expected a string, found " + Describe(it.value()));
                entry.textAttributes[it.key()] = it.value().get<std::string>();
            }
        }
        if (const Json* connected = OptionalArray(property, "connected", path)) {
            for (std::size_t i = 0; i < connected->size(); ++i)
                entry.connected.push_back(
                    NonEmptyString((*connected)[i], Join(Join(path, "connected"), i)));
        }
        if (property.contains("connectionEnabled")) {
            const Json& enabled = property["connectionEnabled"];
            if (!enabled.is_boolean())
                Fail(Join(path, "connectionEnabled"),
                     "expected true or false, found " + Describe(enabled));
            entry.connectionEnabled = enabled.get<bool>();
        }
        const std::string valuePath = Join(path, "value");
        if (kind == ValueKind::Reference) {
            if (property.contains("value")) Fail(valuePath, "a reference has no value");
        } else {
            if (!property.contains("value")) Fail(path, "missing member \"value\"");
            entry.value = ReadValue(kind, entry.flags, entry.unit, property["value"], valuePath);
        }
        return entry;
    }

    std::array<double, 4> ReadColor(const Json& value, const std::string& path) const {
        if (!value.is_array() || value.size() != 4)
            Fail(path, "a colour is [red, green, blue, alpha], found " + Describe(value));
        std::array<double, 4> color{};
        for (std::size_t i = 0; i < 4; ++i) {
            if (!value[i].is_number())
                Fail(Join(path, i), "expected a number, found " + Describe(value[i]));
            color[i] = value[i].get<double>();
        }
        return color;
    }

    std::string ReadElementString(const Json& value, const std::string& path) const {
        if (!value.is_string()) Fail(path, "expected a string, found " + Describe(value));
        return value.get<std::string>();
    }

    bool ReadElementBoolean(const Json& value, const std::string& path) const {
        if (!value.is_boolean()) Fail(path, "expected true or false, found " + Describe(value));
        return value.get<bool>();
    }

    int ReadElementInteger(const Json& value, const std::string& path) const {
        if (!value.is_number_integer()) Fail(path, "expected an integer, found " + Describe(value));
        if (!FitsInt(value)) Fail(path, value.dump() + " does not fit in a 32-bit integer");
        return value.get<int>();
    }

    double ReadElementNumber(const Json& value, const std::string& path) const {
        if (!value.is_number()) Fail(path, "expected a number, found " + Describe(value));
        return value.get<double>();
    }

    // A list value is an array of elements; so is a URI with several elements, and a scalar
    // vector or matrix.
    const Json& RequireList(const Json& value, const std::string& path) const {
        if (!value.is_array())
            Fail(path, "a list (flag 0x4) is an array, found " + Describe(value));
        return value;
    }

    [[noreturn]] void FailSingle(const Json& value, const std::string& path,
                                 const char* expected) const {
        std::string what = std::string("expected ") + expected + ", found " + Describe(value);
        if (value.is_array()) what += " (several elements need the list flag 0x4)";
        Fail(path, what);
    }

    ValueModel ReadValue(ValueKind kind, unsigned int flags, int unit, const Json& value,
                         const std::string& path) const {
        const bool list = IsListFlag(flags);
        ValueModel result;
        switch (kind) {
            case ValueKind::Blob: result.blob = ReadBlob(value, path); break;
            case ValueKind::String:
                if (list) {
                    const Json& elements = RequireList(value, path);
                    for (std::size_t i = 0; i < elements.size(); ++i)
                        result.strings.push_back(ReadElementString(elements[i], Join(path, i)));
                } else {
                    if (!value.is_string()) FailSingle(value, path, "a string");
                    result.strings.push_back(value.get<std::string>());
                }
                break;
            case ValueKind::Uri:
                if (value.is_string()) {
                    result.strings.push_back(value.get<std::string>());
                } else if (value.is_array()) {
                    for (std::size_t i = 0; i < value.size(); ++i)
                        result.strings.push_back(ReadElementString(value[i], Join(path, i)));
                } else {
                    Fail(path,
                         "expected a URI string or an array of them, found " + Describe(value));
                }
                break;
            case ValueKind::Boolean:
                if (list) {
                    const Json& elements = RequireList(value, path);
                    if (elements.empty()) Fail(path, "a boolean list has at least one element");
                    for (std::size_t i = 0; i < elements.size(); ++i)
                        result.booleans.push_back(ReadElementBoolean(elements[i], Join(path, i)));
                } else {
                    if (!value.is_boolean()) FailSingle(value, path, "true or false");
                    result.booleans.push_back(value.get<bool>());
                }
                break;
            case ValueKind::Integer:
                if (list) {
                    const Json& elements = RequireList(value, path);
                    for (std::size_t i = 0; i < elements.size(); ++i)
                        result.integers.push_back(ReadElementInteger(elements[i], Join(path, i)));
                } else {
                    if (!value.is_number_integer()) FailSingle(value, path, "an integer");
                    result.integers.push_back(ReadElementInteger(value, path));
                }
                break;
            case ValueKind::Scalar:
                if (list) {
                    const Json& elements = RequireList(value, path);
                    for (std::size_t i = 0; i < elements.size(); ++i)
                        result.scalars.push_back(ReadElementNumber(elements[i], Join(path, i)));
                } else if (IsDistance(flags, unit)) {
                    if (!value.is_number()) FailSingle(value, path, "one number (a distance)");
                    result.scalars.push_back(value.get<double>());
                } else if (value.is_number()) {
                    result.scalars.push_back(value.get<double>());
                } else if (value.is_array()) {
                    const std::size_t count = value.size();
                    if (count != 2 && count != 3 && count != 4 && count != 16)
                        Fail(path,
                             "a scalar that is not a list is a number or an array of 2, 3, 4 or 16 "
                             "numbers, "
                             "found " +
                                 Describe(value));
                    for (std::size_t i = 0; i < count; ++i)
                        result.scalars.push_back(ReadElementNumber(value[i], Join(path, i)));
                } else {
                    Fail(path, "expected a number, found " + Describe(value));
                }
                break;
            case ValueKind::Color:
                if (list) {
                    const Json& elements = RequireList(value, path);
                    for (std::size_t i = 0; i < elements.size(); ++i)
                        result.colors.push_back(ReadColor(elements[i], Join(path, i)));
                } else {
                    result.colors.push_back(ReadColor(value, path));
                }
                break;
            case ValueKind::Reference: Fail(path, "a reference has no value");
        }
        return result;
    }

    std::vector<unsigned char> ReadBlob(const Json& value, const std::string& path) const {
        if (!value.is_string())
            Fail(path, "a blob is a string of hex digits, found " + Describe(value));
        const std::string text = value.get<std::string>();
        if (text.size() % 2 != 0)
            Fail(path,
                 "a blob has an even number of hex digits, found " + std::to_string(text.size()));
        auto digit = [&](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            Fail(path, std::string("'") + c + "' is not a hex digit");
        };
        std::vector<unsigned char> bytes;
        for (std::size_t i = 0; i < text.size(); i += 2)
            bytes.push_back(static_cast<unsigned char>(digit(text[i]) * 16 + digit(text[i + 1])));
        return bytes;
    }

    ImplementationModel ReadImplementation(const Json& value, const std::string& path) const {
        const Json& implementation = RequireObject(value, path, "an implementation");
        CheckMembers(
            implementation, path,
            {"name", "language", "languageVersion", "renderAPI", "renderAPIVersion", "tables"});
        ImplementationModel entry;
        entry.name = RequireString(implementation, "name", path);
        entry.language = OptionalString(implementation, "language", path, "");
        entry.languageVersion = OptionalString(implementation, "languageVersion", path, "");
        entry.renderAPI = OptionalString(implementation, "renderAPI", path, "");
        entry.renderAPIVersion = OptionalString(implementation, "renderAPIVersion", path, "");
        if (const Json* tables = OptionalArray(implementation, "tables", path)) {
            for (std::size_t i = 0; i < tables->size(); ++i) {
                const std::string tablePath = Join(Join(path, "tables"), i);
                const Json& table = RequireObject((*tables)[i], tablePath, "a binding table");
                CheckMembers(table, tablePath, {"name", "targetName", "targetType", "entries"});
                BindingTableModel tableEntry;
                tableEntry.name = RequireString(table, "name", tablePath);
                tableEntry.targetName = OptionalString(table, "targetName", tablePath, "");
                tableEntry.targetType = OptionalString(table, "targetType", tablePath, "");
                if (const Json* entries = OptionalArray(table, "entries", tablePath)) {
                    for (std::size_t k = 0; k < entries->size(); ++k) {
                        const std::string entryPath = Join(Join(tablePath, "entries"), k);
                        const Json& row =
                            RequireObject((*entries)[k], entryPath, "a binding table entry");
                        CheckMembers(row, entryPath,
                                     {"source", "sourceType", "destination", "destinationType"});
                        BindingEntryModel rowEntry;
                        rowEntry.source = RequireString(row, "source", entryPath);
                        rowEntry.sourceType = OptionalString(row, "sourceType", entryPath, "");
                        rowEntry.destination = RequireString(row, "destination", entryPath);
                        rowEntry.destinationType =
                            OptionalString(row, "destinationType", entryPath, "");
                        tableEntry.entries.push_back(std::move(rowEntry));
                    }
                }
                entry.tables.push_back(std::move(tableEntry));
            }
        }
        return entry;
    }

    void ReadInstances(const Json& root, LibraryModel& model) const {
        const Json* instances = OptionalArray(root, "instances", "");
        if (!instances) return;
        for (std::size_t i = 0; i < instances->size(); ++i)
            model.instances.push_back(ReadInstance((*instances)[i], Join("/instances", i), model));
    }

    const DefinitionModel* FindDefinition(const LibraryModel& model,
                                          const std::string& name) const {
        for (const DefinitionModel& definition : model.definitions)
            if (definition.name == name) return &definition;
        return nullptr;
    }

    const PropertyModel* FindProperty(const DefinitionModel& definition,
                                      const std::string& name) const {
        for (const PropertyModel& property : definition.properties)
            if (property.name == name) return &property;
        return nullptr;
    }

    const PropertyModel& RequireProperty(const DefinitionModel& definition, const std::string& name,
                                         const std::string& path) const {
        const PropertyModel* property = FindProperty(definition, name);
        if (!property)
            Fail(path, "definition " + Quote(definition.name) + " has no property " + Quote(name));
        return *property;
    }

    InstanceModel ReadInstance(const Json& value, const std::string& path,
                               const LibraryModel& model) const {
        const Json& instance = RequireObject(value, path, "an instance");
        CheckMembers(instance, path,
                     {"name", "definition", "values", "connectionEnabled", "connected"});
        InstanceModel entry;
        entry.definition = RequireString(instance, "definition", path);
        const DefinitionModel* definition = FindDefinition(model, entry.definition);
        if (!definition)
            Fail(Join(path, "definition"), "unknown definition " + Quote(entry.definition));
        entry.name = OptionalString(instance, "name", path, entry.definition);
        if (const Json* values = OptionalObject(instance, "values", path)) {
            for (auto it = values->begin(); it != values->end(); ++it) {
                const std::string valuePath = Join(Join(path, "values"), it.key());
                const PropertyModel& property = RequireProperty(*definition, it.key(), valuePath);
                ValueKind kind = ValueKind::Reference;
                KindOfType(property.type, kind);
                if (kind == ValueKind::Reference) Fail(valuePath, "a reference has no value");
                ValueModel read =
                    ReadValue(kind, property.flags, property.unit, it.value(), valuePath);
                const std::size_t count = CountOf(kind, property.value);
                if (ShapeOf(kind, property.type, property.flags, property.unit,
                            CountOf(kind, read)) !=
                    ShapeOf(kind, property.type, property.flags, property.unit, count))
                    Fail(valuePath, "the value does not fit property " + Quote(it.key()) +
                                        ", whose value has " + std::to_string(count) +
                                        " element(s)");
                entry.values.emplace_back(it.key(), std::move(read));
            }
        }
        if (const Json* states = OptionalObject(instance, "connectionEnabled", path)) {
            for (auto it = states->begin(); it != states->end(); ++it) {
                const std::string statePath = Join(Join(path, "connectionEnabled"), it.key());
                RequireProperty(*definition, it.key(), statePath);
                entry.connectionEnabled.emplace_back(it.key(),
                                                     ReadElementBoolean(it.value(), statePath));
            }
        }
        if (const Json* connected = OptionalObject(instance, "connected", path)) {
            for (auto it = connected->begin(); it != connected->end(); ++it) {
                const std::string listPath = Join(Join(path, "connected"), it.key());
                RequireProperty(*definition, it.key(), listPath);
                if (!it.value().is_array())
                    Fail(listPath, "expected an array of instances, found " + Describe(it.value()));
                std::vector<InstanceModel> nested;
                for (std::size_t i = 0; i < it.value().size(); ++i)
                    nested.push_back(ReadInstance(it.value()[i], Join(listPath, i), model));
                entry.connected.emplace_back(it.key(), std::move(nested));
            }
        }
        return entry;
    }

    std::string mSource;
};

}  // namespace

LibraryModel ReadLibraryText(const std::string& text, const std::string& sourceName) {
    return Reader(sourceName).Read(text);
}

}  // namespace velorin::platform::assets::detail
