// DefineFont (10): one glyph shape per character; DefineFontInfo (13) and
// DefineFontInfo2 (62): the face name and the character code of each
// glyph; DefineFont2 (48) and DefineFont3 (75): glyphs, codes and layout in
// one tag, the latter on an em square of 20480 units.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "swf/records.h"
#include "swf/shape.h"
#include "swf/tag.h"

namespace swfgen {

// The glyphs' shapes are written with NumFillBits 1 and NumLineBits 0 (or
// what their style indices need), and each glyph's offset in the
// OffsetTable follows from the sizes of the ones before it.
class SWFDefineFont final : public SWFCharacter {
 public:
  // Glyph i is the glyph of code i: an outline the rasteriser has not still
  // takes its index, as a shape of the end record alone.
  void AddGlyph(SWFShape shape);
  // Room for count glyphs, so that a font's lists are allocated once.
  void ReserveGlyphs(size_t count);
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::DefineFont; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool CanWrite() const override { return OffsetsFit(); }
  bool CanRefuseWrite() const override { return true; }
  // False when the 16-bit offset table cannot address every glyph: such a
  // font must not be written.
  [[nodiscard]] bool OffsetsFit() const;
  size_t GlyphCount() const { return glyphs_.size(); }
  const std::vector<SWFShape>& GlyphShapeTable() const { return glyphs_; }
  // The bytes each glyph takes in the font body, in glyph order.
  const std::vector<uint32_t>& GlyphSizes() const { return glyphSizes_; }
  bool operator==(const SWFDefineFont& other) const {
    return id_ == other.id_ && glyphs_ == other.glyphs_;
  }

 private:
  std::vector<SWFShape> glyphs_;
  // Every glyph serialised once, when it was added, back to back (each ends
  // byte-aligned); Write copies these bytes instead of writing the shapes
  // again.
  SWFStream glyphBytes_;
  std::vector<uint32_t> glyphSizes_;  // bytes of each glyph as written
};

SWFDefineFont ReadDefineFont(SWFReader& reader);

// The three encoding flags of a font's codes as they are written, Unicode
// (the later SmallText) first, then ShiftJIS and ANSI. UCS-2 codes set
// none: players since version 6 read the first bit as SmallText, and read
// codes flagged neither as UCS-2. Any other combination a movie gives is
// kept as it stands.
enum class FontEncoding : uint8_t {
  Unicode = 0b000,
  Ansi = 0b001,
  ShiftJis = 0b010,
};

// The info takes an id of its own, which is never written; it names its
// font with FontID. The name is written up to its NUL and cut on a
// character boundary to fit its one-byte FontNameLen; FontFlagsWideCodes
// follows from the codes, unless a movie read gave the other. Version 2 is
// DefineFontInfo2, which adds a LanguageCode and always has wide codes.
class SWFDefineFontInfo final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override {
    return Version == 2 ? TagCode::DefineFontInfo2 : TagCode::DefineFontInfo;
  }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFDefineFontInfo&) const = default;

  uint8_t Version = 1;
  CharacterId FontID = 0;
  std::string FontName;
  FontEncoding Encoding = FontEncoding::ShiftJis;
  bool FontFlagsItalic = false;
  bool FontFlagsBold = false;
  std::optional<bool> FontFlagsWideCodes;
  uint8_t LanguageCode = 0;  // version 2
  std::vector<uint16_t> CodeTable;
};

SWFDefineFontInfo ReadDefineFontInfo(SWFReader& reader, uint8_t version);

struct SWFKerningRecord {
  uint16_t FontKerningCode1 = 0;
  uint16_t FontKerningCode2 = 0;
  int16_t FontKerningAdjustment = 0;
  bool operator==(const SWFKerningRecord&) const = default;
};

// A DefineFont2's layout, for text fields: one advance and bounds per glyph.
struct SWFFontLayout {
  int16_t FontAscent = 0;
  int16_t FontDescent = 0;
  int16_t FontLeading = 0;
  std::vector<int16_t> FontAdvanceTable;
  std::vector<SWFRect> FontBoundsTable;
  std::vector<SWFKerningRecord> FontKerningTable;
  bool operator==(const SWFFontLayout&) const = default;
};

// DefineFont2 (FontVersion 2) and DefineFont3 (3). The offsets are wide
// (FontFlagsWideOffsets) when the glyphs need it; the codes and kerning
// codes are two bytes each with FontFlagsWideCodes.
class SWFDefineFont2 final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override {
    return FontVersion == 3 ? TagCode::DefineFont3 : TagCode::DefineFont2;
  }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFDefineFont2&) const = default;

  uint8_t FontVersion = 2;
  bool FontFlagsShiftJIS = false;
  bool FontFlagsSmallText = false;
  bool FontFlagsANSI = false;
  bool FontFlagsWideCodes = false;
  bool FontFlagsItalic = false;
  bool FontFlagsBold = false;
  uint8_t LanguageCode = 0;
  std::string FontName;
  std::vector<SWFShape> GlyphShapeTable;
  std::vector<uint16_t> CodeTable;
  std::optional<SWFFontLayout> Layout;
};

SWFDefineFont2 ReadDefineFont2(SWFReader& reader, uint8_t fontVersion);

}  // namespace swfgen
