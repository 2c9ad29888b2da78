#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "LibraryFile.h"
#include "TextCoding.h"
#include "vlrnassetapi/AssetLibrary.h"

namespace velorin::platform::assets::detail {

using core::text::AppendHexByte;

namespace {

// Writes JSON text straight into one string, two spaces a level. Objects put each member on a
// line of its own, and so do arrays that hold arrays or objects; an array of plain values
// (a colour, a vector, a list of names) stays on one line.
class JsonWriter {
public:
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    /// An array of arrays or objects.
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    /// An array of plain values, on one line.
    void BeginInlineArray() {
        Separate();
        mText += '[';
        mInline = true;
        mFirst = true;
    }
    void EndInlineArray() {
        mText += ']';
        mInline = false;
        mFirst = false;
    }

    void Key(const std::string& key) {
        Separate();
        String(key);
        mText += ": ";
        mAfterKey = true;
        mLastKey = &key;
    }
    void Key(const char* key) {
        mKeyText = key;
        Key(mKeyText);
    }

    /// What is being written, for the message of a text that cannot be written.
    void SetContext(std::string context) { mContext = std::move(context); }

    void Value(const std::string& text) {
        Separate();
        String(text);
    }
    void Value(const char* text) { Value(std::string(text)); }
    void Value(bool value) {
        Separate();
        mText += value ? "true" : "false";
    }
    void Value(int value) {
        Separate();
        mText += std::to_string(value);
    }
    void Value(unsigned int value) {
        Separate();
        mText += std::to_string(value);
    }
    void Value(std::size_t value) {
        Separate();
        mText += std::to_string(value);
    }
    /// The shortest text that reads back as the same double; the numbers JSON has no form
    /// for are spelled as scene files spell them.
    void Value(double value) {
        Separate();
        if (std::isnan(value)) {
            mText += "\"nan\"";
        } else if (std::isinf(value)) {
            mText += value > 0 ? "\"inf\"" : "\"-inf\"";
        } else {
            char digits[32];
            const auto result = std::to_chars(digits, digits + sizeof digits, value);
            const std::string number(digits, result.ptr);
            mText += number;
            // A whole number keeps a fraction, so that the text says it is a double.
            if (number.find_first_of(".e") == std::string::npos) mText += ".0";
        }
    }

    std::string Finish() {
        mText += '\n';
        return std::move(mText);
    }

private:
    void Open(char bracket) {
        Separate();
        mText += bracket;
        ++mDepth;
        mFirst = true;
        mEmpty = true;
    }

    void Close(char bracket) {
        --mDepth;
        if (!mEmpty) NewLine();
        mText += bracket;
        mFirst = false;
        mEmpty = false;
    }

    // What comes before a key or value: nothing after a key, a comma between elements, and a
    // new line in a block.
    void Separate() {
        if (mAfterKey) {
            mAfterKey = false;
            return;
        }
        if (mInline) {
            if (!mFirst) mText += ", ";
            mFirst = false;
            return;
        }
        if (mDepth == 0) return;
        if (!mFirst) mText += ',';
        mFirst = false;
        mEmpty = false;
        NewLine();
    }

    void NewLine() {
        mText += '\n';
        mText.append(static_cast<std::size_t>(mDepth) * 2, ' ');
    }

    // A JSON string. Text that is not UTF-8 (only the scene face can put such text into a
    // value) has each bad byte written as U+FFFD rather than failing the whole file.
    void String(const std::string& text) {
        mText += '"';
        const std::size_t size = text.size();
        for (std::size_t i = 0; i < size;) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte >= 0x80) {
                const std::size_t length = Utf8Length(text, i);
                if (length == 0) {
                    mText += "\xEF\xBF\xBD";
                    ++i;
                } else {
                    mText.append(text, i, length);
                    i += length;
                }
                continue;
            }
            if (byte == 0)
                throw AssetLibraryError(mContext +
                                        (mLastKey ? ": \"" + Printable(*mLastKey) + "\"" : "") +
                                        " holds a NUL character, which a library file cannot hold");
            switch (byte) {
                case '"': mText += "\\\""; break;
                case '\\': mText += "\\\\"; break;
                case '\n': mText += "\\n"; break;
                case '\t': mText += "\\t"; break;
                case '\r': mText += "\\r"; break;
                case '\b': mText += "\\b"; break;
                case '\f': mText += "\\f"; break;
                default:
                    if (byte < 0x20) {
                        char escaped[8];
                        std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                        mText += escaped;
                    } else {
                        mText += static_cast<char>(byte);
                    }
            }
            ++i;
        }
        mText += '"';
    }

    // The length of the well-formed UTF-8 sequence starting at i, or 0.
    static std::size_t Utf8Length(const std::string& text, std::size_t i) {
        const auto at = [&](std::size_t k) {
            return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
        };
        const unsigned lead = at(i);
        std::size_t length = 0;
        unsigned low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return 0;
        }
        if (at(i + 1) < low || at(i + 1) > high) return 0;
        for (std::size_t k = 2; k < length; ++k)
            if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
        return length;
    }

    std::string mText;
    std::string mContext = "the library";
    std::string mKeyText;                   // a key given as a C string
    const std::string* mLastKey = nullptr;  // the key of the member being written
    int mDepth = 0;
    bool mFirst = true;      // nothing written yet in the open object or array
    bool mEmpty = true;      // the open object or array has no member yet
    bool mAfterKey = false;  // a key was written and its value is next
    bool mInline = false;    // within an inline array
};

void WriteColor(JsonWriter& out, const std::array<double, 4>& color) {
    out.BeginInlineArray();
    for (double channel : color) out.Value(channel);
    out.EndInlineArray();
}

template <class Element>
void WriteInlineArray(JsonWriter& out, const std::vector<Element>& elements) {
    out.BeginInlineArray();
    for (const Element& element : elements) out.Value(element);
    out.EndInlineArray();
}

// The inverse of the reader's value rules: a single element is written bare unless the value is
// a list, several elements as an array.
void WriteValue(JsonWriter& out, ValueKind kind, unsigned int flags, const ValueModel& value) {
    const bool list = IsListFlag(flags);
    switch (kind) {
        case ValueKind::Blob: {
            std::string hex;
            hex.reserve(value.blob.size() * 2);
            for (unsigned char byte : value.blob) {
                AppendHexByte(hex, byte);
            }
            out.Value(hex);
            return;
        }
        case ValueKind::String:
            if (list)
                WriteInlineArray(out, value.strings);
            else
                out.Value(value.strings.empty() ? std::string() : value.strings.front());
            return;
        case ValueKind::Uri:
            if (value.strings.size() == 1)
                out.Value(value.strings.front());
            else
                WriteInlineArray(out, value.strings);
            return;
        case ValueKind::Boolean:
            if (!list) {
                out.Value(!value.booleans.empty() && value.booleans.front());
                return;
            }
            out.BeginInlineArray();
            for (bool element : value.booleans) out.Value(element);
            out.EndInlineArray();
            return;
        case ValueKind::Integer:
            if (list)
                WriteInlineArray(out, value.integers);
            else
                out.Value(value.integers.empty() ? 0 : value.integers.front());
            return;
        case ValueKind::Scalar:
            if (!list && value.scalars.size() == 1)
                out.Value(value.scalars.front());
            else
                WriteInlineArray(out, value.scalars);
            return;
        case ValueKind::Color:
            if (!list) {
                WriteColor(out,
                           value.colors.empty() ? std::array<double, 4>{} : value.colors.front());
                return;
            }
            out.BeginArray();
            for (const auto& color : value.colors) WriteColor(out, color);
            out.EndArray();
            return;
        case ValueKind::Reference: return;
    }
}

void WriteProperty(JsonWriter& out, const PropertyModel& property) {
    out.BeginObject();
    out.Key("name");
    out.Value(property.name);
    out.Key("type");
    if (const char* name = AssetTypeName(property.type))
        out.Value(name);
    else
        out.Value(property.type);
    ValueKind kind = ValueKind::Reference;
    KindOfType(property.type, kind);
    if (kind != ValueKind::Reference) {
        out.Key("value");
        WriteValue(out, kind, property.flags, property.value);
    }
    if (property.flags != 0) {
        out.Key("flags");
        out.Value(property.flags);
    }
    if (property.unit != 0) {
        out.Key("unit");
        out.Value(property.unit);
    }
    if (!property.textAttributes.empty()) {
        out.Key("textAttributes");
        out.BeginObject();
        for (const auto& attribute : property.textAttributes) {
            out.Key(attribute.first);
            out.Value(attribute.second);
        }
        out.EndObject();
    }
    if (!property.connected.empty()) {
        out.Key("connected");
        WriteInlineArray(out, property.connected);
    }
    if (!property.connectionEnabled) {
        out.Key("connectionEnabled");
        out.Value(false);
    }
    out.EndObject();
}

void WriteMember(JsonWriter& out, const char* key, const std::string& value) {
    out.Key(key);
    out.Value(value);
}

void WriteImplementation(JsonWriter& out, const ImplementationModel& implementation) {
    out.BeginObject();
    WriteMember(out, "name", implementation.name);
    WriteMember(out, "language", implementation.language);
    WriteMember(out, "languageVersion", implementation.languageVersion);
    WriteMember(out, "renderAPI", implementation.renderAPI);
    WriteMember(out, "renderAPIVersion", implementation.renderAPIVersion);
    out.Key("tables");
    out.BeginArray();
    for (const BindingTableModel& table : implementation.tables) {
        out.BeginObject();
        WriteMember(out, "name", table.name);
        WriteMember(out, "targetName", table.targetName);
        WriteMember(out, "targetType", table.targetType);
        out.Key("entries");
        out.BeginArray();
        for (const BindingEntryModel& row : table.entries) {
            out.BeginObject();
            WriteMember(out, "source", row.source);
            WriteMember(out, "sourceType", row.sourceType);
            WriteMember(out, "destination", row.destination);
            WriteMember(out, "destinationType", row.destinationType);
            out.EndObject();
        }
        out.EndArray();
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
}

// Where the writer finds each definition's properties by name.
class DefinitionLookup {
public:
    explicit DefinitionLookup(const LibraryModel& model) : mModel(model) {
        for (std::size_t i = 0; i < model.definitions.size(); ++i)
            mFirst.emplace(model.definitions[i].name, i);
    }

    const PropertyModel* Find(const std::string& definition, const std::string& property) {
        const auto found = mFirst.find(definition);
        if (found == mFirst.end()) return nullptr;
        const DefinitionModel& model = mModel.definitions[found->second];
        auto& index = mProperties[found->second];
        if (index.empty())
            for (std::size_t i = model.properties.size(); i-- > 0;)
                index[model.properties[i].name] = i;  // the first of a name wins
        const auto at = index.find(property);
        return at == index.end() ? nullptr : &model.properties[at->second];
    }

private:
    const LibraryModel& mModel;
    std::unordered_map<std::string, std::size_t> mFirst;
    std::unordered_map<std::size_t, std::unordered_map<std::string, std::size_t>> mProperties;
};

// One instance; its connected instances are written by their position among the connected
// instances.
void WriteInstance(JsonWriter& out, const InstanceModel& instance,
                   const std::vector<std::size_t>& poolPosition, DefinitionLookup& definitions) {
    out.SetContext("the instance \"" + Printable(instance.name) + "\"");
    out.BeginObject();
    WriteMember(out, "name", instance.name);
    WriteMember(out, "definition", instance.definition);
    bool valuesOpen = false;
    for (const auto& value : instance.values) {
        const PropertyModel* property = definitions.Find(instance.definition, value.first);
        if (!property) continue;
        ValueKind kind = ValueKind::Reference;
        KindOfType(property->type, kind);
        if (!valuesOpen) {
            out.Key("values");
            out.BeginObject();
            valuesOpen = true;
        }
        out.Key(value.first);
        WriteValue(out, kind, property->flags, value.second);
    }
    if (valuesOpen) out.EndObject();
    if (!instance.connectionEnabled.empty()) {
        out.Key("connectionEnabled");
        out.BeginObject();
        for (const auto& state : instance.connectionEnabled) {
            out.Key(state.first);
            out.Value(state.second);
        }
        out.EndObject();
    }
    if (!instance.connected.empty()) {
        out.Key("connected");
        out.BeginObject();
        for (const auto& list : instance.connected) {
            out.Key(list.first);
            out.BeginInlineArray();
            for (std::size_t connected : list.second) out.Value(poolPosition[connected]);
            out.EndInlineArray();
        }
        out.EndObject();
    }
    out.EndObject();
}

void WriteSchemas(JsonWriter& out, const std::vector<SchemaModel>& schemas) {
    out.Key("schemas");
    out.BeginArray();
    for (const SchemaModel& schema : schemas) {
        out.BeginObject();
        WriteMember(out, "name", schema.name);
        WriteMember(out, "assetType", schema.assetType);
        if (!schema.parent.empty()) WriteMember(out, "parent", schema.parent);
        out.EndObject();
    }
    out.EndArray();
}

void WriteDefinition(JsonWriter& out, const DefinitionModel& definition) {
    out.SetContext("the definition \"" + Printable(definition.name) + "\"");
    out.BeginObject();
    WriteMember(out, "name", definition.name);
    WriteMember(out, "schema", definition.schema);
    out.Key("properties");
    out.BeginArray();
    for (const PropertyModel& property : definition.properties) WriteProperty(out, property);
    out.EndArray();
    if (!definition.implementations.empty()) {
        out.Key("implementations");
        out.BeginArray();
        for (const ImplementationModel& implementation : definition.implementations)
            WriteImplementation(out, implementation);
        out.EndArray();
    }
    out.EndObject();
}

constexpr std::size_t kInPlace = static_cast<std::size_t>(-1);

// Every instance that another connects is written once among the connected instances, in
// model order (so after those it connects), and referred to by its position there; a saved
// instance that nothing connects is written in place (kInPlace). However deep instances
// connect, the text nests a few levels only.
std::vector<std::size_t> PoolPositions(const LibraryModel& model) {
    std::vector<std::size_t> poolPosition(model.instances.size(), kInPlace);
    for (const InstanceModel& instance : model.instances)
        for (const auto& list : instance.connected)
            for (std::size_t connected : list.second) poolPosition[connected] = 0;
    std::size_t pooled = 0;
    for (std::size_t& position : poolPosition)
        if (position != kInPlace) position = pooled++;
    return poolPosition;
}

void WriteInstances(JsonWriter& out, const LibraryModel& model) {
    const std::vector<std::size_t> poolPosition = PoolPositions(model);
    DefinitionLookup definitions(model);
    bool pooled = false;
    for (std::size_t i = 0; i < model.instances.size(); ++i) {
        if (poolPosition[i] == kInPlace) continue;
        if (!pooled) {
            out.Key("connectedInstances");
            out.BeginArray();
            pooled = true;
        }
        WriteInstance(out, model.instances[i], poolPosition, definitions);
    }
    if (pooled) out.EndArray();
    if (model.saved.empty()) return;
    out.Key("instances");
    out.BeginArray();
    for (std::size_t saved : model.saved) {
        if (poolPosition[saved] != kInPlace)
            out.Value(poolPosition[saved]);
        else
            WriteInstance(out, model.instances[saved], poolPosition, definitions);
    }
    out.EndArray();
}

}  // namespace

std::string WriteLibraryText(const LibraryModel& model) {
    JsonWriter out;
    out.BeginObject();
    WriteMember(out, "format", "vlrnassetlib");
    out.Key("version");
    out.Value(1);
    WriteMember(out, "name", model.name);
    if (!model.searchFolders.empty()) {
        out.Key("searchFolders");
        WriteInlineArray(out, model.searchFolders);
    }
    WriteSchemas(out, model.schemas);
    out.Key("definitions");
    out.BeginArray();
    for (const DefinitionModel& definition : model.definitions) WriteDefinition(out, definition);
    out.EndArray();
    WriteInstances(out, model);
    out.EndObject();
    return out.Finish();
}

}  // namespace velorin::platform::assets::detail
