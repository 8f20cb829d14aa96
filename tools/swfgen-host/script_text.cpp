#include "script_text.h"

#include <cstdio>

namespace swfgen::host {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& at,
                                   bool surrogates) {
  if (at >= text.size()) return std::nullopt;
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(text[at + i]);
  };
  const unsigned char lead = byte(0);
  size_t length = 0;
  char32_t value = 0, least = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    value = value << 6 | (byte(i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF) return std::nullopt;
  if (IsSurrogate(value) && !surrogates) return std::nullopt;
  at += length;
  return value;
}

std::optional<std::string> EngineText(std::string_view utf8,
                                      size_t& badOffset) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    const size_t start = at;
    std::optional<char32_t> c = DecodeUtf8(utf8, at);
    if (!c) {
      badOffset = start;
      return std::nullopt;
    }
    if (*c < 0x10000) {
      out.append(utf8.substr(start, at - start));
      continue;
    }
    const char32_t offset = *c - 0x10000;
    AppendUtf8(out, 0xD800 + (offset >> 10));
    AppendUtf8(out, 0xDC00 + (offset & 0x3FF));
  }
  return out;
}

std::string Utf8Text(std::string_view engineText) {
  std::string out;
  out.reserve(engineText.size());
  for (size_t at = 0; at < engineText.size();) {
    std::optional<char32_t> c = DecodeUtf8(engineText, at, true);
    if (!c) {
      ++at;
      AppendUtf8(out, kReplacement);
      continue;
    }
    if (IsHighSurrogate(*c)) {
      size_t next = at;
      std::optional<char32_t> low = DecodeUtf8(engineText, next, true);
      if (low && IsLowSurrogate(*low)) {
        at = next;
        AppendUtf8(out, 0x10000 + ((*c - 0xD800) << 10) + (*low - 0xDC00));
        continue;
      }
    }
    AppendUtf8(out, IsSurrogate(*c) ? kReplacement : *c);
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  const auto byte = [&out](char32_t b) { out += static_cast<char>(b); };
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

std::string CodePointName(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

std::string Quote(std::string_view text) {
  // Appended piece by piece: GCC 12 warns falsely about "'" + string.
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += text;
  quoted += '\'';
  return quoted;
}

}  // namespace swfgen::host
