// Font setup: one display DC with a 1024-pixel font of the requested face,
// whose outlines become the movie's embedded DefineFont, described by a
// DefineFontInfo that maps each glyph to its code: Shift-JIS, CP1252 or
// UCS-2, as the font info's flags say.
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

// Selects faces into device contexts, turns the outlines of a movie's characters into embedded
// fonts, and finds the glyph for a code afterwards. FaceSet shares the codes out among the faces,
// SetupFaceFonts passes each face with its list to SetupFonts, and that builds the tags and adds
// them to the movie. The resulting FontSet is what text looks its characters up in. Throughout, a
// glyph's index is its code's position in the list, less the position where its font starts, so
// list order must not change once fonts are built.
constexpr int32_t kEmHeight = 1024;
constexpr uint8_t kStrokePrecision = 3;   // OUT_STROKE_PRECIS
constexpr uint8_t kClipStroke = 2;        // CLIP_STROKE_PRECIS
constexpr uint8_t kDraftQuality = 1;      // DRAFT_QUALITY
constexpr uint8_t kVariableSwiss = 0x22;  // VARIABLE_PITCH | FF_SWISS

FontEncoding EncodingOf(TextCodePage page) {
  switch (page) {
    case TextCodePage::Western:
      return FontEncoding::Ansi;
    case TextCodePage::Utf8:
      return FontEncoding::Unicode;
    case TextCodePage::ShiftJis:
      break;
  }
  return FontEncoding::ShiftJis;
}

struct FontTags {
  std::unique_ptr<SWFDefineFont> font;
  std::unique_ptr<SWFDefineFontInfo> info;
};

// The glyphs of codes drawn in font; the info cuts the face name to its
// length field. Neither has an id yet.
FontTags MakeFontTags(const SelectedFont& font,
                      std::span<const uint16_t> codes) {
  FontTags tags;
  tags.font = std::make_unique<SWFDefineFont>();
  tags.info = std::make_unique<SWFDefineFontInfo>();
  tags.info->FontName = font.faceName();
  tags.info->Encoding = EncodingOf(font.page());
  // Entry i of the code table has to name glyph i, so the table and the glyph loop below both
  // follow the order of codes.
  tags.info->CodeTable.assign(codes.begin(), codes.end());
  tags.font->ReserveGlyphs(codes.size());
  for (const uint16_t code : codes) tags.font->AddGlyph(font.GlyphShape(code));
  return tags;
}

// DefineFont directly before its DefineFontInfo, which takes an id of its
// own, never written: the next id, or the one after firstId.
uint16_t AddFontTags(SWFMovie& movie, FontTags tags,
                     std::optional<uint16_t> firstId = std::nullopt) {
  uint16_t id = 0;
  if (firstId) {
    id = *firstId;
    // The id goes into the info before the move, since tags.info is empty afterwards.
    tags.info->FontID = id;
    movie.DefineAs(std::move(tags.font), id);
    movie.DefineAs(std::move(tags.info), static_cast<uint16_t>(id + 1));
  } else {
    // Here the movie picks the id, so the font has to be defined before the info can refer to it.
    id = movie.Define(std::move(tags.font));
    tags.info->FontID = id;
    movie.Define(std::move(tags.info));
  }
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
    // Taking glyph i would grow the table to count + 1 entries, and the glyph would start right
    // behind the bytes so far. With glyphs of 64 bytes, glyph 992 starts at 2 * 993 + 63488 =
    // 65474 and fits, while glyph 993 would start at 65540 and opens a new font. Only starts
    // matter, so the last glyph may run past the limit. The count test gives each font at least
    // one glyph, however large.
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

// Double-byte characters need the Shift-JIS character set, and so do the
// half-width katakana: under ANSI_CHARSET the rasteriser reads 0xA1..0xDF
// through the Western code page and draws Latin symbols.
uint8_t CharSetFor(std::span<const uint16_t> codes, TextCodePage page) {
  if (page == TextCodePage::Western) return ANSI_CHARSET;
  if (page == TextCodePage::Utf8) return DEFAULT_CHARSET;
  const bool japanese =
      std::any_of(codes.begin(), codes.end(), [](uint16_t code) {
        // A double-byte code carries its lead byte on top: 0x82A0 gives 0x82, while 0x0041 gives
        // 0, which is no lead byte. One match decides for the whole list, and an empty list gets
        // ANSI_CHARSET.
        return IsLeadByte(static_cast<uint8_t>(code >> 8)) ||
               IsHalfWidthKatakana(code);
      });
  return japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
}

LOGFONTA FontRequest(std::string_view faceName, uint8_t charSet) {
  // The fields left at zero are part of the request: no slant, underline or rotation, and a width
  // that follows the face's own proportions.
  LOGFONTA logFont{};
  logFont.lfPitchAndFamily = kVariableSwiss;
  logFont.lfCharSet = charSet;
  logFont.lfOutPrecision = kStrokePrecision;
  logFont.lfQuality = kDraftQuality;
  logFont.lfWeight = FW_NORMAL;
  logFont.lfClipPrecision = kClipStroke;
  CopyFaceName(faceName, logFont.lfFaceName);
  // The minus sign makes GDI match the em height; a positive value would match the cell height,
  // internal leading included, and give smaller glyphs.
  logFont.lfHeight = -kEmHeight;  // the em square is 1024 pixels
  return logFont;
}

// The codes only serve to choose the character set and are not kept.
SelectedFont::SelectedFont(std::string_view faceName,
                           std::span<const uint16_t> codes, TextCodePage page)
    : SelectedFont(FontRequest(faceName, CharSetFor(codes, page)), faceName,
                   page) {}

SelectedFont::SelectedFont(const LOGFONTA& request, std::string_view faceName,
                           TextCodePage page)
    : rasteriser_(Rasteriser()),
      page_(page),
      faceName_(faceName),
      logFont_(request) {
  dc_ = rasteriser_.CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  font_ = rasteriser_.CreateFontIndirectA(&logFont_);
  previousObject_ = rasteriser_.SelectObject(dc_, font_);
}

// GDI does not delete a font properly while it is selected, so the old object goes back first.
// Each handle is tested by itself, so a setup that failed halfway still releases what it got.
SelectedFont::~SelectedFont() {
  if (dc_ != nullptr && previousObject_ != nullptr)
    rasteriser_.SelectObject(dc_, previousObject_);
  if (font_ != nullptr) rasteriser_.DeleteObject(font_);
  if (dc_ != nullptr) rasteriser_.DeleteDC(dc_);
}

ABC SelectedFont::CharABCWidths(uint16_t code) const {
  ABC widths{};
  const int done =
      page_ == TextCodePage::Utf8
          ? rasteriser_.GetCharABCWidthsW(dc_, code, code, &widths)
          : rasteriser_.GetCharABCWidthsA(dc_, code, code, &widths);
  // A failed call may have written part of the record, so a fresh zero record is returned instead.
  if (done == 0) return ABC{};
  return widths;
}

int32_t SelectedFont::CharAdvance(uint16_t code) const {
  const ABC widths = CharABCWidths(code);
  // abcB is unsigned while the side bearings may be negative; the cast keeps the sum signed, as in
  // -20 + 600 - 10 = 570.
  return widths.abcA + static_cast<int32_t>(widths.abcB) + widths.abcC;
}

OUTLINETEXTMETRICA SelectedFont::OutlineTextMetrics() const {
  OUTLINETEXTMETRICA metrics{};
  // The size covers the fixed record alone, with no room for the name strings that can follow it.
  if (rasteriser_.GetOutlineTextMetricsA(dc_, sizeof metrics, &metrics) == 0)
    return OUTLINETEXTMETRICA{};
  return metrics;
}

bool SelectedFont::HasGlyph(uint16_t code) const {
  // One entry for each byte the ANSI call may be given; only the first is read.
  uint16_t indices[2] = {kNoGlyphIndex, kNoGlyphIndex};
  uint32_t done = GDI_ERROR;
  if (page_ == TextCodePage::Utf8) {
    done = rasteriser_.GetGlyphIndicesW(dc_, &code, 1, indices,
                                        GGI_MARK_NONEXISTING_GLYPHS);
  } else {
    // The ANSI call counts bytes, lead byte first: 0x82A0 is passed as 82 A0, but 0x0041 as 41
    // alone, because a leading zero byte would count as a character.
    const char bytes[2] = {static_cast<char>(code >> 8),
                           static_cast<char>(code & 0xFF)};
    const bool wide = code > 0xFF;
    done = rasteriser_.GetGlyphIndicesA(dc_, wide ? bytes : bytes + 1,
                                        wide ? 2 : 1, indices,
                                        GGI_MARK_NONEXISTING_GLYPHS);
  }
  // GDI_ERROR is the largest 32-bit value and would pass the count test, so it is excluded
  // separately.
  return done != GDI_ERROR && done >= 1 && indices[0] != kNoGlyphIndex;
}

SWFShape SelectedFont::GlyphShape(uint16_t code) const {
  return GlyphOutlineToShape(
      dc_, code,
      page_ == TextCodePage::Utf8 ? GlyphCall::Wide : GlyphCall::Ansi);
}

void CopyFaceName(std::string_view faceName, char (&field)[LF_FACESIZE]) {
  const std::string_view name = CutOnCharacter(faceName, LF_FACESIZE - 1);
  // Clearing the whole field supplies the terminator, for which the cut at LF_FACESIZE - 1 leaves
  // room.
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name.data(), name.size());
}

// Without a tag, Find returns glyphs with a null shape, and InkOf returns null for them.
FontSet::FontSet(const CodeList& codes, uint16_t fontId)
    : parts_{{&codes, {{fontId, 0}}}} {}

FontSet::FontSet(const CodeList& codes, std::vector<Font> fonts)
    : parts_{{&codes, std::move(fonts)}} {}

std::optional<FontSet::Glyph> FontSet::Find(uint16_t code) const {
  for (const Part& part : parts_) {
    const std::optional<size_t> index = part.codes->IndexOf(code);
    if (!index) continue;
    // The first list holding the code decides; later parts are not tried even when this one has no
    // fonts.
    if (part.fonts.empty()) return std::nullopt;
    const size_t position = *index;
    // The last font that starts at or before the code.
    auto font = std::upper_bound(
        part.fonts.begin(), part.fonts.end(), position,
        [](size_t p, const Font& f) { return p < f.firstCode; });
    // The search gives the first font starting after the position, so the step back relies on the
    // first font starting at 0. With starts 0 and 993, position 1000 lands in the second font as
    // glyph 7.
    --font;
    const auto glyph = static_cast<uint16_t>(position - font->firstCode);
    const SWFShape* shape = nullptr;
    if (font->tag != nullptr && glyph < font->tag->GlyphCount())
      shape = &font->tag->GlyphShapeTable()[glyph];
    return Glyph{font->id, glyph, part.face, shape};
  }
  return std::nullopt;
}

const GlyphInk* FontSet::InkOf(const Glyph& glyph) const {
  if (glyph.shape == nullptr) return nullptr;
  // The cache is keyed by the shape's address, so shapes must stay in place as long as the set is
  // used. This const method writes to it, so concurrent callers need a lock.
  auto [ink, added] = inks_.try_emplace(glyph.shape);
  if (added) ink->second = swfgen::InkOf(*glyph.shape);
  // Later insertions do not move the map's elements, so pointers returned earlier stay valid.
  return &ink->second;
}

uint16_t FontSet::FirstFontId() const {
  return parts_.empty() || parts_.front().fonts.empty()
             ? 0
             : parts_.front().fonts.front().id;
}

uint16_t SetupFont(SWFMovie& movie, const SelectedFont& font,
                   std::span<const uint16_t> codes) {
  return AddFontTags(movie, MakeFontTags(font, codes));
}

std::optional<FontSet> SetupFonts(SWFMovie& movie, const SelectedFont& font,
                                  const CodeList& codes) {
  const std::span<const uint16_t> all(codes.codes());
  FontTags whole = MakeFontTags(font, all);
  const auto set = [&](std::vector<FontSet::Font> fonts) {
    return FontSet({FontSet::Part{&codes, std::move(fonts)}});
  };
  if (whole.font->OffsetsFit()) {
    // Read before the move hands the tag to the movie; moving the unique_ptr does not change the
    // tag's address.
    const SWFDefineFont* tag = whole.font.get();
    return set({{AddFontTags(movie, std::move(whole)), 0, tag}});
  }

  // Too many glyph bytes for one font: the list is split where the offsets
  // run out and each part drawn again into a font of its own.
  const std::vector<size_t> starts = FontStarts(*whole.font);
  whole = FontTags{};
  // The first font takes its ids from the movie as usual, so only the later ones need pairs here.
  // Three fonts set aside 4 ids: if they begin at 50, the second font gets 50 and its info 51, the
  // third 52 and 53. Doing this before adding a tag means a refusal leaves no fonts behind.
  const std::optional<uint16_t> later =
      movie.ReserveIds(2 * static_cast<int64_t>(starts.size() - 1));
  if (!later) return std::nullopt;
  std::vector<FontSet::Font> fonts;
  for (size_t j = 0; j < starts.size(); ++j) {
    const size_t end = j + 1 < starts.size() ? starts[j + 1] : all.size();
    FontTags part = MakeFontTags(font, all.subspan(starts[j], end - starts[j]));
    // A font that still overflowed would be left out of the file.
    if (!part.font->OffsetsFit()) return std::nullopt;
    std::optional<uint16_t> id;
    if (j > 0) id = static_cast<uint16_t>(*later + 2 * (j - 1));
    const SWFDefineFont* tag = part.font.get();
    fonts.push_back({AddFontTags(movie, std::move(part), id), starts[j], tag});
  }
  return set(std::move(fonts));
}

std::vector<std::string> FaceNames(std::string_view fontName) {
  if (fontName.find(',') == std::string_view::npos)
    return {std::string(fontName)};
  std::vector<std::string> names;
  std::string name;
  char quote = 0;
  const auto finish = [&] {
    const size_t first = name.find_first_not_of(" \t");
    const size_t last = name.find_last_not_of(" \t");
    if (first != std::string::npos) {
      std::string trimmed = name.substr(first, last - first + 1);
      if (trimmed.size() >= 2 &&
          (trimmed.front() == '"' || trimmed.front() == '\'') &&
          trimmed.back() == trimmed.front())
        trimmed = trimmed.substr(1, trimmed.size() - 2);
      if (!trimmed.empty()) names.push_back(std::move(trimmed));
    }
    name.clear();
  };
  // Bytes can be scanned singly even in Shift-JIS, whose trail bytes start at 0x40, above the
  // comma and both quotes.
  for (const char c : fontName) {
    if (quote == 0 && c == ',') {
      finish();
      continue;
    }
    // A quote opens, only the same mark closes it, and the other mark in between is plain text.
    // The marks stay in the name until finish strips a matching outer pair, so 'A, B', C gives A,
    // B and C.
    if (c == '"' || c == '\'') quote = quote == 0 ? c : quote == c ? 0 : quote;
    name += c;
  }
  finish();
  // A string of commas and blanks falls back to itself, so callers can count on at least one name.
  if (names.empty()) return {std::string(fontName)};
  return names;
}

FaceSet::FaceSet(std::string_view fontName, const CodeList& codes) {
  const std::vector<std::string> names = FaceNames(fontName);
  const std::span<const uint16_t> all(codes.codes());
  if (names.size() == 1) {
    faces_.push_back(
        {std::make_unique<SelectedFont>(names.front(), all, codes.page()),
         &codes, nullptr});
    return;
  }
  std::vector<Face> listed;
  for (const std::string& name : names) {
    auto own = std::make_unique<CodeList>(codes.page());
    // Taken before own is moved; the list stays at its heap address while the Face moves between
    // vectors.
    const CodeList* list = own.get();
    listed.push_back({std::make_unique<SelectedFont>(name, all, codes.page()),
                      list, std::move(own)});
  }
  for (const uint16_t code : all) {
    size_t face = 0;
    while (face < listed.size() && !listed[face].font->HasGlyph(code)) ++face;
    // When no face has the code, the search runs off the end and the first face takes it.
    listed[face < listed.size() ? face : 0].own->Add(code);
  }
  // The first face stays even without characters, because Primary needs it.
  for (size_t i = 0; i < listed.size(); ++i)
    if (i == 0 || listed[i].codes->size() != 0)
      faces_.push_back(std::move(listed[i]));
}

OUTLINETEXTMETRICA FaceSet::LineMetrics() const {
  OUTLINETEXTMETRICA line = Primary().OutlineTextMetrics();
  for (size_t i = 1; i < faces_.size(); ++i) {
    const OUTLINETEXTMETRICA face = faces_[i].font->OutlineTextMetrics();
    line.otmAscent = std::max(line.otmAscent, face.otmAscent);
    // Descents are negative below the baseline, so the smaller is the deeper: of -200 and -300,
    // -300 is kept.
    line.otmDescent = std::min(line.otmDescent, face.otmDescent);
  }
  return line;
}

std::optional<FontSet> SetupFaceFonts(SWFMovie& movie, const FaceSet& faces) {
  std::vector<FontSet::Part> parts;
  for (const FaceSet::Face& face : faces.Faces()) {
    if (face.codes->size() == 0) continue;
    std::optional<FontSet> fonts = SetupFonts(movie, *face.font, *face.codes);
    if (!fonts) return std::nullopt;
    // SetupFonts returns a single part and leaves its face null, so the face is filled in here.
    FontSet::Part part = fonts->Parts().front();
    part.face = face.font.get();
    parts.push_back(std::move(part));
  }
  // With no characters at all, the set still gets one part without fonts, so Fonts has a front to
  // read and FirstFontId gives 0.
  if (parts.empty())
    return FontSet(*faces.Faces().front().codes, std::vector<FontSet::Font>{});
  return FontSet(std::move(parts));
}

}  // namespace swfgen
