// DefineText2 (33) with its text records in the SWF 4 layout: style
// records (TextRecordType 1) and glyph records (type 0) of their own.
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
  std::optional<uint16_t> FontID;
  std::optional<SWFRGBA> TextColor;
  std::optional<int16_t> XOffset;
  std::optional<int16_t> YOffset;
  uint16_t TextHeight = 0;  // twips
};

struct SWFGlyphEntry {
  uint16_t GlyphIndex = 0;
  uint16_t GlyphAdvance = 0;  // twips
};

// GlyphCount, after the record's type bit, and the most it counts.
inline constexpr unsigned kGlyphCountWidth = 7;
inline constexpr size_t kMaxGlyphEntries = (size_t{1} << kGlyphCountWidth) - 1;

struct SWFGlyphRecord {
  // False, and nothing added, once the record holds kMaxGlyphEntries: longer
  // texts take another style-and-glyph record pair.
  [[nodiscard]] bool AddGlyph(const SWFGlyphEntry& entry);

  std::vector<SWFGlyphEntry> GlyphEntries;
};

using SWFTextRecord = std::variant<SWFTextStyleRecord, SWFGlyphRecord>;

void WriteTextStyleRecord(SWFStream& stream, const SWFTextStyleRecord& record);
// glyphBits and advanceBits: the tag's GlyphBits and AdvanceBits.
void WriteGlyphRecord(SWFStream& stream, const SWFGlyphRecord& record,
                      unsigned glyphBits, unsigned advanceBits);

// GlyphBits and AdvanceBits, one pair for every glyph record of the tag,
// follow from the entries when it is written.
class SWFDefineText2 final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;

  SWFRect TextBounds;
  SWFMatrix TextMatrix;
  std::vector<SWFTextRecord> TextRecords;
};

// The signed widths of the largest glyph index and advance of the records.
unsigned GlyphBits(const std::vector<SWFTextRecord>& records);
unsigned AdvanceBits(const std::vector<SWFTextRecord>& records);

}  // namespace swfgen
