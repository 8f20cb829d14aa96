// Character codes of texts in the code pages a host converts its strings
// to. Shift-JIS: a single byte b is the code b, a lead byte l followed by t
// is l * 256 + t, and a lead byte at the very end takes the terminating NUL
// as its second byte and ends the text. CP1252: every byte is the code of
// its character. UTF-8: the code is the character's UCS-2 value, as
// DefineFontInfo names a glyph when it is flagged neither ANSI nor
// Shift-JIS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "swf/shift_jis.h"
#include "swfgen/code_page.h"
#include "swfgen/utf8.h"

namespace swfgen {

// Half-width katakana and their punctuation (single bytes 0xA1..0xDF).
constexpr bool IsHalfWidthKatakana(uint16_t code) {
  return code >= 0xA1 && code <= 0xDF;
}

// The code page of a script's number; nothing for one the module has no
// reading of.
std::optional<TextCodePage> TextCodePageOf(int32_t number);

// True when text is a valid byte sequence of page: CP1252 without the five
// bytes it leaves undefined, UTF-8 in its shortest forms without surrogates
// and within the Basic Multilingual Plane, which is all a 16-bit code can
// name. Any byte string reads as Shift-JIS.
bool TextFits(std::string_view text, TextCodePage page);

// The character of the Basic Multilingual Plane whose UTF-8 starts at
// text[at], with at moved past it; nothing, at unchanged, otherwise: a
// 16-bit code names no character beyond the plane.
constexpr std::optional<char32_t> DecodePlaneUtf8(std::string_view text,
                                                  size_t& at) {
  size_t next = at;
  const std::optional<char32_t> c = DecodeUtf8(text, next);
  if (!c || *c > 0xFFFF) return std::nullopt;
  at = next;
  return c;
}

// Code 0x8140 in Shift-JIS, U+3000 in UTF-8: the full-width space.
constexpr bool IsSpaceCode(uint16_t code, TextCodePage page) {
  if (code == 0x20) return true;
  if (page == TextCodePage::ShiftJis) return code == 0x8140;
  return page == TextCodePage::Utf8 && code == 0x3000;
}

// One character of a text: its code and the bytes it was made of.
struct CodeUnit {
  uint16_t code;
  std::string_view bytes;
};

// Calls visit(CodeUnit) for every character of text read in page, in
// order. A UTF-8 byte that starts no character (TextFits refuses such a
// text) is a character of its own, U+FFFD.
template <class Visit>
void ForEachCode(std::string_view text, TextCodePage page, Visit&& visit) {
  size_t i = 0;
  if (page == TextCodePage::Western) {
    for (; i < text.size(); ++i)
      visit(CodeUnit{static_cast<uint8_t>(text[i]), text.substr(i, 1)});
    return;
  }
  if (page == TextCodePage::Utf8) {
    while (i < text.size()) {
      const size_t start = i;
      const std::optional<char32_t> c = DecodePlaneUtf8(text, i);
      if (!c) ++i;
      visit(CodeUnit{static_cast<uint16_t>(c ? *c : 0xFFFD),
                     text.substr(start, i - start)});
    }
    return;
  }
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (IsLeadByte(b)) {
      if (i + 1 >= text.size()) {  // pairs with the terminating NUL
        visit(CodeUnit{static_cast<uint16_t>(b << 8), text.substr(i, 1)});
        return;
      }
      const auto t = static_cast<uint8_t>(text[i + 1]);
      visit(CodeUnit{static_cast<uint16_t>(b << 8 | t), text.substr(i, 2)});
      i += 2;
    } else {
      visit(CodeUnit{b, text.substr(i, 1)});
      i += 1;
    }
  }
}

// Shift-JIS, the module's code page when a call names none.
template <class Visit>
void ForEachCode(std::string_view text, Visit&& visit) {
  ForEachCode(text, TextCodePage::ShiftJis, std::forward<Visit>(visit));
}

// The distinct codes of a movie's texts in order of first appearance; a
// code's position is its glyph index in the embedded font. Texts are read
// in the list's code page.
class CodeList {
 public:
  explicit CodeList(TextCodePage page = TextCodePage::ShiftJis);
  // Appends code unless present; returns its index.
  int Add(uint16_t code);
  // Adds every code of text.
  void AddText(std::string_view text);
  // The index of code; nothing when code is not in the list.
  std::optional<size_t> IndexOf(uint16_t code) const;
  size_t size() const { return codes_.size(); }
  const std::vector<uint16_t>& codes() const { return codes_; }
  TextCodePage page() const { return page_; }

 private:
  // The slot where code is, or the empty slot where it would go.
  size_t Find(uint16_t code) const;
  void Rehash(size_t slotCount);

  struct Slot {
    int32_t index = -1;  // -1: empty
    uint16_t code = 0;
  };

  TextCodePage page_;
  std::vector<uint16_t> codes_;
  // Open addressing with linear probing, at most half full.
  std::vector<Slot> slots_;
};

}  // namespace swfgen
