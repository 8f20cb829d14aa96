// What every movie builder does around its tags: drawing character ids
// within the 16-bit counter, refusing without a trace, reporting the save.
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
#include "swf/tag.h"

namespace swfgen {

// Remembers the id counter at the start of a build, so that a refused movie
// leaves it as it was found.
class CharacterIdScope {
 public:
  CharacterIdScope() : start_(CurrentCharacterId()) {}

  // Whether one movie can number needed ids.
  static constexpr bool Holds(int64_t needed) {
    return needed <= kMaxCharacterId;
  }

  // Makes room for needed ids: a movie whose ids would run past 65535 from
  // the counter's current value (left there by a movie that could not be
  // saved) numbers from 1 instead, so that its ids stay unique. False when
  // no movie can hold that many.
  bool Reserve(int64_t needed) const {
    if (!Holds(needed)) return false;
    if (needed > kMaxCharacterId - CurrentCharacterId()) ResetCharacterIds();
    return true;
  }

  BuildResult Refuse(const char* argument) const {
    ResetCharacterIds();
    while (CurrentCharacterId() != start_) NextCharacterId();
    return BuildResult::Refuse(argument);
  }

 private:
  uint16_t start_;
};

// True when width and height (twips, 64-bit) can be written as the frame.
inline bool FrameFits(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= INT32_MAX &&
         height <= INT32_MAX &&
         SWFMovie::FrameSizeFits(static_cast<int32_t>(width),
                                 static_cast<int32_t>(height));
}

// SetupFonts for a movie's code list; movieIds as there. A DefineFont
// without glyphs has no offset table, the only place a reader finds the
// glyph count, so players reject it: a movie without characters embeds no
// font (the face is still selected, for its metrics).
inline std::optional<FontSet> EmbedFonts(SWFMovie& movie,
                                         std::string_view faceName,
                                         const CodeList& codes,
                                         int64_t movieIds) {
  if (codes.size() != 0) return SetupFonts(movie, faceName, codes, movieIds);
  SWFMovie fontless;
  SetupFont(fontless, faceName, codes.codes());
  return FontSet(codes, std::vector<FontSet::Font>{});
}

inline BuildResult SaveMovie(SWFMovie& movie, const char* path, int64_t width,
                             int64_t height, int32_t resultWidth,
                             int32_t resultHeight, int frameRate = 12) {
  BuildResult result;
  result.width = resultWidth;
  result.height = resultHeight;
  if (movie.Save(path, static_cast<int32_t>(width),
                 static_cast<int32_t>(height), frameRate) != SaveResult::Ok) {
    result.status = BuildStatus::WriteFailed;
  }
  return result;
}

}  // namespace swfgen
