// Font setup: selects the requested face through the rasteriser, turns each
// code's outline into a glyph and adds DefineFont + DefineFontInfo.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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
// font's character id. When fontOut is given it receives the font tag (owned
// by the movie), so that callers can check OffsetsFit().
uint16_t SetupFont(SWFMovie& movie, std::string_view faceName,
                   std::span<const uint16_t> codes,
                   const SWFDefineFont** fontOut = nullptr);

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
