#pragma once

// Reading and writing the library file format (platform/data/README.md).

#include <string>

#include "LibraryModel.h"

namespace velorin::platform::assets::detail {

/// Reads and checks library text completely: syntax, format and version, member names and
/// shapes, type codes, values against their type, flags and unit, and the references between
/// schemas, definitions and instances (unknown names, duplicate schema and property names,
/// cycles of schema parents and of connected definitions). Throws AssetLibraryError with a
/// message "<sourceName>: <place>: <what is wrong>", the place being the JSON path of the
/// faulty member, or the line and column of a syntax error.
LibraryModel ReadLibraryText(const std::string& text, const std::string& sourceName);

/// The text of a model in the file format; reading it gives an equal model.
std::string WriteLibraryText(const LibraryModel& model);

}  // namespace velorin::platform::assets::detail
