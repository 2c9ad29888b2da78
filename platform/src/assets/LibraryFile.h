#pragma once

// Reading and writing the library file format (platform/data/README.md).

#include <string>

#include "LibraryModel.h"

namespace velorin::platform::assets::detail {

/// How deep arrays and objects may nest in a library file. The writer never nests deeper than
/// a few levels, however deep the instances connect.
inline constexpr int kMaxNesting = 512;

/// Reads and checks library text completely: the text itself (nesting no deeper than
/// kMaxNesting, no NUL character, every number within a double's range), syntax, format and
/// version, member names and shapes, type codes, values against their type, flags and unit,
/// and the references between schemas, definitions and instances (unknown names, duplicate
/// schema and property names, cycles of schema parents and of connected definitions). Time and
/// memory are linear in the text; nothing recurses on its depth. Throws AssetLibraryError with
/// a message "<sourceName>: <place>: <what is wrong>", the place being the JSON path of the
/// faulty member, or "<sourceName>:<line>:<column>: <what is wrong>" for a fault of the text.
LibraryModel ReadLibraryText(const std::string& text, const std::string& sourceName);

/// The text of a model in the file format; reading it gives an equal model. Throws
/// AssetLibraryError naming the instance or definition and the member when a text holds a NUL
/// character, which no library file can hold.
std::string WriteLibraryText(const LibraryModel& model);

/// Text as a message shows it: control characters escaped ("\n", "\x1b"), so that a name
/// cannot break or colour the line it is printed on.
std::string Printable(const std::string& text);

}  // namespace velorin::platform::assets::detail
