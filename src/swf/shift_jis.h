// The byte structure of Shift-JIS, as DefineFontInfo's codes and names use
// it: a lead byte and the trail byte after it make one double-byte
// character, every other byte is a character of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace swfgen {

constexpr bool IsLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The longest prefix of text, up to its first NUL, of at most limit bytes
// that does not separate a lead byte from its trail byte.
std::string_view CutOnCharacter(std::string_view text, size_t limit);

}  // namespace swfgen
