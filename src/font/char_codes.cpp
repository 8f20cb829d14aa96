// CodeList keeps a small hash table next to the ordered codes: looking a
// code up costs the same for the first and the ten-thousandth distinct
// character, and a text of twenty codes touches a few hundred bytes instead
// of a table of every 16-bit code.
#include "font/char_codes.h"

namespace swfgen {

namespace {

// Enough for the codes of a typical text at half load; a power of two.
constexpr size_t kFirstSlotCount = 64;

}  // namespace

CodeList::CodeList(TextCodePage page) : page_(page), slots_(kFirstSlotCount) {}

// Fibonacci hashing spreads neighbouring codes (a text's kana, a run of
// digits) over the table.
size_t CodeList::Find(uint16_t code) const {
  const size_t mask = slots_.size() - 1;
  size_t i = (code * size_t{0x9E3779B1}) >> 16 & mask;
  while (slots_[i].index >= 0 && slots_[i].code != code) i = (i + 1) & mask;
  return i;
}

void CodeList::Rehash(size_t slotCount) {
  slots_.assign(slotCount, Slot{});
  for (size_t index = 0; index < codes_.size(); ++index) {
    slots_[Find(codes_[index])] =
        Slot{static_cast<int32_t>(index), codes_[index]};
  }
}

std::optional<size_t> CodeList::IndexOf(uint16_t code) const {
  const int32_t index = slots_[Find(code)].index;
  if (index < 0) return std::nullopt;
  return static_cast<size_t>(index);
}

int CodeList::Add(uint16_t code) {
  Slot& slot = slots_[Find(code)];
  if (slot.index >= 0) return slot.index;
  const auto index = static_cast<int32_t>(codes_.size());
  slot = Slot{index, code};
  codes_.push_back(code);
  if (2 * codes_.size() > slots_.size()) Rehash(2 * slots_.size());
  return index;
}

void CodeList::AddText(std::string_view text) {
  ForEachCode(text, page_, [this](const CodeUnit& unit) { Add(unit.code); });
}

std::optional<TextCodePage> TextCodePageOf(int32_t number) {
  for (const TextCodePage page :
       {TextCodePage::ShiftJis, TextCodePage::Western, TextCodePage::Utf8})
    if (static_cast<int32_t>(page) == number) return page;
  return std::nullopt;
}

bool TextFits(std::string_view text, TextCodePage page) {
  switch (page) {
    case TextCodePage::ShiftJis:
      return true;
    case TextCodePage::Western:
      // The bytes CP1252 assigns no character.
      return text.find_first_of("\x81\x8D\x8F\x90\x9D") ==
             std::string_view::npos;
    case TextCodePage::Utf8:
      for (size_t i = 0; i < text.size();)
        if (!DecodePlaneUtf8(text, i)) return false;
      return true;
  }
  return false;
}

}  // namespace swfgen
