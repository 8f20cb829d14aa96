// The codes of the tags this writer emits, as a RECORDHEADER carries them in
// its upper ten bits.
#pragma once

#include <cstdint>

namespace swfgen {

enum class TagCode : uint16_t {
  End = 0,
  ShowFrame = 1,
  DefineShape = 2,
  SetBackgroundColor = 9,
  DefineFont = 10,
  DoAction = 12,
  DefineFontInfo = 13,
  PlaceObject2 = 26,
  RemoveObject2 = 28,
  DefineText2 = 33,
  DefineButton2 = 34,
};

}  // namespace swfgen
