/*
 * Picks a bar's colour from its column number, either straight off the wheel or from a list whose
 * colours are shaded according to how often the list has been run through.
 */
#include "builders/graph_palette.h"

namespace swfgen {
namespace {

// The 26-colour wheel of the bars, 0xRRGGBB.
constexpr std::array<uint32_t, 26> kGraphWheel = {
    0xFF0000, 0xFF0035, 0xFF006A, 0xFF009F, 0xFF00CF, 0xF502FF, 0xC00AFF,
    0x9012FF, 0x5B1BFF, 0x561CFF, 0x2624FF, 0x003CEA, 0x0068B5, 0x009480,
    0x00C04B, 0x00E81B, 0x1FFF00, 0x54FF00, 0x8AFF00, 0xB9FF00, 0xEFFF00,
    0xFFDA00, 0xFFA000, 0xFF7000, 0xFF3B00, 0xFF0600,
};

// Each round of the colours: towards white (a positive share) or black (a
// negative one), in parts of 100.
constexpr int32_t kShades[] = {0, 50, -35, 75};

// Each channel moves by a share of its own distance to 255 or 0, so it cannot leave its byte: at
// 50, 0 becomes 127; at -35, 230 becomes 150.
uint32_t Shaded(uint32_t rgb, int32_t share) {
  uint32_t shaded = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const auto channel = static_cast<int32_t>(rgb >> shift & 0xFF);
    const int32_t moved = share >= 0 ? channel + (255 - channel) * share / 100
                                     : channel - channel * -share / 100;
    shaded |= static_cast<uint32_t>(moved) << shift;
  }
  return shaded;
}

}  // namespace

uint32_t BarColor(GraphPalette palette, std::span<const uint32_t> colors,
                  int32_t colorStep, int64_t column) {
  // Given colours override the wheel. The column must not be negative, since it becomes an index.
  if (palette == GraphPalette::Wheel && colors.empty())
    return kGraphWheel[static_cast<size_t>(column * colorStep % 26)];
  if (colors.empty()) colors = kSafePalette;
  const auto count = static_cast<int64_t>(colors.size());
  // With eight colours, column 17 falls in round 2 (share -35) and takes entry 1.
  const int64_t round =
      column / count % static_cast<int64_t>(std::size(kShades));
  return Shaded(colors[static_cast<size_t>(column % count)],
                kShades[static_cast<size_t>(round)]);
}

}  // namespace swfgen
