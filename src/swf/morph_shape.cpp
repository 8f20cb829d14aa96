/*
 * Converts a morph shape between its tag bytes and its model, and blends its two ends into an
 * ordinary shape. The write and read helpers come in pairs that handle the same fields in the same
 * order, so a change to one needs the matching change in the other. Write puts the styles and both
 * edge lists in one stream, whose length midway gives the Offset field. ReadDefineMorphShape uses
 * that field to bound the start edges and find the end edges. MorphAt works on the model alone: it
 * turns the ratio into a fraction and passes it through the Mix helpers to styles, bounds and
 * paired edges.
 */
#include "swf/morph_shape.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace swfgen {
namespace {

constexpr uint32_t kExtendedCount = 0xFF;

bool IsGradient(uint8_t type) {
  return type == kLinearGradientFill || type == kRadialGradientFill ||
         type == kFocalRadialGradientFill;
}

// Tests a range, so the bitmap type codes between these two constants must all be bitmap fills.
bool IsBitmap(uint8_t type) {
  return type >= kRepeatingBitmapFill && type <= kNonSmoothedClippedBitmapFill;
}

// A count below 255 takes one byte; from 255 on, the byte 0xFF announces a 16-bit count. So 254 is
// FE, while 255 itself needs the long form: FF, then FF 00.
void WriteCount(SWFStream& stream, size_t count) {
  if (count < kExtendedCount) {
    stream.WriteU8(static_cast<uint32_t>(count));
  } else {
    stream.WriteU8(kExtendedCount);
    stream.WriteU16(static_cast<uint32_t>(count));
  }
}

size_t ReadCount(SWFReader& reader) {
  const size_t count = reader.U8();
  return count == kExtendedCount ? reader.U16() : count;
}

void WriteMorphFill(SWFStream& stream, const SWFMorphFillStyle& fill) {
  stream.WriteU8(fill.FillStyleType);
  if (fill.FillStyleType == kSolidFill) {
    WriteRGBA(stream, fill.StartColor);
    WriteRGBA(stream, fill.EndColor);
  } else if (IsGradient(fill.FillStyleType)) {
    WriteMatrix(stream, fill.StartMatrix);
    WriteMatrix(stream, fill.EndMatrix);
    // Modes go in the upper four bits and the record count in the lower four: modes 4 with 3
    // records give 0x43.
    stream.WriteU8(static_cast<uint32_t>(fill.GradientModes << 4 |
                                         (fill.Gradient.size() & 0x0F)));
    for (const SWFMorphGradRecord& r : fill.Gradient) {
      stream.WriteU8(r.StartRatio);
      WriteRGBA(stream, r.StartColor);
      stream.WriteU8(r.EndRatio);
      WriteRGBA(stream, r.EndColor);
    }
    if (fill.FillStyleType == kFocalRadialGradientFill) {
      // The signed focal points go out as their raw 16 bits, which S16 turns back into the same
      // value: -256 is written as 0xFF00.
      stream.WriteU16(static_cast<uint16_t>(fill.StartFocalPoint));
      stream.WriteU16(static_cast<uint16_t>(fill.EndFocalPoint));
    }
  } else if (IsBitmap(fill.FillStyleType)) {
    stream.WriteU16(fill.BitmapId);
    WriteMatrix(stream, fill.StartMatrix);
    WriteMatrix(stream, fill.EndMatrix);
  }
}

SWFMorphFillStyle ReadMorphFill(SWFReader& reader) {
  SWFMorphFillStyle fill;
  // Taken before the type byte is read, so that the error for an unknown type points at that byte.
  const size_t at = reader.Offset();
  fill.FillStyleType = reader.U8();
  if (fill.FillStyleType == kSolidFill) {
    fill.StartColor = ReadRGBA(reader);
    fill.EndColor = ReadRGBA(reader);
  } else if (IsGradient(fill.FillStyleType)) {
    fill.StartMatrix = ReadMatrix(reader);
    fill.EndMatrix = ReadMatrix(reader);
    const uint8_t countByte = reader.U8();
    fill.GradientModes = countByte >> 4;
    const size_t count = countByte & 0x0F;
    // Charged from the count before any record is stored, so a budget that is too small stops the
    // read before the vector grows.
    reader.Charge<SWFMorphGradRecord>(count);
    for (size_t i = 0; i < count; ++i) {
      SWFMorphGradRecord r;
      r.StartRatio = reader.U8();
      r.StartColor = ReadRGBA(reader);
      r.EndRatio = reader.U8();
      r.EndColor = ReadRGBA(reader);
      fill.Gradient.push_back(r);
    }
    if (fill.FillStyleType == kFocalRadialGradientFill) {
      fill.StartFocalPoint = reader.S16();
      fill.EndFocalPoint = reader.S16();
    }
  } else if (IsBitmap(fill.FillStyleType)) {
    fill.BitmapId = reader.U16();
    fill.StartMatrix = ReadMatrix(reader);
    fill.EndMatrix = ReadMatrix(reader);
  } else {
    // The type decides which fields follow, so after an unknown one there is no telling where the
    // next style starts.
    ThrowReadError(
        at, "morph fill style type " + std::to_string(fill.FillStyleType));
  }
  return fill;
}

// Version 1 has widths and colours only. From version 2 a pen follows the widths, and its flag
// says whether a fill replaces the two colours; ReadMorphLine branches on that same flag.
void WriteMorphLine(SWFStream& stream, const SWFMorphLineStyle& line,
                    uint8_t version) {
  stream.WriteU16(line.StartWidth);
  stream.WriteU16(line.EndWidth);
  if (version >= 2) {
    WritePen(stream, line.Pen, !line.Fill.empty());
    if (!line.Fill.empty()) return WriteMorphFill(stream, line.Fill.front());
  }
  WriteRGBA(stream, line.StartColor);
  WriteRGBA(stream, line.EndColor);
}

SWFMorphLineStyle ReadMorphLine(SWFReader& reader, uint8_t version) {
  SWFMorphLineStyle line;
  line.StartWidth = reader.U16();
  line.EndWidth = reader.U16();
  if (version >= 2 && ReadPen(reader, line.Pen)) {
    reader.Charge<SWFMorphFillStyle>(1);
    line.Fill.push_back(ReadMorphFill(reader));
    return line;
  }
  line.StartColor = ReadRGBA(reader);
  line.EndColor = ReadRGBA(reader);
  return line;
}

// Style indices run from 0 (no style) up to count, so the field must hold count itself: 3 styles
// take 2 bits, 4 take 3.
uint32_t IndexBits(size_t count) {
  return BitsNeeded(static_cast<uint32_t>(count), 0);
}

// Part way, t of the way from a to b.
double Mix(double a, double b, double t) { return a + (b - a) * t; }
// Rounds to the nearest integer, halves away from zero. With t from 0 to 1 the result stays
// between a and b, so narrowing it back to the type of the ends loses nothing.
int32_t MixInt(int32_t a, int32_t b, double t) {
  return static_cast<int32_t>(std::lround(Mix(a, b, t)));
}
uint8_t MixByte(uint8_t a, uint8_t b, double t) {
  return static_cast<uint8_t>(std::lround(Mix(a, b, t)));
}
SWFRGBA MixColor(SWFRGBA a, SWFRGBA b, double t) {
  return {MixByte(a.Red, b.Red, t), MixByte(a.Green, b.Green, t),
          MixByte(a.Blue, b.Blue, t), MixByte(a.Alpha, b.Alpha, t)};
}
// A part that a matrix leaves out stands for its identity value, so it is filled in before mixing.
// An absent scale counts as 1 << 16 (1.0 in 16.16); mixed half way with 2.0 it gives 98304, or
// 1.5, where a default of zero would shrink the fill. The result carries all three parts, even if
// neither end had them.
SWFMatrix MixMatrix(const SWFMatrix& a, const SWFMatrix& b, double t) {
  const SWFScale sa = a.Scale.value_or(SWFScale{1 << 16, 1 << 16});
  const SWFScale sb = b.Scale.value_or(SWFScale{1 << 16, 1 << 16});
  const SWFRotate ra = a.Rotate.value_or(SWFRotate{});
  const SWFRotate rb = b.Rotate.value_or(SWFRotate{});
  SWFMatrix m;
  m.Scale = SWFScale{MixInt(sa.ScaleX, sb.ScaleX, t),
                     MixInt(sa.ScaleY, sb.ScaleY, t)};
  m.Rotate = SWFRotate{MixInt(ra.RotateSkew0, rb.RotateSkew0, t),
                       MixInt(ra.RotateSkew1, rb.RotateSkew1, t)};
  const SWFTranslate ta = a.Translate.value_or(SWFTranslate{});
  const SWFTranslate tb = b.Translate.value_or(SWFTranslate{});
  m.Translate = SWFTranslate{MixInt(ta.TranslateX, tb.TranslateX, t),
                             MixInt(ta.TranslateY, tb.TranslateY, t)};
  return m;
}

// Mixes every field whatever the fill type; those the type does not use just mix their defaults.
SWFFillStyle FillAt(const SWFMorphFillStyle& f, double t) {
  SWFFillStyle fill;
  fill.FillStyleType = f.FillStyleType;
  fill.Color = MixColor(f.StartColor, f.EndColor, t);
  fill.Matrix = MixMatrix(f.StartMatrix, f.EndMatrix, t);
  fill.BitmapId = f.BitmapId;
  // Of the four mode bits the upper two are the spread, held to at most 2, and the lowest is the
  // interpolation: 0101 gives spread 1 and interpolation 1.
  fill.Gradient.SpreadMode = std::min<uint8_t>(f.GradientModes >> 2, 2);
  fill.Gradient.InterpolationMode = f.GradientModes & 1;
  fill.Gradient.FocalPoint =
      static_cast<int16_t>(MixInt(f.StartFocalPoint, f.EndFocalPoint, t));
  for (const SWFMorphGradRecord& r : f.Gradient)
    fill.Gradient.GradientRecords.push_back(
        {MixByte(r.StartRatio, r.EndRatio, t),
         MixColor(r.StartColor, r.EndColor, t)});
  return fill;
}

// A straight edge as the curve it is, its control half way.
SWFCurvedEdgeRecord AsCurve(const SWFShapeRecord& record) {
  if (const auto* curve = std::get_if<SWFCurvedEdgeRecord>(&record))
    return *curve;
  const auto& line = std::get<SWFStraightEdgeRecord>(record);
  // The anchor takes what the halving leaves over, so the curve ends exactly where the line did: a
  // delta of 7 splits into 3 and 4.
  const int32_t cx = line.DeltaX / 2, cy = line.DeltaY / 2;
  return {cx, cy, line.DeltaX - cx, line.DeltaY - cy};
}

bool IsEdge(const SWFShapeRecord& record) {
  return std::holds_alternative<SWFStraightEdgeRecord>(record) ||
         std::holds_alternative<SWFCurvedEdgeRecord>(record);
}

}  // namespace

void SWFDefineMorphShape::Write(SWFStream& stream) const {
  // Built apart from stream because the tag's header, which comes first, needs the body's length.
  SWFStream body;
  body.WriteU16(id_);
  WriteRect(body, StartBounds);
  WriteRect(body, EndBounds);
  if (Version >= 2) {
    WriteRect(body, StartEdgeBounds);
    WriteRect(body, EndEdgeBounds);
    body.WriteU8(
        static_cast<uint32_t>(UsesNonScalingStrokes << 1 | UsesScalingStrokes));
  }
  SWFStream rest;  // after Offset, which counts up to EndEdges
  WriteCount(rest, FillStyles.size());
  for (const SWFMorphFillStyle& f : FillStyles) WriteMorphFill(rest, f);
  WriteCount(rest, LineStyles.size());
  for (const SWFMorphLineStyle& l : LineStyles)
    WriteMorphLine(rest, l, Version);
  // Each with the index widths it was read with, or those its styles
  // take (none for the end's, which only moves and draws).
  const SWFStyleBits start = StartEdges.StyleBits.value_or(
      SWFStyleBits{IndexBits(FillStyles.size()), IndexBits(LineStyles.size())});
  WriteShape(rest, StartEdges, start.numFillBits, start.numLineBits);
  // Offset counts whole bytes, so the start edges are padded to a byte boundary before the length
  // is taken.
  rest.Align();
  // Must come before the end edges join the same stream: at this point its length is exactly the
  // styles plus the start edges.
  body.WriteU32(rest.Completed());
  const SWFStyleBits end = EndEdges.StyleBits.value_or(SWFStyleBits{});
  WriteShape(rest, EndEdges, end.numFillBits, end.numLineBits);
  rest.Align();
  body.WriteBytes(rest.Data(), rest.Completed());
  WriteTagBody(stream, Code(), body);
}

SWFDefineMorphShape ReadDefineMorphShape(SWFReader& reader, uint8_t version) {
  SWFDefineMorphShape morph;
  morph.Version = version;
  morph.SetId(reader.U16());
  morph.StartBounds = ReadRect(reader);
  morph.EndBounds = ReadRect(reader);
  if (version >= 2) {
    morph.StartEdgeBounds = ReadRect(reader);
    morph.EndEdgeBounds = ReadRect(reader);
    const uint8_t flags = reader.U8();
    morph.UsesNonScalingStrokes = flags & 0x02;
    morph.UsesScalingStrokes = flags & 0x01;
  }
  // Both errors about the end edges' position point at the Offset field itself.
  const size_t at = reader.Offset();
  const uint32_t offset = reader.U32();
  // Offset counts from the byte after its own field, where the reader now stands.
  const size_t endEdges = reader.Offset() + offset;
  if (offset > reader.Remaining())
    ThrowReadError(at, "the end edges start " + std::to_string(offset) +
                           " bytes on, past the tag's end");
  const size_t fills = ReadCount(reader);
  reader.Charge<SWFMorphFillStyle>(fills);
  for (size_t i = 0; i < fills; ++i)
    morph.FillStyles.push_back(ReadMorphFill(reader));
  const size_t lines = ReadCount(reader);
  reader.Charge<SWFMorphLineStyle>(lines);
  for (size_t i = 0; i < lines; ++i)
    morph.LineStyles.push_back(ReadMorphLine(reader, version));
  // Styles that ran past the end edges' position would make the unsigned subtraction below wrap to
  // a huge length.
  if (reader.Offset() > endEdges)
    ThrowReadError(at, "the end edges start inside the styles");
  // Start edges get a reader of their own that stops at the end edges. Taking it also moves the
  // main reader there, past any bytes the start edges leave unread.
  SWFReader start = reader.Sub(endEdges - reader.Offset());
  morph.StartEdges = ReadShape(start, {IndexBits(fills), IndexBits(lines)});
  morph.EndEdges = ReadShape(reader, {0, 0});
  return morph;
}

// Walks the start's records in order while e keeps the place in the end's. When a pair does not
// match it returns false at once, leaving out partly filled.
bool MorphAt(const SWFDefineMorphShape& morph, uint16_t ratio,
             SWFDefineShape& out) {
  // Dividing by 65535 rather than 65536 makes the highest ratio exactly 1, so the end shape is
  // reached without a remainder.
  const double t = ratio / 65535.0;
  out = SWFDefineShape{};
  out.SetId(morph.GetId());
  out.ShapeVersion = morph.Version >= 2 ? 4 : 3;
  const auto rect = [t](const SWFRect& a, const SWFRect& b) {
    return SWFRect{MixInt(a.Xmin, b.Xmin, t), MixInt(a.Xmax, b.Xmax, t),
                   MixInt(a.Ymin, b.Ymin, t), MixInt(a.Ymax, b.Ymax, t)};
  };
  out.ShapeBounds = rect(morph.StartBounds, morph.EndBounds);
  out.EdgeBounds = rect(morph.StartEdgeBounds, morph.EndEdgeBounds);
  for (const SWFMorphFillStyle& f : morph.FillStyles)
    out.Shapes.FillStyles.push_back(FillAt(f, t));
  for (const SWFMorphLineStyle& l : morph.LineStyles) {
    // The pen supplies caps, joins and flags; its width, colour and fill are then replaced by the
    // mixed ones.
    SWFLineStyle line = l.Pen;
    line.Width = static_cast<uint16_t>(MixInt(l.StartWidth, l.EndWidth, t));
    line.Color = MixColor(l.StartColor, l.EndColor, t);
    line.Fill.clear();
    for (const SWFMorphFillStyle& f : l.Fill) line.Fill.push_back(FillAt(f, t));
    out.Shapes.LineStyles.push_back(line);
  }
  // The start's records, each edge paired with the end's next edge and
  // each move with the end's next move.
  const SWFShapeRecords& end = morph.EndEdges.ShapeRecords;
  size_t e = 0;
  for (const SWFShapeRecord& record : morph.StartEdges.ShapeRecords) {
    if (std::holds_alternative<SWFEndShapeRecord>(record)) break;
    if (const auto* change = std::get_if<SWFStyleChangeRecord>(&record)) {
      SWFStyleChangeRecord mixed = *change;
      // The styles are the two lists filled above, so no record may announce new ones.
      mixed.StateNewStyles = false;
      // Only a move uses up an end record. A change that just selects styles has no counterpart
      // there and passes through with e unmoved.
      if (change->MoveTo) {
        const auto* to = e < end.size()
                             ? std::get_if<SWFStyleChangeRecord>(&end[e])
                             : nullptr;
        if (!to || !to->MoveTo) return false;
        ++e;
        mixed.MoveTo = SWFMoveTo{
            MixInt(change->MoveTo->MoveDeltaX, to->MoveTo->MoveDeltaX, t),
            MixInt(change->MoveTo->MoveDeltaY, to->MoveTo->MoveDeltaY, t)};
      }
      out.Shapes.ShapeRecords.push_back(mixed);
      continue;
    }
    // The end may move where the start does not: its pen goes on there.
    while (e < end.size() &&
           std::holds_alternative<SWFStyleChangeRecord>(end[e]))
      ++e;
    // Fails when the end has run out of edges, or its end record comes first.
    if (e >= end.size() || !IsEdge(end[e])) return false;
    const SWFShapeRecord& other = end[e++];
    if (std::holds_alternative<SWFStraightEdgeRecord>(record) &&
        std::holds_alternative<SWFStraightEdgeRecord>(other)) {
      const auto& a = std::get<SWFStraightEdgeRecord>(record);
      const auto& b = std::get<SWFStraightEdgeRecord>(other);
      out.Shapes.ShapeRecords.push_back(SWFStraightEdgeRecord{
          MixInt(a.DeltaX, b.DeltaX, t), MixInt(a.DeltaY, b.DeltaY, t)});
      continue;
    }
    // Reached when at least one side is curved. A straight partner becomes a curve so that control
    // and anchor can be mixed separately: a line of (10, 0) enters as control (5, 0) and anchor
    // (5, 0).
    const SWFCurvedEdgeRecord a = AsCurve(record), b = AsCurve(other);
    out.Shapes.ShapeRecords.push_back(
        SWFCurvedEdgeRecord{MixInt(a.ControlDeltaX, b.ControlDeltaX, t),
                            MixInt(a.ControlDeltaY, b.ControlDeltaY, t),
                            MixInt(a.AnchorDeltaX, b.AnchorDeltaX, t),
                            MixInt(a.AnchorDeltaY, b.AnchorDeltaY, t)});
  }
  // The loop stops before copying the start's end record, so the list gets its single terminator
  // here, even if the start had none.
  out.Shapes.ShapeRecords.push_back(SWFEndShapeRecord{});
  return true;
}

}  // namespace swfgen
