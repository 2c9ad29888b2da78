/*
 * Checks a JSON document against a schema that uses a limited set of JSON Schema keywords, and
 * returns each mismatch as a line of text. Validator walks the value and the schema together:
 * Check applies the rules for one value and hands objects to CheckObject, which calls Check again
 * for their members. Messages gather in one list shared by the whole walk, so one call can report
 * several problems, and an empty list means that the document matches. The root schema is kept at
 * hand throughout because references are looked up in its $defs.
 */
#include "ReportSchema.h"

#include <set>

namespace zorconvert::testing {

namespace {

using nlohmann::json;

// Keywords that are accepted but check nothing by themselves. $defs takes effect only when a $ref
// points into it.
const std::set<std::string> kNotes = {"$schema", "$id", "title", "description", "$defs"};
// Each keyword here is acted on in Check or CheckObject. One added without code for it would be
// accepted and then ignored.
const std::set<std::string> kRules = {"type",     "const", "enum",    "properties",
                                      "required", "items", "minimum", "additionalProperties",
                                      "$ref"};

// integer goes by how the number is stored, so 3 is both an integer and a number, but 3.0 is only
// a number. An unknown type name matches no value and so ends in an error.
bool HasType(const json& value, const std::string& type) {
    if (type == "object") return value.is_object();
    if (type == "array") return value.is_array();
    if (type == "string") return value.is_string();
    if (type == "boolean") return value.is_boolean();
    if (type == "null") return value.is_null();
    if (type == "integer") return value.is_number_integer();
    if (type == "number") return value.is_number();
    return false;
}

class Validator {
public:
    explicit Validator(const json& root) : mRoot(root) {}

    // path is empty for the whole document and grows by one part per level, as in /lights/0.
    void Check(const json& value, const json& schema, const std::string& path) {
        if (!schema.is_object()) {
            Fail(path, "the schema here is not an object");
            return;
        }
        // An unknown keyword is reported, since passing over it would let a rule go unchecked.
        for (const auto& [key, rule] : schema.items())
            if (!kNotes.count(key) && !kRules.count(key))
                Fail(path, "the schema uses \"" + key + "\", which this check does not know");
        // The reference #/$defs/light is looked up as the key light. Keywords beside the $ref are
        // still applied afterwards, because nothing returns here.
        if (const auto ref = schema.find("$ref"); ref != schema.end()) {
            const std::string prefix = "#/$defs/";
            const std::string target = ref->get<std::string>();
            const auto defs = mRoot.find("$defs");
            if (target.compare(0, prefix.size(), prefix) != 0 || defs == mRoot.end() ||
                !defs->contains(target.substr(prefix.size())))
                Fail(path, "the schema refers to " + target + ", which it does not define");
            else
                Check(value, (*defs)[target.substr(prefix.size())], path);
        }
        if (const auto type = schema.find("type"); type != schema.end()) {
            // type may be one name or a list, where one match is enough: with string and null
            // listed, both kinds pass.
            const std::vector<std::string> types = type->is_array()
                                                       ? type->get<std::vector<std::string>>()
                                                       : std::vector<std::string>{*type};
            bool any = false;
            for (const std::string& t : types) any = any || HasType(value, t);
            if (!any) {
                Fail(path, "expected " + type->dump() + ", found " + value.dump());
                // Stops here, as the remaining rules would only add messages that follow from the
                // wrong type.
                return;
            }
        }
        if (const auto c = schema.find("const"); c != schema.end() && value != *c)
            Fail(path, "expected " + c->dump() + ", found " + value.dump());
        if (const auto e = schema.find("enum"); e != schema.end()) {
            bool found = false;
            for (const json& allowed : *e) found = found || allowed == value;
            if (!found) Fail(path, "expected one of " + e->dump() + ", found " + value.dump());
        }
        // The limit itself is allowed: 0 passes a minimum of 0. Values that are not numbers are
        // left to the type rule.
        if (const auto m = schema.find("minimum");
            m != schema.end() && value.is_number() && value.get<double>() < m->get<double>())
            Fail(path, "expected at least " + m->dump() + ", found " + value.dump());
        if (value.is_object()) CheckObject(value, schema, path);
        if (const auto items = schema.find("items"); items != schema.end() && value.is_array())
            for (std::size_t i = 0; i < value.size(); ++i)
                Check(value[i], *items, path + "/" + std::to_string(i));
    }

    // Moves the list out, so it is meant to be called once, after the check.
    std::vector<std::string> TakeErrors() { return std::move(mErrors); }

private:
    // A member named in properties is checked by its schema there. For any other,
    // additionalProperties decides: false rejects it, an object is used as its schema, and true or
    // no such keyword lets it pass.
    void CheckObject(const json& value, const json& schema, const std::string& path) {
        if (const auto required = schema.find("required"); required != schema.end())
            for (const json& name : *required)
                if (!value.contains(name.get<std::string>()))
                    Fail(path, "the member \"" + name.get<std::string>() + "\" is missing");
        const auto properties = schema.find("properties");
        const auto additional = schema.find("additionalProperties");
        for (const auto& [key, member] : value.items()) {
            if (properties != schema.end() && properties->contains(key))
                Check(member, (*properties)[key], path + "/" + key);
            else if (additional != schema.end() && additional->is_boolean() && !*additional)
                Fail(path, "the member \"" + key + "\" is not in the schema");
            else if (additional != schema.end() && additional->is_object())
                Check(member, *additional, path + "/" + key);
        }
    }

    void Fail(const std::string& path, const std::string& message) {
        // The document itself has an empty path, which is shown as a single slash.
        mErrors.push_back((path.empty() ? "/" : path) + ": " + message);
    }

    // A reference, not a copy, so the schema must outlive the Validator.
    const json& mRoot;
    std::vector<std::string> mErrors;
};

}  // namespace

std::vector<std::string> ValidateAgainstSchema(const json& document, const json& schema) {
    Validator validator(schema);
    validator.Check(document, schema, "");
    return validator.TakeErrors();
}

}  // namespace zorconvert::testing
