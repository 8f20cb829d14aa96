#include "swf/text.h"

#include <algorithm>
#include <utility>

namespace swfgen {

SWFTextStyleRecord::SWFTextStyleRecord(uint16_t hasFont, uint16_t hasColor,
                                       uint16_t hasXOffset, uint16_t hasYOffset,
                                       uint16_t fontId, uint16_t height,
                                       std::unique_ptr<SWFColor> color,
                                       int16_t xOffset, int16_t yOffset)
    : SWFTextStyleRecord(hasFont, hasColor, hasXOffset, hasYOffset, fontId,
                         height, color ? *color : SWFColor(0, 0, 0), xOffset,
                         yOffset) {}

SWFTextStyleRecord::SWFTextStyleRecord(uint16_t hasFont, uint16_t hasColor,
                                       uint16_t hasXOffset, uint16_t hasYOffset,
                                       uint16_t fontId, uint16_t height,
                                       const SWFColor& color, int16_t xOffset,
                                       int16_t yOffset)
    : hasFont(hasFont),
      hasColor(hasColor),
      hasYOffset(hasYOffset),
      hasXOffset(hasXOffset),
      fontId(fontId),
      color(color),
      xOffset(xOffset),
      yOffset(yOffset),
      height(height) {
  // DefineText2 carries its colours as RGBA.
  this->color->hasAlpha = true;
}

void SWFTextStyleRecord::Write(SWFStream& stream, unsigned, unsigned) const {
  stream.WriteBits(1, 1);  // TextRecordType: style
  stream.WriteBits(0, 3);  // reserved
  stream.WriteBits(hasFont ? 1 : 0, 1);
  stream.WriteBits(hasColor ? 1 : 0, 1);
  stream.WriteBits(hasYOffset ? 1 : 0, 1);
  stream.WriteBits(hasXOffset ? 1 : 0, 1);
  if (hasFont) stream.WriteU16(fontId);
  if (hasColor) color->Write(stream);
  if (hasXOffset) stream.WriteU16(static_cast<uint16_t>(xOffset));
  if (hasYOffset) stream.WriteU16(static_cast<uint16_t>(yOffset));
  if (hasFont) stream.WriteU16(height);
}

bool SWFGlyphRecord::AddGlyph(uint16_t index, uint16_t advance) {
  if (entries_.size() >= kMaxEntries) return false;
  // A line's glyphs at one allocation: a chart adds a line every frame.
  constexpr size_t kFirstEntries = 32;
  if (entries_.empty()) entries_.reserve(kFirstEntries);
  entries_.push_back({index, advance});
  return true;
}

unsigned SWFGlyphRecord::GetGlyphBits() const {
  unsigned bits = 0;
  for (const auto& entry : entries_) {
    bits = std::max(bits, BitsNeeded(entry.index, kSignBit));
  }
  return bits;
}

unsigned SWFGlyphRecord::GetAdvanceBits() const {
  unsigned bits = 0;
  for (const auto& entry : entries_) {
    bits = std::max(bits, BitsNeeded(entry.advance, kSignBit));
  }
  return bits;
}

void SWFGlyphRecord::Write(SWFStream& stream, unsigned glyphBits,
                           unsigned advanceBits) const {
  stream.WriteBits(0, 1);  // TextRecordType: glyphs
  stream.WriteBits(static_cast<uint32_t>(entries_.size()), kGlyphCountWidth);
  for (const auto& entry : entries_) {
    stream.WriteBits(entry.index, glyphBits);
    stream.WriteBits(entry.advance, advanceBits);
  }
}

SWFDefineText2::SWFDefineText2(std::unique_ptr<SWFRect> bounds,
                               std::unique_ptr<SWFMatrix> matrix)
    : SWFDefineText2(bounds ? *bounds : SWFRect(0, 0, 0, 0),
                     matrix ? *matrix : SWFMatrix()) {}

SWFDefineText2::SWFDefineText2(const SWFRect& bounds, const SWFMatrix& matrix)
    : bounds_(bounds), matrix_(matrix) {}

void SWFDefineText2::AddRecord(std::unique_ptr<SWFTextRecord> record) {
  if (!record) return;
  // A line is one style and glyph record pair, mostly: one allocation.
  constexpr size_t kFirstRecords = 2;
  if (records_.empty()) records_.reserve(kFirstRecords);
  records_.push_back(std::move(record));
}

void SWFDefineText2::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(id_);
  bounds_.Write(body);
  matrix_.Write(body);
  // One pair of widths serves every glyph record of the tag.
  unsigned glyphBits = 0;
  unsigned advanceBits = 0;
  for (const auto& record : records_) {
    glyphBits = std::max(glyphBits, record->GetGlyphBits());
    advanceBits = std::max(advanceBits, record->GetAdvanceBits());
  }
  body.WriteU8(glyphBits);
  body.WriteU8(advanceBits);
  for (size_t i = 0; i < records_.size(); ++i) {
    records_[i]->Write(body, glyphBits, advanceBits);
    // A glyph run ends its TEXTRECORD: players expect the next record's
    // flag byte on a byte boundary.
    if (records_[i]->IsGlyphRecord() && i + 1 < records_.size()) body.Align();
  }
  body.Align();
  body.WriteU8(0);  // EndOfRecordsFlag
  stream.WriteTagHeader(TagCode::DefineText2, body.TotalLength(), &body);
}

}  // namespace swfgen
