// What one movie can hold, each limit derived from the SWF field that
// bounds it where one does. Header-only: the builders check against these,
// and the command line's help and its explanations of a refusal quote them.
#pragma once

#include <cstdint>

namespace swfgen {

// Twips, the unit of every SWF coordinate.
inline constexpr int64_t kTwipsPerPixel = 20;

// The largest value of an unsigned field of n bits.
constexpr int64_t MaxUnsigned(unsigned n) { return (int64_t{1} << n) - 1; }
// The largest magnitude of a signed field of n bits as the writers size
// them (the magnitude's bits and a sign bit), so that the range is
// symmetric.
constexpr int64_t MaxSigned(unsigned n) { return (int64_t{1} << (n - 1)) - 1; }

// UI16: character ids, depths, the frame count, a text height, a glyph
// advance (in twips) and every 16-bit length.
inline constexpr int64_t kMaxUI16 = MaxUnsigned(16);

// The widths of the counts in front of variable-width fields: RECT's and
// MATRIX's Nbits, CXFORMWITHALPHA's Nbits, and an edge record's NumBits,
// which holds the width of its deltas less 2.
inline constexpr unsigned kRectNbitsWidth = 5;
inline constexpr unsigned kCxformNbitsWidth = 4;
inline constexpr unsigned kEdgeNumBitsWidth = 4;
inline constexpr unsigned kEdgeNumBitsOffset = 2;

// RECT and MATRIX fields: at most 31 bits; colour-transform terms: at most
// 15; edge deltas: at most 17, so 65535 twips.
inline constexpr int64_t kBitField31Max =
    MaxSigned(static_cast<unsigned>(MaxUnsigned(kRectNbitsWidth)));
inline constexpr int64_t kBitField31Min = -kBitField31Max;
inline constexpr int64_t kCxformTermMax =
    MaxSigned(static_cast<unsigned>(MaxUnsigned(kCxformNbitsWidth)));
inline constexpr int64_t kCxformTermMin = -kCxformTermMax;
inline constexpr int64_t kEdgeDeltaMax = MaxSigned(
    static_cast<unsigned>(MaxUnsigned(kEdgeNumBitsWidth) + kEdgeNumBitsOffset));

// One movie: its ids, depths and frames.
inline constexpr int64_t kMaxCharacterId = kMaxUI16;
inline constexpr int64_t kMaxDepth = kMaxUI16;
inline constexpr int64_t kMaxFrames = kMaxUI16;

// A text height (TextHeight) and a glyph's advance, in twips and in whole
// pixels.
inline constexpr int64_t kMaxTextHeightTwips = kMaxUI16;
inline constexpr int64_t kMaxGlyphAdvanceTwips = kMaxUI16;
inline constexpr int32_t kMinTextHeight = 1;
inline constexpr int32_t kMaxTextHeight =
    static_cast<int32_t>(kMaxTextHeightTwips / kTwipsPerPixel);
inline constexpr int32_t kMaxGlyphAdvance =
    static_cast<int32_t>(kMaxGlyphAdvanceTwips / kTwipsPerPixel);

// SWFMoving. Its frame rate is a choice of ours (the header's 8.8 field
// would hold up to 255).
inline constexpr int kMinFrameRate = 1;
inline constexpr int kMaxFrameRate = 120;
// A character's matrix scales by textScale / 100 in 16.16 fixed point, and
// its scale term is a 31-bit MATRIX field.
inline constexpr int64_t kFixedOne = 65536;
inline constexpr int64_t kMaxScalePercent =
    ((kBitField31Max + 1) * 100 - 1) / kFixedOne;
// The fade starts at the opacity 256 - 256 x textAlpha / 100, an 8.8
// multiply term of the colour transform.
inline constexpr int64_t kOpacityOne = 256;
inline constexpr int64_t kMaxAlphaPercent =
    ((kCxformTermMax + 1 + kOpacityOne) * 100 - 1) / kOpacityOne;
inline constexpr int64_t kMinAlphaPercent =
    -(((kCxformTermMax + 1 - kOpacityOne) * 100 - 1) / kOpacityOne);
// Each placed character takes a depth and an id beside the font's two.
inline constexpr int64_t kFontIds = 2;  // DefineFont and DefineFontInfo
inline constexpr int64_t kMaxMovingCharacters =
    kMaxDepth < kMaxCharacterId - kFontIds ? kMaxDepth
                                           : kMaxCharacterId - kFontIds;
// What one animation may take to build (its tags held, then written): far
// below what the header's 32-bit FileLength can count, and a movie that no
// player would show smoothly anyway.
inline constexpr int64_t kMaxMovingMovieBytes = int64_t{256} << 20;

// SWFGraph. The plot keeps a twentieth of the stage's width and height from
// each edge and 20 pixels more above and below; each axis is one edge.
inline constexpr int32_t kGraphMarginDivisor = 20;
inline constexpr int32_t kGraphPlotInset = 20;
constexpr int64_t GraphPlotWidth(int64_t width) {
  return width - 2 * (width / kGraphMarginDivisor);
}
constexpr int64_t GraphPlotHeight(int64_t height) {
  return height - 2 * (height / kGraphMarginDivisor) - 2 * kGraphPlotInset;
}
// The largest stage side whose plot side fits one edge.
constexpr int32_t LargestGraphSide(int64_t (*plotSide)(int64_t)) {
  int64_t side = 2 * kEdgeDeltaMax / kTwipsPerPixel;
  while (side > 0 && plotSide(side) * kTwipsPerPixel > kEdgeDeltaMax) --side;
  return static_cast<int32_t>(side);
}
inline constexpr int32_t kMaxGraphWidth = LargestGraphSide(GraphPlotWidth);
inline constexpr int32_t kMaxGraphHeight = LargestGraphSide(GraphPlotHeight);
// A chart's characters beside its rows: the font, the two axes, and the
// next and back buttons of four state shapes each.
inline constexpr int64_t kGraphButtonIds = 4 + 1;
inline constexpr int64_t kGraphFixedIds = kFontIds + 2 + 2 * kGraphButtonIds;
// A frame per data row; an id (and a depth) per title line and bar.
inline constexpr int64_t kMaxGraphDataRows = kMaxFrames;
inline constexpr int64_t kMaxGraphObjects = kMaxCharacterId - kGraphFixedIds;
// The bytes of a record set's cells, text and string objects: far beyond
// what a graph can draw, so that one the builder must refuse is refused
// before it takes memory.
inline constexpr int64_t kMaxGraphTableBytes = int64_t{64} << 20;

// The host's buffer for a file URL's local path, its NUL included.
inline constexpr uint32_t kLocalPathSize = 260;

}  // namespace swfgen
