// Font setup: one display DC with a 1024-pixel font of the requested face,
// whose outlines become the movie's embedded DefineFont, described by a
// DefineFontInfo that maps each glyph to its Shift-JIS code.
#include "font/setup_font.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "font/char_codes.h"
#include "font/glyph_outline.h"
#include "font/rasteriser.h"

namespace swfgen {
namespace {

constexpr int32_t kEmHeight = 1024;
constexpr int32_t kNormalWeight = 400;     // FW_NORMAL
constexpr uint8_t kStrokePrecision = 3;    // OUT_STROKE_PRECIS
constexpr uint8_t kClipStroke = 2;         // CLIP_STROKE_PRECIS
constexpr uint8_t kDraftQuality = 1;       // DRAFT_QUALITY
constexpr uint8_t kVariableSwiss = 0x22;   // VARIABLE_PITCH | FF_SWISS
constexpr size_t kFontInfoNameLimit = 255;  // DefineFontInfo's one-byte length

// Double-byte characters need the Shift-JIS character set, and so do the
// half-width katakana: under ANSI_CHARSET the rasteriser reads 0xA1..0xDF
// through the Western code page and draws Latin symbols.
uint8_t CharSetFor(std::span<const uint16_t> codes) {
  const bool japanese = std::any_of(codes.begin(), codes.end(), [](uint16_t code) {
    return IsLeadByte(static_cast<uint8_t>(code >> 8)) || IsHalfWidthKatakana(code);
  });
  return japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
}

LOGFONTA FontDescription(std::string_view faceName, std::span<const uint16_t> codes) {
  LOGFONTA logFont{};
  logFont.lfPitchAndFamily = kVariableSwiss;
  logFont.lfCharSet = CharSetFor(codes);
  logFont.lfOutPrecision = kStrokePrecision;
  logFont.lfQuality = kDraftQuality;
  logFont.lfWeight = kNormalWeight;
  logFont.lfClipPrecision = kClipStroke;
  CopyFaceName(faceName, logFont.lfFaceName);
  logFont.lfHeight = -kEmHeight;  // the em square is 1024 pixels
  return logFont;
}

}  // namespace

GdiFontState& FontState() {
  static GdiFontState state;
  return state;
}

void CopyFaceName(std::string_view faceName, char (&field)[LF_FACESIZE]) {
  const std::string_view name = CutOnCharacter(faceName, LF_FACESIZE - 1);
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name.data(), name.size());
}

uint16_t SetupFont(SWFMovie& movie, std::string_view faceName, std::span<const uint16_t> codes,
                   const SWFDefineFont** fontOut) {
  // A state still live from an earlier setup would otherwise leak its DC.
  ReleaseFont();
  FontRasteriser& rasteriser = Rasteriser();
  GdiFontState& state = FontState();
  state.dc = rasteriser.CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  state.logFont = FontDescription(faceName, codes);
  state.font = rasteriser.CreateFontIndirectA(&state.logFont);
  state.previousObject = rasteriser.SelectObject(state.dc, state.font);

  auto font = std::make_unique<SWFDefineFont>();
  const uint16_t fontId = font->GetId();
  // Constructed right after the font: it draws the next id, never written.
  auto fontInfo = std::make_unique<SWFDefineFontInfo>(
      CutOnCharacter(faceName, kFontInfoNameLimit), fontId, ShiftJIS, 0, 0);
  for (const uint16_t code : codes) {
    font->AddGlyph(GlyphOutlineToShape(state.dc, code));
    fontInfo->AddCode(code);
  }
  if (fontOut != nullptr) *fontOut = font.get();
  movie.AddTag(std::move(font));
  movie.AddTag(std::move(fontInfo));
  return fontId;
}

void ReleaseFont() {
  GdiFontState& state = FontState();
  if (state.dc == nullptr && state.font == nullptr) return;
  FontRasteriser& rasteriser = Rasteriser();
  if (state.dc != nullptr && state.previousObject != nullptr) {
    rasteriser.SelectObject(state.dc, state.previousObject);
  }
  if (state.font != nullptr) rasteriser.DeleteObject(state.font);
  if (state.dc != nullptr) rasteriser.DeleteDC(state.dc);
  state.dc = nullptr;
  state.font = nullptr;
  state.previousObject = nullptr;
}

ABC CharABCWidths(uint16_t code) {
  ABC widths{};
  if (Rasteriser().GetCharABCWidthsA(FontState().dc, code, code, &widths) == 0) return ABC{};
  return widths;
}

int32_t CharAdvance(uint16_t code) {
  const ABC widths = CharABCWidths(code);
  return widths.abcA + static_cast<int32_t>(widths.abcB) + widths.abcC;
}

OUTLINETEXTMETRICA OutlineTextMetrics() {
  OUTLINETEXTMETRICA metrics{};
  if (Rasteriser().GetOutlineTextMetricsA(FontState().dc, sizeof metrics, &metrics) == 0) {
    return OUTLINETEXTMETRICA{};
  }
  return metrics;
}

}  // namespace swfgen
