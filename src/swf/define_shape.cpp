/*
 * Reads and writes the DefineShape tags: bounds, fill and line style arrays, and the shape records
 * that refer to those styles by index. The shape version is passed down through nearly every
 * function, because it decides how counts, colours and line styles are laid out, so reading and
 * writing must use the same one. Style arrays are followed by the bit widths of the indices, and
 * records can only be decoded with the widths in force at that point. A record that brings new
 * styles replaces both, and the new arrays are kept in the shape's NewStyles in the order of those
 * records.
 */
#include "swf/define_shape.h"

#include <algorithm>
#include <optional>
#include <type_traits>

namespace swfgen {

namespace {

// A style array's count from which it takes the extended form (from
// DefineShape2 on; DefineShape's count is one byte).
constexpr uint32_t kExtendedCount = 0xFF;
// GRADIENT's count of records is 4 bits.
constexpr unsigned kMaxGradRecords = 15;

// Colours gain an alpha byte from DefineShape3 on. Readers and writers both ask here, so they
// agree on the size of a colour.
bool HasAlpha(uint8_t shapeVersion) { return shapeVersion >= 3; }

// Style indices are 1-based and unsigned: exactly wide enough for the
// largest index, no sign bit.
uint32_t IndexBits(size_t styleCount) {
  // Index 0 stays free for no style, so the largest index equals the count: 3 styles need 2 bits,
  // and 4 need 3.
  return BitsNeeded(static_cast<uint32_t>(styleCount), 0);
}

bool IsGradient(uint8_t type) {
  return type == kLinearGradientFill || type == kRadialGradientFill ||
         type == kFocalRadialGradientFill;
}

bool IsBitmap(uint8_t type) {
  // Relies on the bitmap fill types being consecutive values between these two constants.
  return type >= kRepeatingBitmapFill && type <= kNonSmoothedClippedBitmapFill;
}

// FILLSTYLEARRAY / LINESTYLEARRAY: the count, then each style. DefineShape
// has no extended count: players read its 0xFF as 255 styles.
template <class Styles, class WriteStyle>
void WriteStyleArray(SWFStream& stream, const Styles& styles,
                     uint8_t shapeVersion, WriteStyle writeStyle) {
  const auto count = static_cast<uint32_t>(styles.size());
  // From version 2 on, 0xFF announces a 16-bit count, so 255 styles must themselves take the long
  // form, FF FF 00, while 254 is the single byte FE. In version 1 the byte FF is the count 255.
  if (count < kExtendedCount || (count == kExtendedCount && shapeVersion < 2)) {
    stream.WriteU8(count);
  } else {
    stream.WriteU8(kExtendedCount);
    stream.WriteU16(count);
  }
  for (const auto& style : styles) writeStyle(stream, style);
}

size_t ReadStyleCount(SWFReader& reader, uint8_t shapeVersion) {
  const size_t count = reader.U8();
  // The 16-bit count is read just after the marker, and is accepted even when it would have fitted
  // in one byte.
  return count == kExtendedCount && shapeVersion >= 2 ? reader.U16() : count;
}

template <class Styles, class ReadStyle>
void ReadStyleArray(SWFReader& reader, uint8_t shapeVersion, Styles& styles,
                    ReadStyle readStyle) {
  const size_t count = ReadStyleCount(reader, shapeVersion);
  // The count comes straight from the input, so it is charged before reserve sizes memory by it.
  // Indexing yields a reference type, which is stripped to get the style type being charged for.
  reader.Charge<typename std::remove_reference_t<decltype(styles[0])>>(count);
  styles.reserve(count);
  for (size_t i = 0; i < count; ++i)
    styles.push_back(readStyle(reader, shapeVersion));
}

void WriteStyles(SWFStream& stream, const SWFFillStyles& fills,
                 const SWFLineStyles& lines, uint8_t shapeVersion) {
  // Fills go before lines, and ReadStyles relies on that order, as nothing in the bytes tells the
  // two arrays apart.
  WriteStyleArray(stream, fills, shapeVersion,
                  [&](SWFStream& s, const SWFFillStyle& f) {
                    WriteFillStyle(s, f, shapeVersion);
                  });
  WriteStyleArray(stream, lines, shapeVersion,
                  [&](SWFStream& s, const SWFLineStyle& l) {
                    WriteLineStyle(s, l, shapeVersion);
                  });
}

void ReadStyles(SWFReader& reader, uint8_t shapeVersion, SWFFillStyles& fills,
                SWFLineStyles& lines) {
  ReadStyleArray(reader, shapeVersion, fills, ReadFillStyle);
  ReadStyleArray(reader, shapeVersion, lines, ReadLineStyle);
}

void WriteGradient(SWFStream& stream, const SWFGradient& gradient, bool focal,
                   uint8_t shapeVersion) {
  // Records past the fifteenth are dropped. The count written and the loop use the same capped
  // number, so what is announced matches what follows.
  const auto count = static_cast<uint32_t>(
      std::min<size_t>(gradient.GradientRecords.size(), kMaxGradRecords));
  stream.WriteBits(gradient.SpreadMode, 2);
  stream.WriteBits(gradient.InterpolationMode, 2);
  stream.WriteBits(count, 4);
  for (uint32_t i = 0; i < count; ++i) {
    const SWFGradRecord& record = gradient.GradientRecords[i];
    stream.WriteU8(record.Ratio);
    WriteColor(stream, record.Color, HasAlpha(shapeVersion));
  }
  // FocalPoint is signed; the cast keeps its 16-bit pattern, so -1 goes out as 0xFFFF and S16
  // reads it back as -1.
  if (focal) stream.WriteU16(static_cast<uint16_t>(gradient.FocalPoint));
}

SWFGradient ReadGradient(SWFReader& reader, bool focal, uint8_t shapeVersion) {
  SWFGradient gradient;
  // Spread mode, interpolation mode and count share one byte, whose position is kept for the error
  // messages.
  const size_t at = reader.Offset();
  gradient.SpreadMode = static_cast<uint8_t>(reader.Bits(2));
  if (gradient.SpreadMode == 3)
    ThrowReadError(at, "a gradient with spread mode 3");
  gradient.InterpolationMode = static_cast<uint8_t>(reader.Bits(2));
  if (gradient.InterpolationMode > 1)
    ThrowReadError(at, "a gradient with interpolation mode " +
                           std::to_string(gradient.InterpolationMode));
  // Four bits hold at most 15, so every count that can be read also fits when written again.
  const unsigned count = reader.Bits(4);
  reader.Charge<SWFGradRecord>(count);
  for (unsigned i = 0; i < count; ++i) {
    SWFGradRecord record;
    record.Ratio = reader.U8();
    record.Color = ReadColor(reader, HasAlpha(shapeVersion));
    gradient.GradientRecords.push_back(record);
  }
  if (focal) gradient.FocalPoint = reader.S16();
  return gradient;
}

// The widths that follow style arrays of these counts.
SWFStyleBits WidthsFor(size_t fills, size_t lines) {
  // Five fills and one line give widths of 3 and 1.
  return {IndexBits(fills), IndexBits(lines)};
}

bool StartsNewStyles(const SWFShapeRecord& record) {
  // Other kinds of record give null here and so never start new styles.
  const auto* style = std::get_if<SWFStyleChangeRecord>(&record);
  return style != nullptr && style->StateNewStyles;
}

// The widths read after arrays: kept where they are not those that follow
// from the counts.
std::optional<SWFStyleBits> ReadWidths(SWFReader& reader, size_t fills,
                                       size_t lines) {
  SWFStyleBits widths;
  widths.numFillBits = reader.Bits(shape_bits::kNumFillBitsWidth);
  widths.numLineBits = reader.Bits(shape_bits::kNumLineBitsWidth);
  // An empty result means that the widths can be worked out from the counts. With 3 fills a width
  // of 2 is the derived one; if the file says 4 instead, the pair is kept so that writing gives
  // the same bits back.
  if (widths == WidthsFor(fills, lines)) return std::nullopt;
  return widths;
}

SWFStyleBits WidthsOf(const std::optional<SWFStyleBits>& kept, size_t fills,
                      size_t lines) {
  // Kept widths win over the counts, and they stay in force when styles are added to the arrays
  // later.
  return kept.value_or(WidthsFor(fills, lines));
}

void WriteStyleBits(BitPacker& bits, SWFStyleBits widths) {
  bits.Add(widths.numFillBits, shape_bits::kNumFillBitsWidth);
  bits.Add(widths.numLineBits, shape_bits::kNumLineBitsWidth);
}

// The new arrays of a shape as its records reach them.
class NewStyles final : public SWFNewStylesReader {
 public:
  NewStyles(SWFShapeWithStyle& shape, uint8_t version)
      : shape_(shape), version_(version) {}
  // Takes the arrays and then the widths, the order in which WriteShapeWithStyle puts them, and
  // returns the widths that the records after this point use. Each call appends one entry, so the
  // nth entry of NewStyles belongs to the nth record with StateNewStyles.
  SWFStyleBits Read(SWFReader& reader) override {
    reader.Charge<SWFShapeStyles>(1);
    SWFShapeStyles& styles = shape_.NewStyles.emplace_back();
    ReadStyles(reader, version_, styles.FillStyles, styles.LineStyles);
    const size_t fills = styles.FillStyles.size();
    const size_t lines = styles.LineStyles.size();
    styles.StyleBits = ReadWidths(reader, fills, lines);
    return WidthsOf(styles.StyleBits, fills, lines);
  }

 private:
  // Held by reference, so the shape must outlive this object; ReadShapeWithStyle keeps both as
  // locals.
  SWFShapeWithStyle& shape_;
  uint8_t version_;
};

}  // namespace

void WriteFillStyle(SWFStream& stream, const SWFFillStyle& style,
                    uint8_t shapeVersion) {
  // The type byte decides which fields follow, and fields that belong to other types are ignored.
  // Gradients and bitmaps share Matrix, but a bitmap has its id in front of it.
  stream.WriteU8(style.FillStyleType);
  if (style.FillStyleType == kSolidFill) {
    WriteColor(stream, style.Color, HasAlpha(shapeVersion));
  } else if (IsGradient(style.FillStyleType)) {
    WriteMatrix(stream, style.Matrix);
    WriteGradient(stream, style.Gradient,
                  style.FillStyleType == kFocalRadialGradientFill,
                  shapeVersion);
  } else if (IsBitmap(style.FillStyleType)) {
    stream.WriteU16(style.BitmapId);
    WriteMatrix(stream, style.Matrix);
  }
}

SWFFillStyle ReadFillStyle(SWFReader& reader, uint8_t shapeVersion) {
  const size_t at = reader.Offset();
  SWFFillStyle style;
  style.FillStyleType = reader.U8();
  if (style.FillStyleType == kSolidFill) {
    style.Color = ReadColor(reader, HasAlpha(shapeVersion));
  } else if (IsGradient(style.FillStyleType)) {
    style.Matrix = ReadMatrix(reader);
    style.Gradient = ReadGradient(
        reader, style.FillStyleType == kFocalRadialGradientFill, shapeVersion);
  } else if (IsBitmap(style.FillStyleType)) {
    style.BitmapId = reader.U16();
    style.Matrix = ReadMatrix(reader);
  } else {
    // The length of an unknown fill is not known, so no later style or record could be located;
    // reading stops here.
    ThrowReadError(at,
                   "fill style type " + std::to_string(style.FillStyleType));
  }
  return style;
}

// Two bytes of flags, then the miter limit if the join is a miter. The join style is 2 bits
// starting at bit 5 counted from the low end, so a plain miter join with all else zero gives 20 00
// and then the limit.
void WritePen(SWFStream& stream, const SWFLineStyle& style, bool hasFill) {
  stream.WriteBits(style.StartCapStyle, 2);
  stream.WriteBits(style.JoinStyle, 2);
  stream.WriteBits(hasFill, 1);
  stream.WriteBits(style.NoHScaleFlag, 1);
  stream.WriteBits(style.NoVScaleFlag, 1);
  stream.WriteBits(style.PixelHintingFlag, 1);
  stream.WriteBits(0, 5);  // reserved
  stream.WriteBits(style.NoClose, 1);
  stream.WriteBits(style.EndCapStyle, 2);
  if (style.JoinStyle == kMiterJoin) stream.WriteU16(style.MiterLimitFactor);
}

// Returns whether a fill follows in place of a colour. The model has no flag for it: an
// SWFLineStyle shows it by Fill being non-empty, from which WriteLineStyle derives the bit again.
bool ReadPen(SWFReader& reader, SWFLineStyle& style) {
  const size_t at = reader.Offset();
  style.StartCapStyle = static_cast<uint8_t>(reader.Bits(2));
  style.JoinStyle = static_cast<uint8_t>(reader.Bits(2));
  const bool hasFill = reader.Flag();
  style.NoHScaleFlag = reader.Flag();
  style.NoVScaleFlag = reader.Flag();
  style.PixelHintingFlag = reader.Flag();
  reader.Bits(5);  // reserved
  style.NoClose = reader.Flag();
  style.EndCapStyle = static_cast<uint8_t>(reader.Bits(2));
  // Two bits can also hold 3, which is neither a cap nor a join style.
  if (style.StartCapStyle > kSquareCap || style.EndCapStyle > kSquareCap)
    ThrowReadError(at, "a line style with cap style 3");
  if (style.JoinStyle > kMiterJoin)
    ThrowReadError(at, "a line style with join style 3");
  // Must use the join style just read, as the field is absent for other joins.
  if (style.JoinStyle == kMiterJoin) style.MiterLimitFactor = reader.U16();
  return hasFill;
}

void WriteLineStyle(SWFStream& stream, const SWFLineStyle& style,
                    uint8_t shapeVersion) {
  stream.WriteU16(style.Width);
  // Before version 4 a line is just a width and a colour, so the pen settings and Fill are not
  // written.
  if (shapeVersion < 4) {
    WriteColor(stream, style.Color, HasAlpha(shapeVersion));
    return;
  }
  WritePen(stream, style, !style.Fill.empty());
  // A line has either a fill or a colour, never both. Fill is a vector but holds at most one style
  // when read, and its first element is the one written.
  if (!style.Fill.empty())
    WriteFillStyle(stream, style.Fill.front(), shapeVersion);
  else
    WriteColor(stream, style.Color, true);
}

SWFLineStyle ReadLineStyle(SWFReader& reader, uint8_t shapeVersion) {
  SWFLineStyle style;
  style.Width = reader.U16();
  if (shapeVersion < 4) {
    style.Color = ReadColor(reader, HasAlpha(shapeVersion));
    return style;
  }
  if (ReadPen(reader, style)) {
    // From version 4 on, the pen's flag decides which of the two follows, so it has to be read
    // first.
    reader.Charge<SWFFillStyle>(1);
    style.Fill.push_back(ReadFillStyle(reader, shapeVersion));
  } else {
    style.Color = ReadColor(reader, true);
  }
  return style;
}

uint16_t SWFShapeWithStyle::AddFillStyle(const SWFFillStyle& style) {
  FillStyles.push_back(style);
  // The size after the insertion is the 1-based index of the new style: the first call returns 1.
  // Equal styles are not merged, so adding one twice gives two indices.
  return static_cast<uint16_t>(FillStyles.size());
}

uint16_t SWFShapeWithStyle::AddLineStyle(const SWFLineStyle& style) {
  LineStyles.push_back(style);
  return static_cast<uint16_t>(LineStyles.size());
}

uint32_t NumFillBits(const SWFShapeWithStyle& shape) {
  // Counts the shape's first arrays alone; widths kept in StyleBits and the arrays in NewStyles
  // play no part.
  return IndexBits(shape.FillStyles.size());
}

uint32_t NumLineBits(const SWFShapeWithStyle& shape) {
  return IndexBits(shape.LineStyles.size());
}

// The records start on the byte boundary after the widths; the end
// record's alignment closes them. A record with StateNewStyles is followed
// by its arrays, on a byte boundary, and the widths for the records after
// it.
void WriteShapeWithStyle(SWFStream& stream, const SWFShapeWithStyle& shape,
                         uint8_t shapeVersion) {
  WriteStyles(stream, shape.FillStyles, shape.LineStyles, shapeVersion);
  SWFStyleBits widths = WidthsOf(shape.StyleBits, shape.FillStyles.size(),
                                 shape.LineStyles.size());
  BitPacker bits(stream);
  WriteStyleBits(bits, widths);
  size_t nextStyles = 0;
  for (const SWFShapeRecord& record : shape.ShapeRecords) {
    // A record that starts new styles is itself written with the old widths; the new ones apply
    // from the next record on.
    WriteShapeRecord(bits, record, widths.numFillBits, widths.numLineBits);
    if (!StartsNewStyles(record)) continue;
    // Stands in when there are more such records than entries in NewStyles. It writes two empty
    // arrays, which keeps the layout readable.
    static const SWFShapeStyles kNone;
    const SWFShapeStyles& styles = nextStyles < shape.NewStyles.size()
                                       ? shape.NewStyles[nextStyles++]
                                       : kNone;
    // The packer and WriteStyles write to the same stream, so the packer's unfinished byte has to
    // be completed before the arrays go out, or the bits and bytes would mix.
    bits.Align();
    WriteStyles(stream, styles.FillStyles, styles.LineStyles, shapeVersion);
    widths = WidthsOf(styles.StyleBits, styles.FillStyles.size(),
                      styles.LineStyles.size());
    WriteStyleBits(bits, widths);
  }
  bits.Align();
}

SWFShapeWithStyle ReadShapeWithStyle(SWFReader& reader, uint8_t shapeVersion) {
  SWFShapeWithStyle shape;
  ReadStyles(reader, shapeVersion, shape.FillStyles, shape.LineStyles);
  const size_t fills = shape.FillStyles.size();
  const size_t lines = shape.LineStyles.size();
  shape.StyleBits = ReadWidths(reader, fills, lines);
  NewStyles newStyles(shape, shapeVersion);
  // The records are decoded with the first widths until one brings new styles; newStyles then
  // reads the arrays and supplies the widths that follow.
  ReadShapeRecords(reader, WidthsOf(shape.StyleBits, fills, lines),
                   shape.ShapeRecords, &newStyles);
  return shape;
}

TagCode SWFDefineShape::Code() const {
  switch (ShapeVersion) {
    case 2:
      return TagCode::DefineShape2;
    case 3:
      return TagCode::DefineShape3;
    case 4:
      return TagCode::DefineShape4;
    // Version 1, and any value not listed, is written as DefineShape.
    default:
      return TagCode::DefineShape;
  }
}

void SWFDefineShape::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(id_);  // ShapeId
  WriteRect(body, ShapeBounds);
  // EdgeBounds and the stroke flags exist from version 4 on; for earlier versions they are not
  // written and keep their defaults when read.
  if (ShapeVersion >= 4) {
    WriteRect(body, EdgeBounds);
    // The winding rule is bit 2, non-scaling strokes bit 1 and scaling strokes bit 0, so winding
    // rule plus scaling strokes gives 5. ReadDefineShape tests the same bits.
    body.WriteU8(static_cast<uint8_t>(UsesFillWindingRule << 2 |
                                      UsesNonScalingStrokes << 1 |
                                      UsesScalingStrokes));
  }
  WriteShapeWithStyle(body, Shapes, ShapeVersion);
  WriteTagBody(stream, Code(), body);
}

SWFDefineShape ReadDefineShape(SWFReader& reader, uint8_t shapeVersion) {
  SWFDefineShape shape;
  // Stored so that Write later picks the same tag code and layout that were read.
  shape.ShapeVersion = shapeVersion;
  shape.SetId(reader.U16());
  shape.ShapeBounds = ReadRect(reader);
  if (shapeVersion >= 4) {
    shape.EdgeBounds = ReadRect(reader);
    const uint8_t flags = reader.U8();  // five reserved bits first
    shape.UsesFillWindingRule = flags & 0x04;
    shape.UsesNonScalingStrokes = flags & 0x02;
    shape.UsesScalingStrokes = flags & 0x01;
  }
  shape.Shapes = ReadShapeWithStyle(reader, shapeVersion);
  return shape;
}

}  // namespace swfgen
