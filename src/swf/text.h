// DefineText2 (33) with its text records: style records (type 1) and glyph
// records (type 0) of the SWF 4 text-record layout.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "swf/records.h"
#include "swf/tag.h"

namespace swfgen {

class SWFTextRecord {
 public:
  virtual unsigned GetAdvanceBits() const = 0;
  virtual unsigned GetGlyphBits() const = 0;
  virtual ~SWFTextRecord() = default;
  virtual void Write(SWFStream& stream, unsigned glyphBits,
                     unsigned advanceBits) const = 0;
  virtual bool IsGlyphRecord() const { return false; }
};

class SWFTextStyleRecord final : public SWFTextRecord {
 public:
  // x before y here, unlike the written flag order.
  SWFTextStyleRecord(uint16_t hasFont, uint16_t hasColor, uint16_t hasXOffset,
                     uint16_t hasYOffset, uint16_t fontId, uint16_t height,
                     std::unique_ptr<SWFColor> color, int16_t xOffset,
                     int16_t yOffset);
  SWFTextStyleRecord(uint16_t hasFont, uint16_t hasColor, uint16_t hasXOffset,
                     uint16_t hasYOffset, uint16_t fontId, uint16_t height,
                     const SWFColor& color, int16_t xOffset, int16_t yOffset);
  unsigned GetAdvanceBits() const override { return 0; }
  unsigned GetGlyphBits() const override { return 0; }
  void Write(SWFStream& stream, unsigned glyphBits,
             unsigned advanceBits) const override;

  uint16_t hasFont;
  uint16_t hasColor;
  uint16_t hasYOffset;
  uint16_t hasXOffset;
  uint16_t fontId;
  // Always set; held in place, as a chart writes a text line every frame.
  std::optional<SWFColor> color;
  int16_t xOffset;
  int16_t yOffset;
  uint16_t height;
};

struct SWFGlyphEntry {
  uint16_t index;
  uint16_t advance;
};

class SWFGlyphRecord final : public SWFTextRecord {
 public:
  // GlyphCount, after the record's type bit, and the most it counts.
  static constexpr unsigned kGlyphCountWidth = 7;
  static constexpr size_t kMaxEntries = (size_t{1} << kGlyphCountWidth) - 1;

  // False, and nothing added, once the record holds kMaxEntries: longer
  // texts take another style-and-glyph record pair.
  [[nodiscard]] bool AddGlyph(uint16_t index, uint16_t advance);
  unsigned GetAdvanceBits() const override;
  unsigned GetGlyphBits() const override;
  void Write(SWFStream& stream, unsigned glyphBits,
             unsigned advanceBits) const override;
  bool IsGlyphRecord() const override { return true; }
  const std::vector<SWFGlyphEntry>& Entries() const { return entries_; }

 private:
  std::vector<SWFGlyphEntry> entries_;
};

class SWFDefineText2 final : public SWFCharacter {
 public:
  SWFDefineText2(std::unique_ptr<SWFRect> bounds,
                 std::unique_ptr<SWFMatrix> matrix);
  SWFDefineText2(const SWFRect& bounds, const SWFMatrix& matrix);
  void AddRecord(std::unique_ptr<SWFTextRecord> record);
  void Write(SWFStream& stream) const override;
  const SWFRect& Bounds() const { return bounds_; }
  const std::vector<std::unique_ptr<SWFTextRecord>>& Records() const {
    return records_;
  }

 private:
  // Values, not allocations of their own: a chart defines a text a frame.
  SWFRect bounds_;
  SWFMatrix matrix_;
  std::vector<std::unique_ptr<SWFTextRecord>> records_;
};

}  // namespace swfgen
