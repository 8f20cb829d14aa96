// What every movie builder does around its tags: checking the frame,
// embedding its fonts, reporting the save.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "builders/build_result.h"
#include "builders/field_limits.h"
#include "font/char_codes.h"
#include "font/setup_font.h"
#include "swf/movie.h"

namespace swfgen {

// True when width and height (twips, 64-bit) can be written as the frame.
inline bool FrameFits(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= INT32_MAX &&
         height <= INT32_MAX &&
         SWFMovie::FrameSizeFits(static_cast<int32_t>(width),
                                 static_cast<int32_t>(height));
}

// SetupFonts for a movie's code list. A DefineFont without glyphs has no
// offset table, the only place a reader finds the glyph count, so players
// reject it: a movie without characters embeds no font (its face is still
// selected, for its metrics).
inline std::optional<FontSet> EmbedFonts(SWFMovie& movie,
                                         const SelectedFont& font,
                                         const CodeList& codes) {
  if (codes.size() != 0) return SetupFonts(movie, font, codes);
  return FontSet(codes, std::vector<FontSet::Font>{});
}

// Saves the movie with a frame of width x height twips and gives size, the
// movie's size as the script sees it.
inline BuildResult SaveMovie(SWFMovie& movie, const MovieTarget& target,
                             int64_t width, int64_t height, MovieSize size,
                             int frameRate = 12) {
  const SaveResult saved = movie.Save(target.path, static_cast<int32_t>(width),
                                      static_cast<int32_t>(height), frameRate);
  if (target.carriedIds) {
    *target.carriedIds =
        saved == SaveResult::OpenFailed ? movie.LastDefinedId() : 0;
  }
  if (saved != SaveResult::Ok) {
    return Refusal{RefusalKind::Write, Argument::FileUrl};
  }
  return size;
}

}  // namespace swfgen
