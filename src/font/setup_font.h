// Font setup: selects the requested face through the rasteriser, turns each
// code's outline into a glyph and adds DefineFont + DefineFontInfo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "font/char_codes.h"
#include "font/gdi_types.h"
#include "font/glyph_ink.h"
#include "font/rasteriser.h"
#include "swf/font_tags.h"
#include "swf/movie.h"
#include "swf/shape.h"

namespace swfgen {

// The face a movie is drawn in: a display device context with the face
// selected into it at the 1024 em, under the character set that codes need.
// Everything measured or outlined for the movie goes through it. Released
// when it goes: the previous object selected back, the font deleted, then
// the device context.
//
// The code page decides the calls: Shift-JIS and CP1252 codes go to GDI's
// ANSI calls under SHIFTJIS_CHARSET or ANSI_CHARSET, UCS-2 codes to its
// wide calls under DEFAULT_CHARSET, which maps the face by its name alone.
class SelectedFont {
 public:
  SelectedFont(std::string_view faceName, std::span<const uint16_t> codes,
               TextCodePage page = TextCodePage::ShiftJis);
  // The face of request, its codes read in page.
  SelectedFont(const LOGFONTA& request, std::string_view faceName,
               TextCodePage page);
  ~SelectedFont();
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

  // The ABC widths of code at the 1024 em; zero when the rasteriser has none.
  ABC CharABCWidths(uint16_t code) const;
  // Advance at the 1024 em: abcA + abcB + abcC.
  int32_t CharAdvance(uint16_t code) const;
  // Zero when the rasteriser has none.
  OUTLINETEXTMETRICA OutlineTextMetrics() const;
  // The outline of code as a glyph shape.
  SWFShape GlyphShape(uint16_t code) const;
  // True when the face has a glyph of its own for code (GetGlyphIndices
  // with GGI_MARK_NONEXISTING_GLYPHS), not its missing glyph.
  bool HasGlyph(uint16_t code) const;

  HDC dc() const { return dc_; }
  HFONT font() const { return font_; }
  const LOGFONTA& logFont() const { return logFont_; }
  TextCodePage page() const { return page_; }
  // The name as it was asked for, which DefineFontInfo keeps (lfFaceName
  // holds only its first 31 bytes).
  const std::string& faceName() const { return faceName_; }

 private:
  FontRasteriser& rasteriser_;
  TextCodePage page_;
  std::string faceName_;
  LOGFONTA logFont_{};
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previousObject_ = nullptr;
};

// The character set a font for codes needs: SHIFTJIS_CHARSET for a
// Shift-JIS list with a double-byte character or a half-width katakana,
// DEFAULT_CHARSET for UCS-2 codes (the face mapped by its name alone),
// ANSI_CHARSET otherwise.
uint8_t CharSetFor(std::span<const uint16_t> codes, TextCodePage page);
// The request font setup makes for faceName (Shift-JIS bytes) under
// charSet: the 1024 em, normal weight, upright, VARIABLE_PITCH | FF_SWISS.
LOGFONTA FontRequest(std::string_view faceName, uint8_t charSet);

// Adds DefineFont and DefineFontInfo for codes, drawn in font, to movie and
// returns the font's character id.
uint16_t SetupFont(SWFMovie& movie, const SelectedFont& font,
                   std::span<const uint16_t> codes);

// The DefineFonts that embed a movie's characters, and where each glyph
// is. A font addresses its glyphs through 16-bit offsets, so a long code
// list fills several: each holds the next codes of the list, as many as its
// offsets reach. A movie drawn in several faces embeds a list of its own
// for each, a part of the set. The set refers to the lists and faces, which
// must outlive it.
class FontSet {
 public:
  struct Font {
    uint16_t id;
    size_t firstCode;  // position in the code list of its glyph 0
    // The tag, owned by the movie, when the set made it.
    const SWFDefineFont* tag = nullptr;
  };
  // Where a character is drawn from: a font and the glyph's index in it,
  // the face it is measured in (null: the one the builder selected) and
  // its shape (null when the set did not make the font).
  struct Glyph {
    uint16_t fontId;
    uint16_t index;
    const SelectedFont* face = nullptr;
    const SWFShape* shape = nullptr;
  };
  // The fonts of one code list, drawn in face.
  struct Part {
    const CodeList* codes;
    std::vector<Font> fonts;  // in code-list order
    const SelectedFont* face = nullptr;
  };

  // One font holding the whole list.
  FontSet(const CodeList& codes, uint16_t fontId);
  FontSet(const CodeList& codes, std::vector<Font> fonts);
  explicit FontSet(std::vector<Part> parts) : parts_(std::move(parts)) {}

  // The glyph of code; nullopt when code is in no list.
  std::optional<Glyph> Find(uint16_t code) const;
  // Where glyph puts ink, worked out once for the set; null without its
  // shape.
  const GlyphInk* InkOf(const Glyph& glyph) const;
  // The font of the first part's glyph 0 (0 without fonts): the one a text
  // without glyphs names.
  uint16_t FirstFontId() const;
  const std::vector<Font>& Fonts() const { return parts_.front().fonts; }
  const std::vector<Part>& Parts() const { return parts_; }

 private:
  std::vector<Part> parts_;
  mutable std::unordered_map<const SWFShape*, GlyphInk> inks_;
};

// Embeds codes in as many DefineFont + DefineFontInfo pairs as their glyphs
// need. The first pair takes the movie's next two ids, and a list that one
// font holds gives exactly SetupFont's tags. Further pairs come right after
// the first in the movie but take ids set aside after every id the movie
// has handed out or set aside, two per pair: a builder sets aside the ids
// of all its characters before it embeds its fonts, so that these follow
// them. Nullopt when the movie cannot hold that many ids.
std::optional<FontSet> SetupFonts(SWFMovie& movie, const SelectedFont& font,
                                  const CodeList& codes);

// The faces a font name asks for: one name, or a list as CSS writes one,
// "DejaVu Sans, NanumGothic, 'IPA Gothic'", its names trimmed and
// unquoted. A name without a comma is the one face, as given.
std::vector<std::string> FaceNames(std::string_view fontName);

// The faces a movie's characters are drawn in. Each character takes the
// first face of the list that has a glyph for it, or the first face when
// none has; a face that no character takes is left out, so that a single
// name selects exactly the one face it always did. Every face is selected
// with the character set the whole code list needs.
class FaceSet {
 public:
  FaceSet(std::string_view fontName, const CodeList& codes);
  FaceSet(const FaceSet&) = delete;
  FaceSet& operator=(const FaceSet&) = delete;

  struct Face {
    std::unique_ptr<SelectedFont> font;
    // The characters it draws, in order of first use: the whole list for
    // a single face, else those it holds.
    const CodeList* codes;
    std::unique_ptr<CodeList> own;
  };
  // At least one: the first face of the list.
  const std::vector<Face>& Faces() const { return faces_; }
  const SelectedFont& Primary() const { return *faces_.front().font; }
  // The line the faces share at the 1024 em: the highest ascent and the
  // deepest descent; the first face's metrics otherwise.
  OUTLINETEXTMETRICA LineMetrics() const;

 private:
  std::vector<Face> faces_;
};

// Embeds each face's characters (SetupFonts), the faces in list order.
// Nullopt when the movie cannot hold that many ids.
std::optional<FontSet> SetupFaceFonts(SWFMovie& movie, const FaceSet& faces);

// lfFaceName: at most 31 bytes, cut on a character boundary.
void CopyFaceName(std::string_view faceName, char (&field)[LF_FACESIZE]);

}  // namespace swfgen
