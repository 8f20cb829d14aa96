// Character codes of Shift-JIS texts: a single byte b is the code b, a lead
// byte l followed by t is l * 256 + t. A lead byte at the very end takes the
// terminating NUL as its second byte and ends the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "swf/shift_jis.h"

namespace swfgen {

// Half-width katakana and their punctuation (single bytes 0xA1..0xDF).
constexpr bool IsHalfWidthKatakana(uint16_t code) {
  return code >= 0xA1 && code <= 0xDF;
}

// One character of a text: its code and the bytes it was made of.
struct CodeUnit {
  uint16_t code;
  std::string_view bytes;
};

// Calls visit(CodeUnit) for every character of text, in order.
template <class Visit>
void ForEachCode(std::string_view text, Visit&& visit) {
  size_t i = 0;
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

// The distinct codes of a movie's texts in order of first appearance; a
// code's position is its glyph index in the embedded font.
class CodeList {
 public:
  CodeList();
  // Appends code unless present; returns its index.
  int Add(uint16_t code);
  // Adds every code of text.
  void AddText(std::string_view text);
  // The index of code; nothing when code is not in the list.
  std::optional<size_t> IndexOf(uint16_t code) const;
  size_t size() const { return codes_.size(); }
  const std::vector<uint16_t>& codes() const { return codes_; }

 private:
  // The slot where code is, or the empty slot where it would go.
  size_t Find(uint16_t code) const;
  void Rehash(size_t slotCount);

  struct Slot {
    int32_t index = -1;  // -1: empty
    uint16_t code = 0;
  };

  std::vector<uint16_t> codes_;
  // Open addressing with linear probing, at most half full.
  std::vector<Slot> slots_;
};

}  // namespace swfgen
