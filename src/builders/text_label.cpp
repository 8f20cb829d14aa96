/*
 * Writes text into a movie as a DefineText2 followed by the PlaceObject2 that shows it. Glyphs are
 * measured before the movie is touched, so text that cannot be written leaves no tag or id behind.
 * Positions come in as pixels and are turned into twips for the records, and widths go back as
 * pixels. The ink query takes the same measuring path but writes nothing.
 */
#include "builders/text_label.h"

#include <algorithm>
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

namespace {

// The baseline of a label whose top is y pixels: one ascent below.
double Baseline(const SelectedFont& font, int32_t height, int32_t y) {
  // The product is taken in 64 bits, since height times ascent can pass 32.
  const int32_t ascent = font.OutlineTextMetrics().otmAscent;
  return static_cast<double>(int64_t{height} * ascent) * kEmUnitsToTwips +
         static_cast<double>(TwipsFromPixels(y));
}

}  // namespace

int32_t PlaceTextRun(SWFMovie& movie, MeasuredGlyphs glyphs, uint32_t color,
                     uint16_t depth, int64_t x, double baseline) {
  // Read before glyphs is moved from below. An advance of 400 twips at height 12 gives 20 + 12 =
  // 32 pixels.
  const int64_t width = PixelsFromTwips(glyphs.advance) + glyphs.height;
  const uint16_t labelId =
      movie.Define(DefineTextRun(std::move(glyphs), color));
  movie.AddTag(PlaceCharacter(
      depth, labelId,
      {.Translate = SWFTranslate{BitField31(x), MatrixField(baseline)}}));
  return static_cast<int32_t>(Clamp64(width, INT32_MIN, INT32_MAX));
}

std::optional<int32_t> AddTextLabel(SWFMovie& movie, const SelectedFont& font,
                                    std::string_view text, int32_t height,
                                    uint32_t color, int32_t x, int32_t y,
                                    uint16_t depth, const FontSet& fonts) {
  std::optional<MeasuredGlyphs> glyphs =
      MeasureGlyphs(font, text, height, fonts);
  // An empty text passes: it measures as one run without glyphs, so it still takes an id and a
  // placement, and its width is height.
  if (!glyphs) return std::nullopt;
  return PlaceTextRun(movie, std::move(*glyphs), color, depth,
                      TwipsFromPixels(x), Baseline(font, height, y));
}

std::optional<int32_t> AddTextLines(SWFMovie& movie, const SelectedFont& font,
                                    const std::vector<std::string_view>& lines,
                                    int32_t height, uint32_t color, int32_t x,
                                    int32_t y, int32_t lineStep, uint16_t depth,
                                    const FontSet& fonts) {
  std::vector<MeasuredGlyphs> measured;
  int64_t widest = 0;
  for (std::string_view line : lines) {
    std::optional<MeasuredGlyphs> glyphs =
        MeasureGlyphs(font, line, height, fonts);
    if (!glyphs) return std::nullopt;
    widest = std::max(widest, glyphs->advance);
    measured.push_back(std::move(*glyphs));
  }
  std::unique_ptr<SWFDefineText2> text =
      DefineTextLines(std::move(measured), color, TwipsFromPixels(lineStep));
  if (!text) return std::nullopt;
  const uint16_t id = movie.Define(std::move(text));
  // Only the first line's baseline is placed here; later lines carry their own offset inside the
  // text.
  movie.AddTag(PlaceCharacter(
      depth, id,
      {.Translate = SWFTranslate{BitField31(TwipsFromPixels(x)),
                                 MatrixField(Baseline(font, height, y))}}));
  return static_cast<int32_t>(
      Clamp64(PixelsFromTwips(widest) + height, INT32_MIN, INT32_MAX));
}

std::optional<InkBox> LabelInk(const SelectedFont& font, std::string_view text,
                               int32_t height, const FontSet& fonts) {
  std::optional<MeasuredGlyphs> glyphs =
      MeasureGlyphs(font, text, height, fonts, true);
  if (!glyphs) return std::nullopt;
  InkBox ink = glyphs->ink;
  if (!ink.empty) {
    // Glyph ink is measured from the baseline, so it moves down one ascent to count from the
    // label's top, through the same MatrixField as the placement.
    const double baseline = MatrixField(Baseline(font, height, 0));
    ink.yMin += baseline;
    ink.yMax += baseline;
  }
  return ink;
}

}  // namespace swfgen
