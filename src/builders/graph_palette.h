// The colours of a chart's bars, one for each value column.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace swfgen {

// The palettes a chart's bars take their colours from.
enum class GraphPalette : uint8_t {
  // The 26-colour wheel, stepped evenly through for the header's columns.
  Wheel = 0,
  // Eight colours that people with the common colour-vision deficiencies
  // (red-green and blue-yellow) tell apart: Okabe and Ito's, from "Color
  // Universal Design" (2008), black last so that the bars' outlines show.
  Safe = 1,
};

inline constexpr std::array<uint32_t, 8> kSafePalette = {
    0xE69F00,  // orange
    0x56B4E9,  // sky blue
    0x009E73,  // bluish green
    0xF0E442,  // yellow
    0x0072B2,  // blue
    0xD55E00,  // vermillion
    0xCC79A7,  // reddish purple
    0x000000,  // black
};

// The colour, 0xRRGGBB, of value column `column` (0 the first): from the
// wheel, entry column x colourStep mod 26; or from colours (the safe
// palette's when empty), in turn, each round after the first in a shade
// of its own so that neighbours stay apart: lighter, darker, lighter still,
// then the colours themselves again.
uint32_t BarColor(GraphPalette palette, std::span<const uint32_t> colors,
                  int32_t colorStep, int64_t column);

}  // namespace swfgen
