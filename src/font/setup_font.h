// Font setup: selects the requested face through the rasteriser, turns each
// code's outline into a glyph and adds DefineFont + DefineFontInfo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "font/char_codes.h"
#include "font/gdi_types.h"
#include "swf/font_tags.h"
#include "swf/movie.h"

namespace swfgen {

// The module-wide device context with the font selected into it; lives from
// SetupFont until the builder that called it releases it.
struct GdiFontState {
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ previousObject = nullptr;
  LOGFONTA logFont{};
};

GdiFontState& FontState();

// Adds DefineFont and DefineFontInfo for codes to movie and returns the
// font's character id.
uint16_t SetupFont(SWFMovie& movie, std::string_view faceName,
                   std::span<const uint16_t> codes);

// The DefineFonts that embed one code list. A font addresses its glyphs
// through 16-bit offsets, so a long list fills several: each holds the next
// codes of the list, as many as its offsets reach. The set refers to the
// list, which must outlive it.
class FontSet {
 public:
  struct Font {
    uint16_t id;
    size_t firstCode;  // position in the code list of its glyph 0
  };
  // Where a character is drawn from: a font and the glyph's index in it.
  struct Glyph {
    uint16_t fontId;
    uint16_t index;
  };

  // One font holding the whole list.
  FontSet(const CodeList& codes, uint16_t fontId);
  FontSet(const CodeList& codes, std::vector<Font> fonts);

  // The glyph of code; nullopt when code is not in the list.
  std::optional<Glyph> Find(uint16_t code) const;
  // The font of glyph 0 (0 without fonts): the one a text without glyphs
  // names.
  uint16_t FirstFontId() const;
  const std::vector<Font>& Fonts() const { return fonts_; }

 private:
  const CodeList* codes_;
  std::vector<Font> fonts_;  // in code-list order
};

// Embeds codes in as many DefineFont + DefineFontInfo pairs as their glyphs
// need, and leaves the face selected as SetupFont does. The first pair takes
// the next two ids, as SetupFont's do, and a list that one font holds gives
// exactly SetupFont's tags. Further pairs come right after the first in the
// movie but take the ids after the movieIds ids that the builder draws for
// its other characters (it must draw exactly that many), two per pair. When
// the ids would run past 65535 from the counter, the movie numbers from 1;
// nullopt when no movie holds that many ids.
std::optional<FontSet> SetupFonts(SWFMovie& movie, std::string_view faceName,
                                  const CodeList& codes, int64_t movieIds);

// Selects the previous object back, deletes the font, deletes the DC.
void ReleaseFont();

// Scoped release for builders: releases on every path out.
class FontStateRelease {
 public:
  FontStateRelease() = default;
  FontStateRelease(const FontStateRelease&) = delete;
  FontStateRelease& operator=(const FontStateRelease&) = delete;
  ~FontStateRelease() { ReleaseFont(); }
};

// lfFaceName: at most 31 bytes, cut on a character boundary.
void CopyFaceName(std::string_view faceName, char (&field)[LF_FACESIZE]);

// The metrics the builders measure with on the current font state.
ABC CharABCWidths(uint16_t code);
// Advance at the 1024 em: abcA + abcB + abcC.
int32_t CharAdvance(uint16_t code);
OUTLINETEXTMETRICA OutlineTextMetrics();

}  // namespace swfgen
