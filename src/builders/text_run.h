// A run of text as the records of one DefineText2: glyphs measured in the
// selected font and drawn from the fonts of a FontSet, one policy for
// every builder: a value the records cannot carry is refused, never cut.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "builders/field_limits.h"
#include "font/setup_font.h"
#include "swf/text.h"

namespace swfgen {

// One glyph record, its font and the pen position (twips) at which it
// starts.
struct GlyphRun {
  SWFGlyphRecord glyphs;
  uint16_t fontId = 0;
  int64_t penX = 0;
};

// The glyphs of a text at one height (pixels), in glyph records of at most
// 127 entries that each draw from one font.
struct MeasuredGlyphs {
  std::vector<GlyphRun> runs;  // at least one, the first maybe empty
  int32_t height = 0;
  int64_t advance = 0;  // the pen after the last glyph, twips
  // Where the glyphs put ink, in the text's twips: x from the first pen
  // position, y from the baseline (down), when asked for. Empty for a text
  // without ink.
  InkBox ink;
};

// A character's advance at height pixels, in twips, before truncation.
inline double AdvanceTwips(const SelectedFont& font, uint16_t code,
                           int32_t height) {
  return static_cast<double>(int64_t{font.CharAdvance(code)} * height) *
         kEmUnitsToTwips;
}

// A glyph entry's advance is 16 bits, unsigned.
constexpr bool AdvanceFits(int64_t twips) {
  return twips >= 0 && twips <= kMaxGlyphAdvanceTwips;
}

// The height of a frame one line high, in twips: ascent to descent
// (negative) at the 1024 em, at height pixels.
inline int64_t LineHeightTwips(const OUTLINETEXTMETRICA& metrics,
                               int32_t height) {
  const int64_t lineHeight =
      int64_t{metrics.otmAscent} - int64_t{metrics.otmDescent};
  return TruncToInt64(static_cast<double>(lineHeight * height) *
                      kEmUnitsToTwips);
}

// Measures every character of text that fonts hold, each in its face (or
// in font, when fonts names none); the others are drawn as nothing. Nothing
// when a text height or a glyph advance lies beyond its 16 bits, or the bounds
// beyond their fields: such a run is never cut to fit.
std::optional<MeasuredGlyphs> MeasureGlyphs(const SelectedFont& font,
                                            std::string_view text,
                                            int32_t height,
                                            const FontSet& fonts,
                                            bool withInk = false);

// The DefineText2 of glyphs in color, with an identity matrix, bounds of one
// height around the line, and a style record before each glyph record.
std::unique_ptr<SWFDefineText2> DefineTextRun(MeasuredGlyphs glyphs,
                                              uint32_t color);

// The same for lines of glyphs at one height, each lineStep twips below the
// one before and starting at the first's pen position; nothing when a line
// lies beyond a style record's YOffset.
std::unique_ptr<SWFDefineText2> DefineTextLines(
    std::vector<MeasuredGlyphs> lines, uint32_t color, int64_t lineStep);

}  // namespace swfgen
