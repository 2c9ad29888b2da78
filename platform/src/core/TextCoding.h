#pragma once

// Small text rules that several platform libraries share: hexadecimal digits, quoting a text
// for a message, and turning a file URI into the local path it names. Internal: linked into
// each library that uses it, never part of an installed interface.

#include <string>
#include <string_view>

namespace velorin::platform::core::text {

/// The value of a hexadecimal digit in either letter case, or -1 for any other character.
int HexDigitValue(char c);

/// Appends a byte as two lower-case hexadecimal digits ("0a", "ff").
inline void AppendHexByte(std::string& out, unsigned char byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

/// The text in double quotes for a message: quotes and backslashes escaped, line ends and tabs
/// as \n, \r and \t, other control characters as \xHH, so that a message stays on one line and
/// shows where the text ends.
std::string Quote(std::string_view text);

/// %XX escapes (hex digits in either case) replaced by their byte; a "%" without two hex
/// digits after it stays as it is.
std::string DecodePercentEscapes(std::string_view text);

/// The local path a file URI names, or false when the text is no file URI.
///
/// A file URI begins with "file://" in any letter case. An empty host or the host "localhost"
/// (any case) names this machine and is dropped; any other text after "//" is kept as the
/// start of the path, so "file://textures/a.png" names the relative path "textures/a.png", as
/// files written by hand rely on. A Windows drive after the host's slash loses that slash
/// ("file:///C:/a" is "C:/a", "file:///c|/a" is "c:/a"). The %XX escapes are decoded last, so
/// an escaped slash or drive colon never changes how the URI is split.
bool DecodeFileUri(std::string_view uri, std::string& path);

}  // namespace velorin::platform::core::text
