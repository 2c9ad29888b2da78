#pragma once

// A check of JSON documents against a JSON Schema, for the keywords the report's schema uses:
// type, const, enum, properties, required, additionalProperties, items, minimum, and $ref into
// the schema's own $defs ($schema, $id, title and description are notes). Any other keyword is
// reported as an error of the schema, so that the schema cannot come to rely on a rule that
// nothing checks. The walk follows the schema, which bounds its depth.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zorconvert::testing {

/// One message per rule the document breaks, each with the JSON path where it does ("" at the
/// top); empty when the document holds to the schema.
std::vector<std::string> ValidateAgainstSchema(const nlohmann::json& document,
                                               const nlohmann::json& schema);

}  // namespace zorconvert::testing
