#pragma once

// UTF-8, decoded and encoded once for the module, the reader and the tools.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace swfgen {

constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The code point whose UTF-8 starts at text[at], with at moved past it;
// nothing, with at unchanged, when the bytes there form no well-formed
// sequence: a stray continuation byte, an overlong form, a code past
// U+10FFFF or a sequence cut short. A surrogate, as CESU-8 writes each half
// of a pair, is decoded only when surrogates is set.
constexpr std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& at,
                                             bool surrogates = false) {
  if (at >= text.size()) return std::nullopt;
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(text[at + i]);
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  size_t length = 0;
  char32_t value = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    value = value << 6 | (byte(i) & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF) return std::nullopt;
  if (IsSurrogate(value) && !surrogates) return std::nullopt;
  at += length;
  return value;
}

// Appends c to out as UTF-8; a code past U+10FFFF as U+FFFD. A surrogate is
// written as it is (CESU-8's half of a pair): callers that hold no pairs
// replace it first.
inline void AppendUtf8(std::string& out, char32_t c) {
  const auto byte = [&out](char32_t b) { out += static_cast<char>(b); };
  if (c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | c >> 6), byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | c >> 12), byte(0x80 | (c >> 6 & 0x3F)), byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | c >> 18), byte(0x80 | (c >> 12 & 0x3F));
    byte(0x80 | (c >> 6 & 0x3F)), byte(0x80 | (c & 0x3F));
  }
}

}  // namespace swfgen
