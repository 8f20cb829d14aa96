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
#include "swf/shift_jis.h"
#include "swf/stream.h"

namespace swfgen {
namespace {

constexpr int32_t kEmHeight = 1024;
constexpr uint8_t kStrokePrecision = 3;   // OUT_STROKE_PRECIS
constexpr uint8_t kClipStroke = 2;        // CLIP_STROKE_PRECIS
constexpr uint8_t kDraftQuality = 1;      // DRAFT_QUALITY
constexpr uint8_t kVariableSwiss = 0x22;  // VARIABLE_PITCH | FF_SWISS

// Double-byte characters need the Shift-JIS character set, and so do the
// half-width katakana: under ANSI_CHARSET the rasteriser reads 0xA1..0xDF
// through the Western code page and draws Latin symbols.
uint8_t CharSetFor(std::span<const uint16_t> codes) {
  const bool japanese =
      std::any_of(codes.begin(), codes.end(), [](uint16_t code) {
        return IsLeadByte(static_cast<uint8_t>(code >> 8)) ||
               IsHalfWidthKatakana(code);
      });
  return japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
}

LOGFONTA FontDescription(std::string_view faceName,
                         std::span<const uint16_t> codes) {
  LOGFONTA logFont{};
  logFont.lfPitchAndFamily = kVariableSwiss;
  logFont.lfCharSet = CharSetFor(codes);
  logFont.lfOutPrecision = kStrokePrecision;
  logFont.lfQuality = kDraftQuality;
  logFont.lfWeight = FW_NORMAL;
  logFont.lfClipPrecision = kClipStroke;
  CopyFaceName(faceName, logFont.lfFaceName);
  logFont.lfHeight = -kEmHeight;  // the em square is 1024 pixels
  return logFont;
}

// A new display DC with the face selected at the 1024 em, for codes.
void SelectFont(std::string_view faceName, std::span<const uint16_t> codes) {
  // A state still live from an earlier setup would otherwise leak its DC.
  ReleaseFont();
  FontRasteriser& rasteriser = Rasteriser();
  GdiFontState& state = FontState();
  state.dc = rasteriser.CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  state.logFont = FontDescription(faceName, codes);
  state.font = rasteriser.CreateFontIndirectA(&state.logFont);
  state.previousObject = rasteriser.SelectObject(state.dc, state.font);
}

struct FontTags {
  std::unique_ptr<SWFDefineFont> font;
  std::unique_ptr<SWFDefineFontInfo> info;
};

// The glyphs of codes from the selected font; draws the font's id and the
// font info's.
FontTags MakeFontTags(std::string_view faceName,
                      std::span<const uint16_t> codes) {
  FontTags tags;
  tags.font = std::make_unique<SWFDefineFont>();
  // Constructed right after the font: it draws the next id, never written.
  // The info cuts the name to its length field.
  tags.info = std::make_unique<SWFDefineFontInfo>(faceName, tags.font->GetId(),
                                                  ShiftJIS, 0, 0);
  tags.font->ReserveGlyphs(codes.size());
  tags.info->ReserveCodes(codes.size());
  for (const uint16_t code : codes) {
    tags.font->AddGlyph(GlyphOutlineToShape(FontState().dc, code));
    tags.info->AddCode(code);
  }
  return tags;
}

// DefineFont directly before its DefineFontInfo.
uint16_t AddFontTags(SWFMovie& movie, FontTags tags) {
  const uint16_t id = tags.font->GetId();
  movie.AddTag(std::move(tags.font));
  movie.AddTag(std::move(tags.info));
  return id;
}

// Where each font of a split list starts. Glyph k of a font sits at offset
// 2N + the bytes of glyphs 0 to k - 1 from the font's N-entry offset table,
// and an offset is 16 bits: a font ends before the glyph whose offset would
// reach 65536.
std::vector<size_t> FontStarts(const SWFDefineFont& whole) {
  constexpr uint64_t kOffsetLimit = 65536;
  std::vector<size_t> starts = {0};
  uint64_t glyphBytes = 0;  // of the current font's glyphs so far
  uint64_t count = 0;
  const std::vector<uint32_t>& sizes = whole.GlyphSizes();
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (count > 0 && 2 * (count + 1) + glyphBytes >= kOffsetLimit) {
      starts.push_back(i);
      glyphBytes = 0;
      count = 0;
    }
    glyphBytes += sizes[i];
    ++count;
  }
  return starts;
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

FontSet::FontSet(const CodeList& codes, uint16_t fontId)
    : codes_(&codes), fonts_{{fontId, 0}} {}

FontSet::FontSet(const CodeList& codes, std::vector<Font> fonts)
    : codes_(&codes), fonts_(std::move(fonts)) {}

std::optional<FontSet::Glyph> FontSet::Find(uint16_t code) const {
  const int index = codes_->IndexOf(code);
  if (index < 0 || fonts_.empty()) return std::nullopt;
  const auto position = static_cast<size_t>(index);
  // The last font that starts at or before the code.
  auto font =
      std::upper_bound(fonts_.begin(), fonts_.end(), position,
                       [](size_t p, const Font& f) { return p < f.firstCode; });
  --font;
  return Glyph{font->id, static_cast<uint16_t>(position - font->firstCode)};
}

uint16_t FontSet::FirstFontId() const {
  return fonts_.empty() ? 0 : fonts_.front().id;
}

uint16_t SetupFont(SWFMovie& movie, std::string_view faceName,
                   std::span<const uint16_t> codes) {
  SelectFont(faceName, codes);
  return AddFontTags(movie, MakeFontTags(faceName, codes));
}

std::optional<FontSet> SetupFonts(SWFMovie& movie, std::string_view faceName,
                                  const CodeList& codes, int64_t movieIds) {
  const std::span<const uint16_t> all(codes.codes());
  const uint16_t before = CurrentCharacterId();
  SelectFont(faceName, all);
  FontTags whole = MakeFontTags(faceName, all);
  if (whole.font->OffsetsFit())
    return FontSet(codes, AddFontTags(movie, std::move(whole)));

  // Too many glyph bytes for one font: the list is split where the offsets
  // run out and each part drawn again into a font of its own.
  const std::vector<size_t> starts = FontStarts(*whole.font);
  whole = FontTags{};
  const int64_t needed = 2 * static_cast<int64_t>(starts.size()) + movieIds;
  if (needed > 0xFFFF) return std::nullopt;
  const uint16_t first = before + needed <= 0xFFFF ? before : 0;
  std::vector<FontSet::Font> fonts;
  for (size_t j = 0; j < starts.size(); ++j) {
    const size_t end = j + 1 < starts.size() ? starts[j + 1] : all.size();
    // Font j > 0 after the first font and the movie's other characters.
    SetCurrentCharacterId(static_cast<uint16_t>(
        j == 0 ? first
               : first + 2 + movieIds + 2 * static_cast<int64_t>(j - 1)));
    FontTags part =
        MakeFontTags(faceName, all.subspan(starts[j], end - starts[j]));
    // A font that still overflowed would be left out of the file.
    if (!part.font->OffsetsFit()) return std::nullopt;
    fonts.push_back({AddFontTags(movie, std::move(part)), starts[j]});
  }
  SetCurrentCharacterId(static_cast<uint16_t>(first + 2));
  return FontSet(codes, std::move(fonts));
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
  if (Rasteriser().GetCharABCWidthsA(FontState().dc, code, code, &widths) == 0)
    return ABC{};
  return widths;
}

int32_t CharAdvance(uint16_t code) {
  const ABC widths = CharABCWidths(code);
  return widths.abcA + static_cast<int32_t>(widths.abcB) + widths.abcC;
}

OUTLINETEXTMETRICA OutlineTextMetrics() {
  OUTLINETEXTMETRICA metrics{};
  if (Rasteriser().GetOutlineTextMetricsA(FontState().dc, sizeof metrics,
                                          &metrics) == 0) {
    return OUTLINETEXTMETRICA{};
  }
  return metrics;
}

}  // namespace swfgen
