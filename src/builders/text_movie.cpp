#include "builders/text_movie.h"

#include <memory>

#include "builders/builder_support.h"
#include "builders/text_label.h"
#include "font/char_codes.h"
#include "font/setup_font.h"
#include "swf/display_list.h"
#include "swf/movie.h"
#include "swf/records.h"

namespace swfgen {

BuildResult BuildTextMovie(const char* path, std::string_view text,
                           std::string_view faceName, int32_t height,
                           uint32_t color, uint32_t bgcolor) {
  // The movie would be empty or inverted, and TextHeight is 16 bits of twips.
  if (!TextHeightFits(height))
    return BuildResult::Refuse("szHeight");

  CodeList codes;
  codes.AddText(text);

  const CharacterIdScope ids;
  ids.Reserve(3);  // DefineFont, DefineFontInfo, DefineText2
  SWFMovie movie;
  movie.Add<SWFSetBackgroundColor>(
      std::make_unique<SWFColor>(SWFColor::FromRGB(bgcolor)));

  const FontStateRelease release;
  const std::optional<FontSet> fonts =
      EmbedFonts(movie, faceName, codes, 1);  // the line's DefineText2
  if (!fonts) return ids.Refuse("text");

  // An empty line is one height wide and has no text character: its style
  // record would name a font the movie does not embed.
  bool fits = true;
  const int32_t width =
      codes.size() == 0 ? height
                        : AddTextLabel(movie, text, height, color, 0, 0, 1,
                                       *fonts, &fits);
  if (!fits) return ids.Refuse("text");

  // The frame is one line high: ascent to descent (negative) at the 1024 em.
  const OUTLINETEXTMETRICA metrics = OutlineTextMetrics();
  const int64_t lineHeight =
      int64_t{metrics.otmAscent} - int64_t{metrics.otmDescent};
  const int64_t movieHeight = TruncToInt64(
      static_cast<double>(int64_t{height} * lineHeight) * kEmUnitsToTwips);
  movie.Add<SWFShowFrame>();

  const int64_t frameWidth = int64_t{width} * 20;
  if (!FrameFits(frameWidth, movieHeight)) return ids.Refuse("text");
  return SaveMovie(movie, path, frameWidth, movieHeight, width,
                   static_cast<int32_t>(movieHeight / 20));
}

}  // namespace swfgen
