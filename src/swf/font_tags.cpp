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
// The three encoding flags below the two reserved bits.
constexpr unsigned kEncodingBits = 3;

constexpr SWFStyleBits kGlyphBits{kGlyphFillBits, kGlyphLineBits};

// One fill style, unless a movie gave the glyph other widths.
void WriteGlyph(SWFStream& stream, const SWFShape& shape) {
  const SWFStyleBits bits = shape.StyleBits.value_or(kGlyphBits);
  WriteShape(stream, shape, bits.numFillBits, bits.numLineBits);
}

// Glyph shapes at the offsets of a table that starts at tableStart; the
// last runs to shapesEnd. Each is read within its own bytes.
std::vector<SWFShape> ReadGlyphs(SWFReader& reader,
                                 const std::vector<uint32_t>& offsets,
                                 size_t tableStart, size_t shapesEnd) {
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (tableStart + offsets[i] > shapesEnd)
      ThrowReadError(tableStart, "glyph offset " + std::to_string(i) +
                                     " points outside the glyph table");
    if (i && offsets[i] < offsets[i - 1])
      ThrowReadError(tableStart, "glyph offset " + std::to_string(i) +
                                     " comes before the one before it");
  }
  reader.Charge<SWFShape>(offsets.size());
  std::vector<SWFShape> glyphs;
  glyphs.reserve(offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i) {
    const size_t end =
        i + 1 < offsets.size() ? tableStart + offsets[i + 1] : shapesEnd;
    SWFReader glyph(reader.Data(), tableStart + offsets[i], end,
                    reader.Budget());
    glyphs.push_back(ReadShape(glyph, kGlyphBits));
  }
  return glyphs;
}

}  // namespace

void SWFDefineFont::AddGlyph(SWFShape shape) {
  if (shape.ShapeRecords.empty())
    shape.ShapeRecords.push_back(SWFEndShapeRecord{});
  // Serialised once here: the offset check and Write use these bytes.
  const uint32_t start = glyphBytes_.TotalLength();
  WriteGlyph(glyphBytes_, shape);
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

// The first offset gives the table's size, so the number of glyphs.
SWFDefineFont ReadDefineFont(SWFReader& reader) {
  SWFDefineFont font;
  font.SetId(reader.U16());
  if (reader.AtEnd()) return font;
  const size_t tableStart = reader.Offset();
  const size_t tableEnd = reader.End();
  const uint16_t first = reader.U16();
  std::vector<uint32_t> offsets{first};
  reader.Charge<uint32_t>(first / 2u);
  for (size_t i = 1; i < first / 2u; ++i) offsets.push_back(reader.U16());
  std::vector<SWFShape> glyphs =
      ReadGlyphs(reader, offsets, tableStart, tableEnd);
  font.ReserveGlyphs(glyphs.size());
  for (SWFShape& glyph : glyphs) font.AddGlyph(std::move(glyph));
  return font;
}

bool WideCodesOf(const SWFDefineFontInfo& info) {
  // UCS-2 codes are two bytes each, as are all of DefineFontInfo2's;
  // Shift-JIS ones as soon as the font holds one double-byte character.
  return info.Version == 2 || info.Encoding == FontEncoding::Unicode ||
         std::any_of(info.CodeTable.begin(), info.CodeTable.end(),
                     [](uint16_t c) {
                       return IsLeadByte(static_cast<uint8_t>(c >> 8));
                     });
}

void SWFDefineFontInfo::Write(SWFStream& stream) const {
  const std::string_view name = CutOnCharacter(FontName, kMaxNameBytes);
  const bool wide = FontFlagsWideCodes.value_or(WideCodesOf(*this));
  // Font id, name length, name, flags, language, codes: known beforehand,
  // so the body goes straight behind its header.
  const auto length =
      static_cast<uint32_t>(2 + 1 + name.size() + 1 + (Version == 2 ? 1 : 0) +
                            CodeTable.size() * (wide ? 2 : 1));
  stream.WriteTagHeader(Code(), length, nullptr);
  stream.WriteU16(FontID);
  stream.WriteU8(static_cast<uint32_t>(name.size()));  // FontNameLen
  stream.WriteString(name, false);
  stream.WriteBits(0, 2);  // FontFlagsReserved
  stream.WriteBits(static_cast<uint32_t>(Encoding), kEncodingBits);
  stream.WriteBits(FontFlagsItalic ? 1 : 0, 1);
  stream.WriteBits(FontFlagsBold ? 1 : 0, 1);
  stream.WriteBits(wide ? 1 : 0, 1);  // FontFlagsWideCodes
  if (Version == 2) stream.WriteU8(LanguageCode);
  for (uint16_t code : CodeTable) {
    if (wide) {
      stream.WriteU16(code);
    } else {
      stream.WriteU8(code);
    }
  }
}

// The codes run to the end of the tag.
SWFDefineFontInfo ReadDefineFontInfo(SWFReader& reader, uint8_t version) {
  SWFDefineFontInfo info;
  info.Version = version;
  info.FontID = reader.U16();
  // The name as the writer gives it: up to a NUL a later movie ends it with.
  info.FontName = reader.Text(reader.U8());
  info.FontName.resize(
      std::min(info.FontName.size(), info.FontName.find('\0')));
  reader.Bits(2);  // FontFlagsReserved
  info.Encoding = static_cast<FontEncoding>(reader.Bits(kEncodingBits));
  info.FontFlagsItalic = reader.Flag();
  info.FontFlagsBold = reader.Flag();
  const bool wide = reader.Flag();
  if (version == 2) info.LanguageCode = reader.U8();
  const size_t width = wide ? 2 : 1;
  reader.Charge<uint16_t>(reader.Remaining() / width);
  info.CodeTable.reserve(reader.Remaining() / width);
  while (reader.Remaining() >= width)
    info.CodeTable.push_back(wide ? reader.U16() : reader.U8());
  if (wide != WideCodesOf(info)) info.FontFlagsWideCodes = wide;
  return info;
}

// Without glyphs the offset table, the code table offset and the tables
// after it are left out; the layout still follows.
void SWFDefineFont2::Write(SWFStream& stream) const {
  SWFStream glyphs;
  std::vector<uint32_t> offsets;
  for (const SWFShape& shape : GlyphShapeTable) {
    offsets.push_back(glyphs.TotalLength());
    WriteGlyph(glyphs, shape);
  }
  const size_t count = GlyphShapeTable.size();
  const bool wideOffsets = 4 * (count + 1) + glyphs.TotalLength() > 0xFFFF;
  const uint32_t tableBytes =
      static_cast<uint32_t>((count + 1) * (wideOffsets ? 4 : 2));
  const bool wideCodes = FontFlagsWideCodes;
  SWFStream body;
  body.WriteU16(id_);
  for (bool flag :
       {Layout.has_value(), FontFlagsShiftJIS, FontFlagsSmallText,
        FontFlagsANSI, wideOffsets, wideCodes, FontFlagsItalic, FontFlagsBold})
    body.WriteBits(flag ? 1 : 0, 1);
  body.WriteU8(LanguageCode);
  const std::string_view name = std::string_view(FontName).substr(
      0, std::min(FontName.size(), kMaxNameBytes));
  body.WriteU8(static_cast<uint32_t>(name.size()));
  body.WriteString(name, false);
  body.WriteU16(static_cast<uint32_t>(count));
  if (count != 0) {
    const auto offset = [&](uint32_t value) {
      if (wideOffsets)
        body.WriteU32(value);
      else
        body.WriteU16(value);
    };
    for (uint32_t start : offsets) offset(tableBytes + start);
    offset(tableBytes + glyphs.TotalLength());  // CodeTableOffset
    body.AppendStream(glyphs);
    for (size_t i = 0; i < count; ++i) {
      const uint16_t code = i < CodeTable.size() ? CodeTable[i] : 0;
      if (wideCodes)
        body.WriteU16(code);
      else
        body.WriteU8(code);
    }
  }
  if (Layout) {
    const SWFFontLayout& layout = *Layout;
    body.WriteU16(static_cast<uint16_t>(layout.FontAscent));
    body.WriteU16(static_cast<uint16_t>(layout.FontDescent));
    body.WriteU16(static_cast<uint16_t>(layout.FontLeading));
    for (size_t i = 0; i < count; ++i)
      body.WriteU16(static_cast<uint16_t>(
          i < layout.FontAdvanceTable.size() ? layout.FontAdvanceTable[i] : 0));
    for (size_t i = 0; i < count; ++i)
      WriteRect(body, i < layout.FontBoundsTable.size()
                          ? layout.FontBoundsTable[i]
                          : SWFRect{});
    body.WriteU16(static_cast<uint32_t>(layout.FontKerningTable.size()));
    for (const SWFKerningRecord& kerning : layout.FontKerningTable) {
      for (uint16_t code : {kerning.FontKerningCode1, kerning.FontKerningCode2})
        if (wideCodes)
          body.WriteU16(code);
        else
          body.WriteU8(code);
      body.WriteU16(static_cast<uint16_t>(kerning.FontKerningAdjustment));
    }
  }
  WriteTagBody(stream, Code(), body);
}

namespace {

SWFFontLayout ReadFontLayout(SWFReader& reader, size_t glyphs, bool wideCodes) {
  SWFFontLayout layout;
  layout.FontAscent = reader.S16();
  layout.FontDescent = reader.S16();
  layout.FontLeading = reader.S16();
  reader.Charge<int16_t>(glyphs);
  for (size_t i = 0; i < glyphs; ++i)
    layout.FontAdvanceTable.push_back(reader.S16());
  reader.Charge<SWFRect>(glyphs);
  for (size_t i = 0; i < glyphs; ++i)
    layout.FontBoundsTable.push_back(ReadRect(reader));
  const uint16_t kernings = reader.U16();
  reader.Charge<SWFKerningRecord>(kernings);
  for (size_t i = 0; i < kernings; ++i) {
    SWFKerningRecord kerning;
    kerning.FontKerningCode1 = wideCodes ? reader.U16() : reader.U8();
    kerning.FontKerningCode2 = wideCodes ? reader.U16() : reader.U8();
    kerning.FontKerningAdjustment = reader.S16();
    layout.FontKerningTable.push_back(kerning);
  }
  return layout;
}

}  // namespace

SWFDefineFont2 ReadDefineFont2(SWFReader& reader, uint8_t fontVersion) {
  SWFDefineFont2 font;
  font.FontVersion = fontVersion;
  font.SetId(reader.U16());
  const bool hasLayout = reader.Flag();
  font.FontFlagsShiftJIS = reader.Flag();
  font.FontFlagsSmallText = reader.Flag();
  font.FontFlagsANSI = reader.Flag();
  const bool wideOffsets = reader.Flag();
  const bool wideCodes = reader.Flag();
  font.FontFlagsWideCodes = wideCodes;
  font.FontFlagsItalic = reader.Flag();
  font.FontFlagsBold = reader.Flag();
  font.LanguageCode = reader.U8();
  font.FontName = reader.Text(reader.U8());
  const uint16_t count = reader.U16();
  if (count != 0) {
    const size_t tableStart = reader.Offset();
    const auto offset = [&]() -> uint32_t {
      return wideOffsets ? reader.U32() : reader.U16();
    };
    reader.Charge<uint32_t>(count);
    std::vector<uint32_t> offsets;
    offsets.reserve(count);
    for (size_t i = 0; i < count; ++i) offsets.push_back(offset());
    const uint32_t codeTable = offset();
    const size_t shapesEnd = tableStart + codeTable;
    if (codeTable > reader.End() - tableStart || shapesEnd < reader.Offset())
      ThrowReadError(tableStart,
                     "the code table offset points outside the tag");
    font.GlyphShapeTable = ReadGlyphs(reader, offsets, tableStart, shapesEnd);
    reader.Skip(shapesEnd - reader.Offset());
    reader.Charge<uint16_t>(count);
    font.CodeTable.reserve(count);
    for (size_t i = 0; i < count; ++i)
      font.CodeTable.push_back(wideCodes ? reader.U16() : reader.U8());
  }
  if (hasLayout) font.Layout = ReadFontLayout(reader, count, wideCodes);
  return font;
}

}  // namespace swfgen
