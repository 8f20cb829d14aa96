#include "swf/font_tags.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "swf/shift_jis.h"

namespace swfgen {

namespace {

// The name's length is one byte.
constexpr size_t kMaxNameBytes = 255;
// A glyph's style indices: one fill style, no line style.
constexpr unsigned kGlyphFillBits = 1;
constexpr unsigned kGlyphLineBits = 0;

// The encoding flags in written order: Unicode (the later SmallText),
// ShiftJIS, ANSI. UCS-2 codes set none: players since version 6 read the
// first bit as SmallText, and read codes flagged neither as UCS-2.
unsigned EncodingBits(FontEncoding encoding) {
  switch (encoding) {
    case FontEncoding::ShiftJis:
      return 0b010;
    case FontEncoding::Unicode:
      return 0b000;
    case FontEncoding::Ansi:
      return 0b001;
  }
  return 0;
}

}  // namespace

void SWFDefineFont::AddGlyph(SWFShape shape) {
  if (shape.ShapeRecords.empty())
    shape.ShapeRecords.push_back(SWFEndShapeRecord{});
  // Serialised once here: the offset check and Write use these bytes.
  const uint32_t start = glyphBytes_.TotalLength();
  WriteShape(glyphBytes_, shape, kGlyphFillBits, kGlyphLineBits);
  glyphSizes_.push_back(glyphBytes_.TotalLength() - start);
  glyphs_.push_back(std::move(shape));
}

void SWFDefineFont::ReserveGlyphs(size_t count) {
  glyphs_.reserve(count);
  glyphSizes_.reserve(count);
}

bool SWFDefineFont::OffsetsFit() const {
  if (glyphs_.empty()) return true;
  // The last offset points at the last glyph: 2N plus every glyph before it.
  const uint64_t lastOffset = std::accumulate(
      glyphSizes_.begin(), glyphSizes_.end() - 1, uint64_t{2} * glyphs_.size());
  return lastOffset < 65536;
}

void SWFDefineFont::Write(SWFStream& stream) const {
  // Wrapped offsets would point players into the wrong glyphs; such a font
  // is left out entirely (callers check OffsetsFit first).
  if (!OffsetsFit()) return;
  // The body's length is known beforehand, so it goes straight into the
  // movie's stream behind its header: id, offset table, glyphs.
  const auto tableBytes = static_cast<uint32_t>(2 * glyphs_.size());
  const uint32_t glyphBytes = glyphBytes_.Completed();
  stream.WriteTagHeader(TagCode::DefineFont, 2 + tableBytes + glyphBytes,
                        nullptr);
  stream.WriteU16(id_);          // FontID
  uint32_t offset = tableBytes;  // offsets count from the start of the table
  for (const uint32_t size : glyphSizes_) {
    stream.WriteU16(offset);
    offset += size;
  }
  stream.WriteBytes(glyphBytes_.Data(), glyphBytes);
}

void SWFDefineFontInfo::Write(SWFStream& stream) const {
  const std::string_view name = CutOnCharacter(FontName, kMaxNameBytes);
  // UCS-2 codes are two bytes each; Shift-JIS ones as soon as the font
  // holds one double-byte character.
  const bool wide =
      Encoding == FontEncoding::Unicode ||
      std::any_of(CodeTable.begin(), CodeTable.end(), [](uint16_t c) {
        return IsLeadByte(static_cast<uint8_t>(c >> 8));
      });
  // Font id, name length, name, flags, codes: known beforehand, so the body
  // goes straight behind its header.
  const auto length = static_cast<uint32_t>(2 + 1 + name.size() + 1 +
                                            CodeTable.size() * (wide ? 2 : 1));
  stream.WriteTagHeader(TagCode::DefineFontInfo, length, nullptr);
  stream.WriteU16(FontID);
  stream.WriteU8(static_cast<uint32_t>(name.size()));  // FontNameLen
  stream.WriteString(name, false);
  stream.WriteBits(0, 2);  // FontFlagsReserved
  stream.WriteBits(EncodingBits(Encoding), 3);
  stream.WriteBits(FontFlagsItalic ? 1 : 0, 1);
  stream.WriteBits(FontFlagsBold ? 1 : 0, 1);
  stream.WriteBits(wide ? 1 : 0, 1);  // FontFlagsWideCodes
  for (uint16_t code : CodeTable) {
    if (wide) {
      stream.WriteU16(code);
    } else {
      stream.WriteU8(code);
    }
  }
}

}  // namespace swfgen
