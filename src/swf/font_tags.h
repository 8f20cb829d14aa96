// DefineFont (10): one glyph shape per character; DefineFontInfo (13): the
// face name and the character code of each glyph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "swf/shape.h"
#include "swf/tag.h"

namespace swfgen {

// The glyphs' shapes are written with NumFillBits 1 and NumLineBits 0, and
// each glyph's offset in the OffsetTable follows from the sizes of the ones
// before it.
class SWFDefineFont final : public SWFCharacter {
 public:
  // Glyph i is the glyph of code i: an outline the rasteriser has not still
  // takes its index, as a shape of the end record alone.
  void AddGlyph(SWFShape shape);
  // Room for count glyphs, so that a font's lists are allocated once.
  void ReserveGlyphs(size_t count);
  void Write(SWFStream& stream) const override;
  bool CanWrite() const override { return OffsetsFit(); }
  bool CanRefuseWrite() const override { return true; }
  // False when the 16-bit offset table cannot address every glyph: such a
  // font must not be written.
  [[nodiscard]] bool OffsetsFit() const;
  size_t GlyphCount() const { return glyphs_.size(); }
  const std::vector<SWFShape>& GlyphShapeTable() const { return glyphs_; }
  // The bytes each glyph takes in the font body, in glyph order.
  const std::vector<uint32_t>& GlyphSizes() const { return glyphSizes_; }

 private:
  std::vector<SWFShape> glyphs_;
  // Every glyph serialised once, when it was added, back to back (each ends
  // byte-aligned); Write copies these bytes instead of writing the shapes
  // again.
  SWFStream glyphBytes_;
  std::vector<uint32_t> glyphSizes_;  // bytes of each glyph as written
};

enum class FontEncoding : uint8_t { ShiftJis, Unicode, Ansi };

// The info takes an id of its own, which is never written; it names its
// font with FontID. The name is written up to its NUL and cut on a
// character boundary to fit its one-byte FontNameLen; FontFlagsWideCodes
// follows from the codes.
class SWFDefineFontInfo final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;

  uint16_t FontID = 0;
  std::string FontName;
  FontEncoding Encoding = FontEncoding::ShiftJis;
  bool FontFlagsItalic = false;
  bool FontFlagsBold = false;
  std::vector<uint16_t> CodeTable;
};

}  // namespace swfgen
