// What one movie can hold, each limit derived from the SWF field that
// bounds it where one does. Header-only: the builders check against these,
// and the command line's help and its explanations of a refusal quote them.
#pragma once

#include <cstddef>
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
// A chart's optional parts, which its seventh argument asks for, and what
// each takes of the movie's 16-bit character ids and depths. Every title
// line, bar, value, legend entry and tick is a character of its own at a
// depth of its own; the parts drawn once are placed in the first frame.
struct GraphParts {
  bool legend = false;   // a swatch and a name per value column
  bool values = false;   // a text per bar
  bool axis = false;     // tick marks and numbers, and a zero line
  bool buttons = false;  // triangles on the next button, and a back button
  bool timed = false;    // the slides advance by themselves
  // Every row in one frame, a group of bars each with its label under it,
  // and the title line once: no slides, so no buttons and no timer.
  bool grouped = false;
};
inline constexpr int64_t kMaxGraphTicks = 6;
// A chart without drawn buttons or timer has the grey next button and the
// one its last frame swaps in for it, four state shapes and the button
// each. Drawn buttons share one face and a triangle each way: next and
// back, and the two that the first and last slides swap in. A timed slide
// show gives every slide buttons of its own, since each goes to other
// frames.
inline constexpr int64_t kGraphButtonIds = 4 + 1;
constexpr int64_t GraphButtonIds(const GraphParts& parts) {
  if (parts.grouped) return 0;
  if (!parts.buttons && !parts.timed) return 2 * kGraphButtonIds;
  const int64_t shapes = parts.buttons ? 3 : 1;
  return parts.timed ? shapes : shapes + 4;
}
constexpr int64_t GraphSlideButtonIds(const GraphParts& parts) {
  return parts.timed && !parts.grouped ? (parts.buttons ? 2 : 1) : 0;
}
// The axis is counted at its most ticks, so that the limit does not hang
// on the values: a mark and a number each, and the zero line.
constexpr int64_t GraphPartObjects(const GraphParts& parts,
                                   int64_t valueColumns) {
  return (parts.legend ? 2 * valueColumns : 0) +
         (parts.axis ? 2 * kMaxGraphTicks + 1 : 0);
}
// The characters of a chart beside its rows: the font, the two axes, the
// buttons (or a grouped chart's title line) and the parts drawn once.
constexpr int64_t GraphFixedIds(const GraphParts& parts, int64_t valueColumns) {
  return kFontIds + 2 + GraphButtonIds(parts) + (parts.grouped ? 1 : 0) +
         GraphPartObjects(parts, valueColumns);
}
// The depths of the same: the axes, the next button (or a grouped chart's
// title line), the back button.
constexpr int64_t GraphFixedDepths(const GraphParts& parts,
                                   int64_t valueColumns) {
  return 2 + 1 + (parts.buttons && !parts.grouped ? 1 : 0) +
         GraphPartObjects(parts, valueColumns);
}
// A data row's title line (a grouped row's label) and bars, with a value
// per bar: an id and a depth each; a timed row's buttons take ids besides.
constexpr int64_t GraphRowObjects(const GraphParts& parts, int64_t bars) {
  return 1 + bars * (parts.values ? 2 : 1);
}
constexpr int64_t GraphRowIds(const GraphParts& parts, int64_t bars) {
  return GraphRowObjects(parts, bars) + GraphSlideButtonIds(parts);
}
inline constexpr int64_t kGraphFixedIds = GraphFixedIds({}, 0);
// A frame per data row, or a slide of frames per row when timed.
inline constexpr int64_t kMaxGraphDataRows = kMaxFrames;
inline constexpr int32_t kGraphFrameRate = 12;
// A slide shows for at most an hour; 0 waits for a click.
inline constexpr int32_t kMaxGraphSlideSeconds = 3600;
// A grouped chart's narrowest bar, pixels: its two pixels of outline, and
// one between it and the next.
inline constexpr int32_t kMinGroupedBarPitch = 3;
// The most colours a chart's bars may be given in place of its palette.
inline constexpr size_t kMaxGraphColors = 256;
// A text drawn smaller to fit the stage is drawn at this height at least.
inline constexpr int32_t kMinGraphFitHeight = 8;
// The most title lines and bars that any chart holds, whatever its parts: a
// bound for reading a record set before its chart is known.
inline constexpr int64_t kMaxGraphObjects =
    kMaxCharacterId - (kFontIds + 2 + 1);
// The bytes of a record set's cells, text and string objects: far beyond
// what a graph can draw, so that one the builder must refuse is refused
// before it takes memory.
inline constexpr int64_t kMaxGraphTableBytes = int64_t{64} << 20;

// The host's buffer for a file URL's local path, its NUL included.
inline constexpr uint32_t kLocalPathSize = 260;

// ---- Reading a movie back: export, inspect and the pages ----
// What the reader and playback take on of any movie, whoever wrote it.
// Each bound is checked as the work reaches it, so that a movie beyond one
// is refused (naming the byte of the tag that passes it) before the memory
// or the time is spent.

// The largest uncompressed movie read: a CWS header may claim 4 GiB.
inline constexpr uint32_t kMaxReadMovieBytes = 256u << 20;
// What reading a movie may keep of it (its tags and records, the
// exporter's index of its timelines, with the room their lists keep to
// grow): one and a half times its uncompressed size, or this much for a
// small one. With the bytes themselves, a list growing (its old room and
// its new) and what playing and writing a frame hold, reading and
// exporting stay within 64 MiB or four times the uncompressed size,
// beside what is written. (An animated page holds its elements and their
// keyframes until it is written: some three times its own size.)
inline constexpr uint64_t kMinReadModelBytes = uint64_t{32} << 20;
constexpr uint64_t ReadModelBytes(uint64_t movieBytes) {
  const uint64_t bytes = movieBytes + movieBytes / 2;
  return bytes > kMinReadModelBytes ? bytes : kMinReadModelBytes;
}
// Frames of one timeline, the movie's or a sprite's: as many as the 16-bit
// FrameCount counts.
inline constexpr int64_t kMaxReadFrames = kMaxFrames;
// Sprites inside sprites (and buttons), at most this deep; no sprite may
// hold itself, directly or through others.
inline constexpr int64_t kMaxSpriteNesting = 256;
// The objects one frame draws, sprites and buttons resolved: each shape or
// text, each button state and each object a clip layer masks counts. An
// object takes about a kilobyte from the file to the page (its tag, its
// place on a display list, its entry in the frame and its element), so
// these stay within 20 MiB beside what is read; swfgen's own movies draw
// a few thousand.
inline constexpr int64_t kMaxFrameEntries = int64_t{1} << 14;
// The objects on the display lists of a movie at one time, every sprite's
// included.
inline constexpr int64_t kMaxLiveObjects = kMaxFrameEntries;
// The work of playing a movie: every change a display list takes and every
// object a frame draws counts one, over all the frames played and drawn.
inline constexpr int64_t kMaxPlaybackSteps = int64_t{1} << 26;
// A bitmap's pixels (DefineBitsLossless), checked against its width and
// height before it is inflated: 4096 x 4096, 64 MiB as RGBA, which is
// also charged to what reading may keep.
inline constexpr int64_t kMaxReadBitmapPixels = int64_t{1} << 24;
// Frame actions that go from frame to frame in one tick without showing
// one: more is a loop that never ends.
inline constexpr int kMaxJumpsPerTick = 64;

// ---- Pictures drawn of a movie ----
// Device pixels per stage pixel, as --scale takes them.
inline constexpr double kMaxPictureScale = 8;
// The pixels of one picture: a frame is drawn into 4 bytes a pixel, and an
// animation keeps that frame and the one before it (128 MiB each at most).
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 25;

}  // namespace swfgen
