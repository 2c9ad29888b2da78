#include <nlohmann/json.hpp>
#include <string>

#include "LibraryFile.h"

namespace velorin::platform::assets::detail {

namespace {

using Json = nlohmann::ordered_json;

// Type codes that have a name are written by name, the others (3, 11, 12) as numbers.
Json TypeToJson(int code) {
    switch (code) {
        case 1: return "blob";
        case 2: return "string";
        case 4: return "uri";
        case 5: return "boolean";
        case 6: return "integer";
        case 7: return "scalar";
        case 8: return "color";
        case 9: return "reference";
        case 10: return "enum";
        default: return code;
    }
}

Json ColorToJson(const std::array<double, 4>& color) {
    return Json::array({color[0], color[1], color[2], color[3]});
}

// The inverse of the reader's value rules: a single element is written bare unless the value is
// a list, several elements as an array.
Json ValueToJson(ValueKind kind, unsigned int flags, const ValueModel& value) {
    const bool list = IsListFlag(flags);
    switch (kind) {
        case ValueKind::Blob: {
            static const char kDigits[] = "0123456789abcdef";
            std::string hex;
            for (unsigned char byte : value.blob) {
                hex += kDigits[byte >> 4];
                hex += kDigits[byte & 0xF];
            }
            return hex;
        }
        case ValueKind::String:
            if (list) return Json(value.strings);
            return value.strings.empty() ? std::string() : value.strings.front();
        case ValueKind::Uri:
            if (value.strings.size() == 1) return value.strings.front();
            return Json(value.strings);
        case ValueKind::Boolean: {
            if (!list) return !value.booleans.empty() && value.booleans.front();
            Json elements = Json::array();
            for (bool element : value.booleans) elements.push_back(element);
            return elements;
        }
        case ValueKind::Integer:
            if (list) return Json(value.integers);
            return value.integers.empty() ? 0 : value.integers.front();
        case ValueKind::Scalar:
            if (!list && value.scalars.size() == 1) return value.scalars.front();
            return Json(value.scalars);
        case ValueKind::Color: {
            if (!list)
                return value.colors.empty() ? ColorToJson({}) : ColorToJson(value.colors.front());
            Json elements = Json::array();
            for (const auto& color : value.colors) elements.push_back(ColorToJson(color));
            return elements;
        }
        case ValueKind::Reference: return nullptr;
    }
    return nullptr;
}

Json PropertyToJson(const PropertyModel& property) {
    Json entry;
    entry["name"] = property.name;
    entry["type"] = TypeToJson(property.type);
    ValueKind kind = ValueKind::Reference;
    KindOfType(property.type, kind);
    if (kind != ValueKind::Reference)
        entry["value"] = ValueToJson(kind, property.flags, property.value);
    if (property.flags != 0) entry["flags"] = property.flags;
    if (property.unit != 0) entry["unit"] = property.unit;
    if (!property.textAttributes.empty()) {
        Json attributes = Json::object();
        for (const auto& attribute : property.textAttributes)
            attributes[attribute.first] = attribute.second;
        entry["textAttributes"] = attributes;
    }
    if (!property.connected.empty()) entry["connected"] = property.connected;
    if (!property.connectionEnabled) entry["connectionEnabled"] = false;
    return entry;
}

Json ImplementationToJson(const ImplementationModel& implementation) {
    Json entry;
    entry["name"] = implementation.name;
    entry["language"] = implementation.language;
    entry["languageVersion"] = implementation.languageVersion;
    entry["renderAPI"] = implementation.renderAPI;
    entry["renderAPIVersion"] = implementation.renderAPIVersion;
    Json tables = Json::array();
    for (const BindingTableModel& table : implementation.tables) {
        Json tableEntry;
        tableEntry["name"] = table.name;
        tableEntry["targetName"] = table.targetName;
        tableEntry["targetType"] = table.targetType;
        Json entries = Json::array();
        for (const BindingEntryModel& row : table.entries) {
            Json rowEntry;
            rowEntry["source"] = row.source;
            rowEntry["sourceType"] = row.sourceType;
            rowEntry["destination"] = row.destination;
            rowEntry["destinationType"] = row.destinationType;
            entries.push_back(rowEntry);
        }
        tableEntry["entries"] = entries;
        tables.push_back(tableEntry);
    }
    entry["tables"] = tables;
    return entry;
}

Json InstanceToJson(const InstanceModel& instance, const LibraryModel& model) {
    const DefinitionModel* definition = nullptr;
    for (const DefinitionModel& candidate : model.definitions)
        if (candidate.name == instance.definition && !definition) definition = &candidate;
    Json entry;
    entry["name"] = instance.name;
    entry["definition"] = instance.definition;
    Json values = Json::object();
    for (const auto& value : instance.values) {
        const PropertyModel* property = nullptr;
        if (definition)
            for (const PropertyModel& candidate : definition->properties)
                if (candidate.name == value.first) property = &candidate;
        if (!property) continue;
        ValueKind kind = ValueKind::Reference;
        KindOfType(property->type, kind);
        values[value.first] = ValueToJson(kind, property->flags, value.second);
    }
    if (!values.empty()) entry["values"] = values;
    if (!instance.connectionEnabled.empty()) {
        Json states = Json::object();
        for (const auto& state : instance.connectionEnabled) states[state.first] = state.second;
        entry["connectionEnabled"] = states;
    }
    if (!instance.connected.empty()) {
        Json connected = Json::object();
        for (const auto& list : instance.connected) {
            Json nested = Json::array();
            for (const InstanceModel& child : list.second)
                nested.push_back(InstanceToJson(child, model));
            connected[list.first] = nested;
        }
        entry["connected"] = connected;
    }
    return entry;
}

}  // namespace

std::string WriteLibraryText(const LibraryModel& model) {
    Json root;
    root["format"] = "vlrnassetlib";
    root["version"] = 1;
    root["name"] = model.name;
    if (!model.searchFolders.empty()) root["searchFolders"] = model.searchFolders;
    Json schemas = Json::array();
    for (const SchemaModel& schema : model.schemas) {
        Json entry;
        entry["name"] = schema.name;
        entry["assetType"] = schema.assetType;
        if (!schema.parent.empty()) entry["parent"] = schema.parent;
        schemas.push_back(entry);
    }
    root["schemas"] = schemas;
    Json definitions = Json::array();
    for (const DefinitionModel& definition : model.definitions) {
        Json entry;
        entry["name"] = definition.name;
        entry["schema"] = definition.schema;
        Json properties = Json::array();
        for (const PropertyModel& property : definition.properties)
            properties.push_back(PropertyToJson(property));
        entry["properties"] = properties;
        if (!definition.implementations.empty()) {
            Json implementations = Json::array();
            for (const ImplementationModel& implementation : definition.implementations)
                implementations.push_back(ImplementationToJson(implementation));
            entry["implementations"] = implementations;
        }
        definitions.push_back(entry);
    }
    root["definitions"] = definitions;
    if (!model.instances.empty()) {
        Json instances = Json::array();
        for (const InstanceModel& instance : model.instances)
            instances.push_back(InstanceToJson(instance, model));
        root["instances"] = instances;
    }
    // Invalid UTF-8 that reached a string through the scene face is written as U+FFFD rather
    // than failing the whole file.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace velorin::platform::assets::detail
