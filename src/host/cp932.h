#pragma once
// The bridge between the games' Shift-JIS (CP932) text and UTF-8, used only at
// the edges: window title, message boxes, logs, standard error, font lookups and
// file names on disk. Game text stays CP932 bytes everywhere else.
#include <string>
#include <string_view>
#include <vector>

namespace host {

// CP932 bytes to UTF-8. Never fails: a byte sequence CP932 cannot decode (a lone
// 0x80 or 0xA0, a lead byte at the end) becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-8 to CP932. Returns false, leaving `out` empty, when a character has no
// CP932 form or would not come back as the same UTF-8 (yen sign, overline, the
// folded NEC/IBM rows): such a name is never taken as a game path.
bool Utf8ToCp932(std::string_view utf8, std::string& out);

// Lead byte 0x81-0x9F or 0xE0-0xFC; trail byte 0x40-0x7E or 0x80-0xFC.
inline bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsSjisTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Splits a CP932 path on '\' and '/' with a forward scan, so that the 0x5C
// trail byte of a character never splits it. Every part is kept, empty ones
// included: "a\\b\" gives "a", "", "b", "".
std::vector<std::string> SplitSjisPath(std::string_view path);

}  // namespace host
