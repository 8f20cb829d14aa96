// CodeList keeps a full 16-bit index table next to the ordered codes, so
// that looking a code up costs the same for the first and the ten-thousandth
// distinct character.
#include "font/char_codes.h"

namespace swfgen {

CodeList::CodeList() : index_(0x10000, -1) {}

int CodeList::Add(uint16_t code) {
  int32_t& slot = index_[code];
  if (slot < 0) {
    slot = static_cast<int32_t>(codes_.size());
    codes_.push_back(code);
  }
  return slot;
}

std::string_view CutOnCharacter(std::string_view text, size_t limit) {
  text = text.substr(0, text.find('\0'));
  size_t end = 0;
  while (end < text.size()) {
    const size_t width =
        IsLeadByte(static_cast<uint8_t>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + width > limit) break;
    end += width;
  }
  return text.substr(0, end);
}

void CodeList::AddText(std::string_view text) {
  ForEachCode(text, [this](const CodeUnit& unit) { Add(unit.code); });
}

}  // namespace swfgen
