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

// UTF-8 by its table of well-formed sequences: the second byte's range
// depends on the first (no overlong forms, no surrogates), and a four-byte
// sequence lies beyond the plane.
std::optional<Utf8Character> DecodeUtf8(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) {
    return i + k < text.size() ? static_cast<uint8_t>(text[i + k]) : 0;
  };
  const uint8_t b0 = byte(0);
  if (b0 < 0x80) return Utf8Character{b0, 1};
  const auto trail = [&](size_t k, uint8_t lo = 0x80, uint8_t hi = 0xBF) {
    const uint8_t b = byte(k);
    return i + k < text.size() && b >= lo && b <= hi;
  };
  if (b0 >= 0xC2 && b0 <= 0xDF && trail(1))
    return Utf8Character{char32_t{b0 & 0x1Fu} << 6 | (byte(1) & 0x3Fu), 2};
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    const uint8_t lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const uint8_t hi = b0 == 0xED ? 0x9F : 0xBF;
    if (trail(1, lo, hi) && trail(2)) {
      return Utf8Character{char32_t{b0 & 0x0Fu} << 12 |
                               char32_t{byte(1) & 0x3Fu} << 6 |
                               (byte(2) & 0x3Fu),
                           3};
    }
  }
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
      for (size_t i = 0; i < text.size();) {
        const std::optional<Utf8Character> c = DecodeUtf8(text, i);
        if (!c) return false;
        i += c->length;
      }
      return true;
  }
  return false;
}

}  // namespace swfgen
