#include "builders/text_movie.h"

#include <memory>

#include "builders/builder_support.h"
#include "builders/text_label.h"
#include "font/char_codes.h"
#include "font/setup_font.h"
#include "swf/display_list.h"
#include "swf/movie.h"
#include "swf/records.h"
#include "swf/twips.h"

namespace swfgen {

BuildResult BuildTextMovie(const MovieTarget& target, std::string_view text,
                           std::string_view faceName, int32_t height,
                           uint32_t color, uint32_t bgcolor, TextCodePage page,
                           bool fit) {
  // The movie would be empty or inverted, and TextHeight is 16 bits of twips.
  if (!TextHeightFits(height)) return ValueRefused(Argument::Height);
  if (!TextFits(text, page)) return ValueRefused(Argument::Text);

  CodeList codes(page);
  codes.AddText(text);
  SWFMovie movie(target.IdsBefore());
  // The font and the line's DefineText2: always within a movie's ids.
  movie.ReserveIds(kFontIds + 1);
  movie.Add<SWFSetBackgroundColor>(RGBFromValue(bgcolor));

  const FaceSet faces(faceName, codes);
  if (!ReserveFaceIds(movie, faces)) return ValueRefused(Argument::Text);
  const SelectedFont& font = faces.Primary();
  const std::optional<FontSet> fonts = EmbedFonts(movie, faces, codes);
  if (!fonts) return ValueRefused(Argument::Text);

  const OUTLINETEXTMETRICA metrics = faces.LineMetrics();
  const int64_t movieHeight = LineHeightTwips(metrics, height);
  // An empty line is one height wide and has no text character: its style
  // record would name a font the movie does not embed.
  std::optional<MeasuredGlyphs> glyphs;
  if (codes.size() != 0) {
    glyphs = MeasureGlyphs(font, text, height, *fonts, fit);
    if (!glyphs) return ValueRefused(Argument::Text);
  }
  const int64_t width =
      glyphs ? PixelsFromTwips(glyphs->advance) + height : height;
  // The label's top at the frame's top edge: the baseline one ascent below.
  const double baseline =
      static_cast<double>(int64_t{height} * metrics.otmAscent) *
      kEmUnitsToTwips;
  int64_t frameWidth = TwipsFromPixels(width);
  int64_t frameHeight = movieHeight;
  FittedFrame fitted;
  if (fit) {
    InkBox ink;
    if (glyphs && !glyphs->ink.empty) {
      ink = glyphs->ink;
      ink.yMin += MatrixField(baseline);
      ink.yMax += MatrixField(baseline);
    }
    fitted = FitFrame(frameWidth, frameHeight, ink, height);
    frameWidth = fitted.width;
    frameHeight = fitted.height;
  }
  if (glyphs)
    PlaceTextRun(movie, std::move(*glyphs), color, 1, fitted.shiftX,
                 baseline + static_cast<double>(fitted.shiftY));
  movie.Add<SWFShowFrame>();
  if (!FrameFits(frameWidth, frameHeight)) return ValueRefused(Argument::Text);
  return SaveMovie(movie, target, frameWidth, frameHeight,
                   {static_cast<int32_t>(PixelsFromTwips(frameWidth)),
                    static_cast<int32_t>(PixelsFromTwips(frameHeight))});
}

}  // namespace swfgen
