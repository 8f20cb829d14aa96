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
                           uint32_t color, uint32_t bgcolor,
                           TextCodePage page) {
  // The movie would be empty or inverted, and TextHeight is 16 bits of twips.
  if (!TextHeightFits(height)) return ValueRefused(Argument::Height);
  if (!TextFits(text, page)) return ValueRefused(Argument::Text);

  CodeList codes(page);
  codes.AddText(text);
  SWFMovie movie(target.IdsBefore());
  // The font and the line's DefineText2: always within a movie's ids.
  movie.ReserveIds(kFontIds + 1);
  movie.Add<SWFSetBackgroundColor>(RGBFromValue(bgcolor));

  const SelectedFont font(faceName, codes.codes(), page);
  const std::optional<FontSet> fonts = EmbedFonts(movie, font, codes);
  if (!fonts) return ValueRefused(Argument::Text);

  // An empty line is one height wide and has no text character: its style
  // record would name a font the movie does not embed.
  const std::optional<int32_t> width =
      codes.size() == 0
          ? height
          : AddTextLabel(movie, font, text, height, color, 0, 0, 1, *fonts);
  if (!width) return ValueRefused(Argument::Text);

  const int64_t movieHeight =
      LineHeightTwips(font.OutlineTextMetrics(), height);
  movie.Add<SWFShowFrame>();
  const int64_t frameWidth = TwipsFromPixels(*width);
  if (!FrameFits(frameWidth, movieHeight)) return ValueRefused(Argument::Text);
  return SaveMovie(
      movie, target, frameWidth, movieHeight,
      {*width, static_cast<int32_t>(PixelsFromTwips(movieHeight))});
}

}  // namespace swfgen
