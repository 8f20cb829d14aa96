/*
 * Turns one line of text into a glyph definition and a placement on the movie's display list; the
 * overload taking a single font id wraps it in a FontSet and forwards to the other.
 */
#include "builders/text_label.h"

#include <memory>

#include "builders/field_limits.h"
#include "font/setup_font.h"
#include "swf/display_list.h"
#include "swf/records.h"
#include "swf/text.h"
#include "swf/twips.h"

namespace swfgen {

std::optional<int32_t> AddTextLabel(SWFMovie& movie, const SelectedFont& font,
                                    std::string_view text, int32_t height,
                                    uint32_t color, int32_t x, int32_t y,
                                    uint16_t depth, uint16_t fontId,
                                    const CodeList& codes) {
  return AddTextLabel(movie, font, text, height, color, x, y, depth,
                      FontSet(codes, fontId));
}

std::optional<int32_t> AddTextLabel(SWFMovie& movie, const SelectedFont& font,
                                    std::string_view text, int32_t height,
                                    uint32_t color, int32_t x, int32_t y,
                                    uint16_t depth, const FontSet& fonts) {
  std::optional<MeasuredGlyphs> glyphs =
      MeasureGlyphs(font, text, height, fonts);
  // Measuring comes before any change to the movie, so a refused label uses up no character id.
  if (!glyphs) return std::nullopt;
  // Read the advance here, before glyphs is moved from below. An advance of 600 twips at height 12
  // gives 30 + 12 = 42 pixels.
  const int64_t width = PixelsFromTwips(glyphs->advance) + height;
  const uint16_t labelId =
      movie.Define(DefineTextRun(std::move(*glyphs), color));

  // y is the top of the line; the baseline lies one ascent below it.
  const int32_t ascent = font.OutlineTextMetrics().otmAscent;
  // The product is taken in 64 bits because height times ascent could overflow 32; y is converted
  // so both terms are twips, 10 pixels adding 200.
  const double baseline =
      static_cast<double>(int64_t{height} * ascent) * kEmUnitsToTwips +
      static_cast<double>(TwipsFromPixels(y));
  movie.AddTag(
      PlaceCharacter(depth, labelId,
                     {.Translate = SWFTranslate{BitField31(TwipsFromPixels(x)),
                                                MatrixField(baseline)}}));
  return static_cast<int32_t>(Clamp64(width, INT32_MIN, INT32_MAX));
}

}  // namespace swfgen
