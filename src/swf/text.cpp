#include "swf/text.h"

#include <algorithm>
#include <bit>

#include "swf/overloaded.h"

namespace swfgen {

namespace {

// Fields read or written one by one are at most 32 bits wide.
constexpr unsigned kMaxEntryBits = 32;

// The style flags below TextRecordType and the three reserved bits.
constexpr uint8_t kTextRecordType = 0x80, kHasFont = 0x08, kHasColor = 0x04,
                  kHasYOffset = 0x02, kHasXOffset = 0x01;

uint32_t Magnitude(int64_t v) {
  return static_cast<uint32_t>(std::min<int64_t>(v < 0 ? -v : v, UINT32_MAX));
}

// The widest value a field takes in any glyph record, as a signed width
// (one bit more than the magnitude's), at most 32 bits.
template <class Field>
unsigned EntryBits(const std::vector<SWFTextRecord>& records, Field field) {
  unsigned bits = 0;
  for (const SWFTextRecord& record : records) {
    if (const auto* glyphs = std::get_if<SWFGlyphRecord>(&record)) {
      for (const SWFGlyphEntry& entry : glyphs->GlyphEntries)
        bits = std::max(bits, kSignBit + static_cast<unsigned>(std::bit_width(
                                             Magnitude(entry.*field))));
    }
  }
  return std::min(bits, kMaxEntryBits);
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

void WriteTextStyleRecord(SWFStream& stream, const SWFTextStyleRecord& record,
                          bool hasAlpha) {
  stream.WriteBits(1, 1);  // TextRecordType: style
  stream.WriteBits(0, 3);  // StyleFlagsReserved
  stream.WriteBits(record.FontID ? 1 : 0, 1);
  stream.WriteBits(record.TextColor ? 1 : 0, 1);
  stream.WriteBits(record.YOffset ? 1 : 0, 1);
  stream.WriteBits(record.XOffset ? 1 : 0, 1);
  if (record.FontID) stream.WriteU16(*record.FontID);
  if (record.TextColor) WriteColor(stream, *record.TextColor, hasAlpha);
  if (record.XOffset) stream.WriteU16(static_cast<uint16_t>(*record.XOffset));
  if (record.YOffset) stream.WriteU16(static_cast<uint16_t>(*record.YOffset));
  if (record.FontID) stream.WriteU16(record.TextHeight);
}

void WriteGlyphRecord(SWFStream& stream, const SWFGlyphRecord& record,
                      unsigned glyphBits, unsigned advanceBits) {
  // TextRecordType 0 and the count: up to 127 the one is the count's top
  // bit.
  stream.WriteBits(static_cast<uint32_t>(record.GlyphEntries.size()),
                   kGlyphCountWidth + 1);
  for (const SWFGlyphEntry& entry : record.GlyphEntries) {
    stream.WriteBits(entry.GlyphIndex, glyphBits);
    stream.WriteBits(static_cast<uint32_t>(entry.GlyphAdvance), advanceBits);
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
                            WriteTextStyleRecord(body, style, Version != 1);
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
  body.Align();
  body.WriteU8(0);  // EndOfRecordsFlag
  WriteTagBody(stream, Code(), body);
}

SWFTextStyleRecord ReadTextStyleRecord(SWFReader& reader, uint8_t flags,
                                       bool hasAlpha) {
  SWFTextStyleRecord style;
  if (flags & kHasFont) style.FontID = reader.U16();
  if (flags & kHasColor) style.TextColor = ReadColor(reader, hasAlpha);
  if (flags & kHasXOffset) style.XOffset = reader.S16();
  if (flags & kHasYOffset) style.YOffset = reader.S16();
  if (flags & kHasFont) style.TextHeight = reader.U16();
  return style;
}

SWFGlyphRecord ReadGlyphRecord(SWFReader& reader, unsigned glyphBits,
                               unsigned advanceBits) {
  SWFGlyphRecord glyphs;
  const uint8_t count = reader.U8();
  reader.Charge<SWFGlyphEntry>(count);
  glyphs.GlyphEntries.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    SWFGlyphEntry entry;
    entry.GlyphIndex = reader.Bits(glyphBits);
    entry.GlyphAdvance = reader.SignedBits(advanceBits);
    glyphs.GlyphEntries.push_back(entry);
  }
  reader.Align();
  return glyphs;
}

// TEXTRECORDs up to EndOfRecordsFlag: each its style fields, its count and
// its glyphs, ending on a byte boundary.
SWFDefineText2 ReadDefineText(SWFReader& reader, uint8_t version) {
  SWFDefineText2 text;
  text.Version = version;
  text.SetId(reader.U16());
  text.TextBounds = ReadRect(reader);
  text.TextMatrix = ReadMatrix(reader);
  const unsigned glyphBits = reader.U8();
  const unsigned advanceBits = reader.U8();
  if (glyphBits > kMaxEntryBits || advanceBits > kMaxEntryBits)
    ThrowReadError(reader.Offset() - 2, "glyph fields wider than 32 bits");
  for (;;) {
    const uint8_t flags = reader.U8();
    if (flags == 0) break;
    if (!(flags & kTextRecordType))
      ThrowReadError(reader.Offset() - 1, "a text record without its type bit");
    reader.MakeRoom(text.TextRecords);
    text.TextRecords.emplace_back(
        ReadTextStyleRecord(reader, flags, version != 1));
    reader.MakeRoom(text.TextRecords);
    text.TextRecords.emplace_back(
        ReadGlyphRecord(reader, glyphBits, advanceBits));
  }
  return text;
}

}  // namespace swfgen
