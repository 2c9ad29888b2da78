/*
 * Reads hexadecimal digits, quotes text for messages and decodes percent escapes and file URIs.
 * DecodeFileUri strips the scheme, the local host and the drive from the front in that order, and
 * hands only the remainder to DecodePercentEscapes. Letters are compared by their ASCII ranges, so
 * the locale has no effect.
 */
#include "TextCoding.h"

namespace velorin::platform::core::text {

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// True when text begins with prefix, letters compared without case (prefix in lower case).
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != prefix[i]) return false;
    return true;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// "/C:" or "/C|" followed by a slash or the end: a Windows drive after the host's slash.
bool StartsWithDrive(std::string_view path) {
    // The size is tested first so that each index exists. "/C:x" is no drive, because something
    // other than a slash follows the colon.
    return path.size() >= 3 && path[0] == '/' && IsAsciiLetter(path[1]) &&
           (path[2] == ':' || path[2] == '|') && (path.size() == 3 || path[3] == '/');
}

}  // namespace

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Quote(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (char c : text) {
        // Plain char may be signed, and bytes from 0x80 up would then be negative and pass for
        // control characters. Compared as unsigned, the bytes of UTF-8 text are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            case '\t': quoted += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    quoted += "\\x";
                    AppendHexByte(quoted, byte);
                } else {
                    quoted += c;
                }
        }
    }
    quoted += '"';
    return quoted;
}

std::string DecodePercentEscapes(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                // Steps past both digits, so decoded output is not decoded again: "%2541" gives
                // "%41", not "A".
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

bool DecodeFileUri(std::string_view uri, std::string& path) {
    constexpr std::string_view kScheme = "file://";
    constexpr std::string_view kLocalHost = "localhost";
    // On failure the caller's path is left untouched.
    if (!StartsWithNoCase(uri, kScheme)) return false;
    std::string_view rest = uri.substr(kScheme.size());
    if (StartsWithNoCase(rest, kLocalHost) &&
        (rest.size() == kLocalHost.size() || rest[kLocalHost.size()] == '/'))
        rest.remove_prefix(kLocalHost.size());
    std::string drive;
    if (StartsWithDrive(rest)) {
        drive = std::string(1, rest[1]) + ':';
        rest.remove_prefix(3);
    }
    path = drive + DecodePercentEscapes(rest);
    return true;
}

}  // namespace velorin::platform::core::text
