#include "swf/font_tags.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "swf/shift_jis.h"

namespace swfgen {

namespace {

// The name's length is one byte.
constexpr size_t kMaxNameBytes = 255;

// The face name up to its NUL, cut at a character boundary so that it fits
// the one-byte length field.
std::string FaceName(std::string_view name) {
  return std::string(CutOnCharacter(name, kMaxNameBytes));
}

// Encoding bits in flag order Unicode, ShiftJIS, ANSI.
unsigned EncodingBits(uint16_t encoding) {
  switch (encoding) {
    case ShiftJIS:
      return 0b010;
    case Unicode:
      return 0b100;
    case ANSI:
      return 0b001;
    default:
      return 0;
  }
}

}  // namespace

void SWFDefineFont::AddGlyph(std::unique_ptr<SWFShape> shape) {
  // A missing glyph still takes its index, as an empty one: glyph i must
  // stay the glyph of code i.
  if (!shape) {
    shape = std::make_unique<SWFShape>();
    shape->AddRecord(std::make_unique<SWFEndShapeRecord>());
  }
  shape->SetNumFillBits(glyphFillBits_);
  shape->SetNumLineBits(glyphLineBits_);
  // Serialised once here: the offset check and Write use these bytes.
  const uint32_t start = glyphBytes_.TotalLength();
  shape->Write(glyphBytes_);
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
  stream.WriteU16(id_);
  uint32_t offset = tableBytes;  // offsets count from the start of the table
  for (const uint32_t size : glyphSizes_) {
    stream.WriteU16(offset);
    offset += size;
  }
  stream.WriteBytes(glyphBytes_.Data(), glyphBytes);
}

SWFDefineFontInfo::SWFDefineFontInfo(std::string_view name, uint16_t fontId,
                                     uint16_t encoding, uint16_t italic,
                                     uint16_t bold)
    : name_(FaceName(name)),
      encoding_(encoding),
      italic_(italic),
      bold_(bold),
      fontId_(fontId) {}

size_t SWFDefineFontInfo::AddCode(uint16_t code) {
  codes_.push_back(code);
  return codes_.size();
}

void SWFDefineFontInfo::Write(SWFStream& stream) const {
  // Codes are two bytes each as soon as the font holds one double-byte
  // character; the encoding alone does not decide it.
  const bool wide = std::any_of(codes_.begin(), codes_.end(), [](uint16_t c) {
    return IsLeadByte(static_cast<uint8_t>(c >> 8));
  });
  // Font id, name length, name, flags, codes: known beforehand, so the body
  // goes straight behind its header.
  const auto length = static_cast<uint32_t>(2 + 1 + name_.size() + 1 +
                                            codes_.size() * (wide ? 2 : 1));
  stream.WriteTagHeader(TagCode::DefineFontInfo, length, nullptr);
  stream.WriteU16(fontId_);
  stream.WriteU8(static_cast<uint32_t>(name_.size()));
  stream.WriteString(name_, false);
  stream.WriteBits(0, 2);  // reserved
  stream.WriteBits(EncodingBits(encoding_), 3);
  stream.WriteBits(italic_ & 1, 1);  // each flag as its lowest bit
  stream.WriteBits(bold_ & 1, 1);
  stream.WriteBits(wide ? 1 : 0, 1);
  for (uint16_t code : codes_) {
    if (wide) {
      stream.WriteU16(code);
    } else {
      stream.WriteU8(code);
    }
  }
}

}  // namespace swfgen
