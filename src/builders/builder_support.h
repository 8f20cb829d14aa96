// What every movie builder does around its tags: checking the frame,
// embedding its fonts, reporting the save.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "builders/build_result.h"
#include "builders/field_limits.h"
#include "font/char_codes.h"
#include "font/glyph_ink.h"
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
// The same for the faces of a font list, one font (or more) per face.
inline std::optional<FontSet> EmbedFonts(SWFMovie& movie, const FaceSet& faces,
                                         const CodeList& codes) {
  if (faces.Faces().size() == 1)
    return EmbedFonts(movie, faces.Primary(), codes);
  return SetupFaceFonts(movie, faces);
}

// Sets aside the ids the font tags of faces take beyond one face's two;
// false when the movie has no more.
inline bool ReserveFaceIds(SWFMovie& movie, const FaceSet& faces) {
  const int64_t extra =
      kFontIds * static_cast<int64_t>(faces.Faces().size() - 1);
  return extra == 0 || movie.ReserveIds(extra).has_value();
}

// Where a movie sized to fit its ink puts it: the frame grown from
// frameWidth x frameHeight (twips) until ink, with a margin of a sixteenth
// of the text height and at least a pixel, lies inside, in whole pixels;
// the text moved by shiftX, shiftY (twips, whole pixels) so that nothing
// is cut.
struct FittedFrame {
  int64_t width = 0, height = 0;   // twips, whole pixels
  int64_t shiftX = 0, shiftY = 0;  // twips
};

inline int64_t FitMargin(int32_t height) {
  return std::max<int64_t>(kTwipsPerPixel,
                           (int64_t{height} * kTwipsPerPixel + 15) / 16);
}

inline FittedFrame FitFrame(int64_t frameWidth, int64_t frameHeight,
                            const InkBox& ink, int32_t height) {
  const int64_t m = FitMargin(height);
  const auto pixelsUp = [](double twips) {
    return TwipsFromPixels(
        static_cast<int64_t>(std::ceil(twips / kTwipsPerPixel - 1e-9)));
  };
  FittedFrame fitted;
  double left = 0, top = 0, right = static_cast<double>(frameWidth),
         bottom = static_cast<double>(frameHeight);
  if (!ink.empty) {
    left = std::min(left, ink.xMin - static_cast<double>(m));
    top = std::min(top, ink.yMin - static_cast<double>(m));
    right = std::max(right, ink.xMax + static_cast<double>(m));
    bottom = std::max(bottom, ink.yMax + static_cast<double>(m));
  }
  fitted.shiftX = pixelsUp(-left);
  fitted.shiftY = pixelsUp(-top);
  fitted.width = fitted.shiftX + pixelsUp(right);
  fitted.height = fitted.shiftY + pixelsUp(bottom);
  return fitted;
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
