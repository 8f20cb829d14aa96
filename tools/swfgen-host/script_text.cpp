/*
 * Converts text between UTF-8 and the engine's own encoding, one character at a time in each
 * direction, and formats values for messages. The way in is strict and stops at the first bad
 * byte; the way out puts U+FFFD where nothing can be decoded and so has no failure to report. The
 * functions share no state.
 */
#include "script_text.h"

#include <cstdio>

namespace swfgen::host {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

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
    // U+1F600 leaves 0xF600: its upper ten bits, 0x3D, give the half 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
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
      // Looks ahead with a copy of at: when the next character is not a low half, at stays before
      // it and the next round decodes it on its own.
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
