#include "swf/define_shape.h"

namespace swfgen {

namespace {

constexpr uint32_t kFillStyleSolid = 0x00;
// A style array's count from which it takes the extended form.
constexpr uint32_t kExtendedCount = 0xFF;

// Style indices are 1-based and unsigned: exactly wide enough for the
// largest index, no sign bit.
uint32_t IndexBits(size_t styleCount) {
  return BitsNeeded(static_cast<uint32_t>(styleCount), 0);
}

// FILLSTYLEARRAY / LINESTYLEARRAY: the count, then each style.
template <class Styles, class WriteStyle>
void WriteStyleArray(SWFStream& stream, const Styles& styles,
                     WriteStyle writeStyle) {
  const auto count = static_cast<uint32_t>(styles.size());
  if (count < kExtendedCount) {
    stream.WriteU8(count);
  } else {
    stream.WriteU8(kExtendedCount);
    stream.WriteU16(count);
  }
  for (const auto& style : styles) writeStyle(stream, style);
}

}  // namespace

void WriteFillStyle(SWFStream& stream, const SWFFillStyle& style) {
  stream.WriteU8(kFillStyleSolid);
  WriteRGB(stream, style.Color);
}

void WriteLineStyle(SWFStream& stream, const SWFLineStyle& style) {
  stream.WriteU16(style.Width);
  WriteRGB(stream, style.Color);
}

uint16_t SWFShapeWithStyle::AddFillStyle(const SWFFillStyle& style) {
  FillStyles.push_back(style);
  return static_cast<uint16_t>(FillStyles.size());
}

uint16_t SWFShapeWithStyle::AddLineStyle(const SWFLineStyle& style) {
  LineStyles.push_back(style);
  return static_cast<uint16_t>(LineStyles.size());
}

uint32_t NumFillBits(const SWFShapeWithStyle& shape) {
  return IndexBits(shape.FillStyles.size());
}

uint32_t NumLineBits(const SWFShapeWithStyle& shape) {
  return IndexBits(shape.LineStyles.size());
}

// The records start on the byte boundary after the widths; the end
// record's alignment closes them.
void WriteShapeWithStyle(SWFStream& stream, const SWFShapeWithStyle& shape) {
  WriteStyleArray(stream, shape.FillStyles, WriteFillStyle);
  WriteStyleArray(stream, shape.LineStyles, WriteLineStyle);
  const uint32_t fillBits = NumFillBits(shape);
  const uint32_t lineBits = NumLineBits(shape);
  BitPacker bits(stream);
  bits.Add(fillBits, shape_bits::kNumFillBitsWidth);
  bits.Add(lineBits, shape_bits::kNumLineBitsWidth);
  for (const SWFShapeRecord& record : shape.ShapeRecords)
    WriteShapeRecord(bits, record, fillBits, lineBits);
  bits.Align();
}

void SWFDefineShape::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(id_);  // ShapeId
  WriteRect(body, ShapeBounds);
  WriteShapeWithStyle(body, Shapes);
  stream.WriteTagHeader(TagCode::DefineShape, body.TotalLength(), &body);
}

}  // namespace swfgen
