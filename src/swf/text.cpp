/*
 * Serialises a text tag in two passes over its records: the first finds the bit widths that the
 * largest glyph index and advance need, the second writes the records with them. The records go to
 * a body stream of their own, since the tag header in front of them carries the body's length.
 * Style records are whole bytes, while glyph records are packed bits that need padding before the
 * next byte field.
 */
#include "swf/text.h"

#include <algorithm>

#include "swf/overloaded.h"

namespace swfgen {

namespace {

// The signed width of the largest value a field takes in any glyph record.
template <class Field>
unsigned EntryBits(const std::vector<SWFTextRecord>& records, Field field) {
  // Stays 0 when the records hold no glyph entry.
  unsigned bits = 0;
  for (const SWFTextRecord& record : records) {
    if (const auto* glyphs = std::get_if<SWFGlyphRecord>(&record)) {
      for (const SWFGlyphEntry& entry : glyphs->GlyphEntries)
        bits = std::max(bits, BitsNeeded(entry.*field, kSignBit));
    }
  }
  return bits;
}

}  // namespace

unsigned GlyphBits(const std::vector<SWFTextRecord>& records) {
  return EntryBits(records, &SWFGlyphEntry::GlyphIndex);
}

unsigned AdvanceBits(const std::vector<SWFTextRecord>& records) {
  return EntryBits(records, &SWFGlyphEntry::GlyphAdvance);
}

bool SWFGlyphRecord::AddGlyph(const SWFGlyphEntry& entry) {
  // The count is written in 7 bits, so a 128th entry could not be counted.
  if (GlyphEntries.size() >= kMaxGlyphEntries) return false;
  // A line's glyphs at one allocation: a chart adds a line every frame.
  constexpr size_t kFirstEntries = 32;
  if (GlyphEntries.empty()) GlyphEntries.reserve(kFirstEntries);
  GlyphEntries.push_back(entry);
  return true;
}

// The eight flag bits fill one byte, so the fields after them stay byte-aligned; font and colour
// alone give 1000 1100, or 0x8C. The flags name Y before X, but the values follow as X, then Y.
void WriteTextStyleRecord(SWFStream& stream, const SWFTextStyleRecord& record) {
  stream.WriteBits(1, 1);  // TextRecordType: style
  stream.WriteBits(0, 3);  // StyleFlagsReserved
  stream.WriteBits(record.FontID ? 1 : 0, 1);
  stream.WriteBits(record.TextColor ? 1 : 0, 1);
  stream.WriteBits(record.YOffset ? 1 : 0, 1);
  stream.WriteBits(record.XOffset ? 1 : 0, 1);
  if (record.FontID) stream.WriteU16(*record.FontID);
  if (record.TextColor) WriteRGBA(stream, *record.TextColor);
  // The cast keeps the two's complement bits: an offset of -20 is written as 0xFFEC.
  if (record.XOffset) stream.WriteU16(static_cast<uint16_t>(*record.XOffset));
  if (record.YOffset) stream.WriteU16(static_cast<uint16_t>(*record.YOffset));
  if (record.FontID) stream.WriteU16(record.TextHeight);
}

void WriteGlyphRecord(SWFStream& stream, const SWFGlyphRecord& record,
                      unsigned glyphBits, unsigned advanceBits) {
  stream.WriteBits(0, 1);  // TextRecordType: glyphs
  stream.WriteBits(static_cast<uint32_t>(record.GlyphEntries.size()),
                   kGlyphCountWidth);
  // Entries follow each other without padding: three at 4 and 10 bits make 8 + 42 = 50 bits with
  // the first byte, which the caller pads to 56.
  for (const SWFGlyphEntry& entry : record.GlyphEntries) {
    stream.WriteBits(entry.GlyphIndex, glyphBits);
    stream.WriteBits(entry.GlyphAdvance, advanceBits);
  }
}

void SWFDefineText2::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(id_);  // CharacterID
  WriteRect(body, TextBounds);
  WriteMatrix(body, TextMatrix);
  const unsigned glyphBits = GlyphBits(TextRecords);
  const unsigned advanceBits = AdvanceBits(TextRecords);
  body.WriteU8(glyphBits);
  body.WriteU8(advanceBits);
  for (size_t i = 0; i < TextRecords.size(); ++i) {
    std::visit(Overloaded{[&](const SWFTextStyleRecord& style) {
                            WriteTextStyleRecord(body, style);
                          },
                          [&](const SWFGlyphRecord& glyphs) {
                            WriteGlyphRecord(body, glyphs, glyphBits,
                                             advanceBits);
                            // A glyph run ends its TEXTRECORD: players
                            // expect the next record's flag byte on a byte
                            // boundary.
                            if (i + 1 < TextRecords.size()) body.Align();
                          }},
               TextRecords[i]);
  }
  // The loop leaves a final glyph run unpadded, and the end flag has to start on a byte boundary
  // too.
  body.Align();
  body.WriteU8(0);  // EndOfRecordsFlag
  stream.WriteTagHeader(TagCode::DefineText2, body.TotalLength(), &body);
}

}  // namespace swfgen
