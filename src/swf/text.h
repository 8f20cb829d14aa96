// DefineText2 (33) with its text records in the SWF 4 layout: style
// records (TextRecordType 1) and glyph records (type 0) of their own. A
// glyph record's type bit and 7-bit count are the GlyphCount byte of the
// later layout, which players read: a TEXTRECORD of that layout (style
// fields, then glyphs) reads as a style record and a glyph record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "swf/records.h"
#include "swf/tag.h"

namespace swfgen {

// StyleFlagsHasFont, StyleFlagsHasColor, StyleFlagsHasYOffset and
// StyleFlagsHasXOffset say which parts are present; TextHeight is written
// with the font.
struct SWFTextStyleRecord {
  std::optional<CharacterId> FontID;
  std::optional<SWFRGBA> TextColor;
  std::optional<int16_t> XOffset;
  std::optional<int16_t> YOffset;
  uint16_t TextHeight = 0;  // twips
  bool operator==(const SWFTextStyleRecord&) const = default;
};

// The builders' advances are never negative; other movies' may be.
struct SWFGlyphEntry {
  uint32_t GlyphIndex = 0;
  int32_t GlyphAdvance = 0;  // twips
  bool operator==(const SWFGlyphEntry&) const = default;
};

// GlyphCount, after the record's type bit, and the most it counts.
inline constexpr unsigned kGlyphCountWidth = 7;
inline constexpr size_t kMaxGlyphEntries = (size_t{1} << kGlyphCountWidth) - 1;

struct SWFGlyphRecord {
  // False, and nothing added, once the record holds kMaxGlyphEntries: longer
  // texts take another style-and-glyph record pair.
  [[nodiscard]] bool AddGlyph(const SWFGlyphEntry& entry);
  bool operator==(const SWFGlyphRecord&) const = default;

  std::vector<SWFGlyphEntry> GlyphEntries;
};

using SWFTextRecord = std::variant<SWFTextStyleRecord, SWFGlyphRecord>;

// DefineText's colours are RGB, DefineText2's RGBA.
void WriteTextStyleRecord(SWFStream& stream, const SWFTextStyleRecord& record,
                          bool hasAlpha = true);
// glyphBits and advanceBits: the tag's GlyphBits and AdvanceBits. A record
// read from another movie may hold up to 255 entries, which the count's
// byte holds.
void WriteGlyphRecord(SWFStream& stream, const SWFGlyphRecord& record,
                      unsigned glyphBits, unsigned advanceBits);
// A style record from its flag byte, which has the type bit.
SWFTextStyleRecord ReadTextStyleRecord(SWFReader& reader, uint8_t flags,
                                       bool hasAlpha = true);
// A glyph record, which ends on a byte boundary.
SWFGlyphRecord ReadGlyphRecord(SWFReader& reader, unsigned glyphBits,
                               unsigned advanceBits);

// GlyphBits and AdvanceBits, one pair for every glyph record of the tag,
// follow from the entries when it is written. Version 1 is DefineText (11),
// whose colours are RGB.
class SWFDefineText2 final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override {
    return Version == 1 ? TagCode::DefineText : TagCode::DefineText2;
  }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFDefineText2&) const = default;

  uint8_t Version = 2;
  SWFRect TextBounds;
  SWFMatrix TextMatrix;
  std::vector<SWFTextRecord> TextRecords;
};

SWFDefineText2 ReadDefineText(SWFReader& reader, uint8_t version);

// The signed widths of the largest glyph index and advance of the records.
unsigned GlyphBits(const std::vector<SWFTextRecord>& records);
unsigned AdvanceBits(const std::vector<SWFTextRecord>& records);

}  // namespace swfgen
