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

void CodeList::AddText(std::string_view text) {
  ForEachCode(text, [this](const CodeUnit& unit) { Add(unit.code); });
}

}  // namespace swfgen
