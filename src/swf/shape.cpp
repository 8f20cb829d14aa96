/*
 * Turns shape records into SWF bit fields and back. Writing starts at WriteShape, which puts the
 * two style-index widths first and then sends each record through WriteShapeRecord to the writer
 * of its kind, all sharing one BitPacker. Reading mirrors this: ReadShape takes the widths, and
 * ReadShapeRecords loops over ReadShapeRecord until the end record. Flags and delta widths are not
 * stored in the records, so the writers derive them from the values each time.
 */
#include "swf/shape.h"

#include "swf/overloaded.h"

namespace swfgen {

namespace {

using shape_bits::EdgeBits;

// The widest edge deltas (17 bits, what the NumBits field holds) keep a
// whole edge record within two runs of BitPacker::AddRun.
constexpr uint32_t kNumBitsMask = (1u << kEdgeNumBitsWidth) - 1;

// An edge record's head: TypeFlag and StraightFlag, NumBits, and for a
// straight edge GeneralLineFlag.
constexpr unsigned kStraightHeadBits = 2 + kEdgeNumBitsWidth + 1;
constexpr unsigned kCurvedHeadBits = 2 + kEdgeNumBitsWidth;

// v as an n-bit two's-complement field.
uint64_t Field(int32_t v, uint32_t n) {
  // The mask keeps a negative value's upper sign bits out of the fields joined above it, since
  // AddRun does not mask: -3 in 4 bits becomes 0b1101.
  return static_cast<uint32_t>(v) & LowBits(n);
}

}  // namespace

uint32_t MoveBits(const SWFMoveTo& move) {
  // Deltas 100 and -20 or to 116, which has 7 significant bits, so both take 8 with the sign. Two
  // zero deltas still take 1 bit. The cap keeps the width itself within the MoveBits field.
  return std::min(
      shape_bits::SignedBits(shape_bits::Magnitude(move.MoveDeltaX) |
                             shape_bits::Magnitude(move.MoveDeltaY)),
      shape_bits::kMaxMoveBits);
}

uint32_t NumBits(const SWFStraightEdgeRecord& edge) {
  // The two zeros stand in for the deltas a straight edge lacks; or-ed in, they cannot widen the
  // result.
  return EdgeBits(edge.DeltaX, edge.DeltaY, 0, 0);
}

uint32_t NumBits(const SWFCurvedEdgeRecord& edge) {
  return EdgeBits(edge.ControlDeltaX, edge.ControlDeltaY, edge.AnchorDeltaX,
                  edge.AnchorDeltaY);
}

void WriteStyleChangeRecord(BitPacker& bits, const SWFStyleChangeRecord& record,
                            unsigned numFillBits, unsigned numLineBits) {
  // At least one of the five flags after this bit must be set, because six zero bits are the end
  // record.
  bits.Add(0, 1);  // TypeFlag: non-edge record
  bits.Add(record.StateNewStyles ? 1 : 0, 1);
  bits.Add(record.LineStyle ? 1 : 0, 1);
  bits.Add(record.FillStyle1 ? 1 : 0, 1);
  bits.Add(record.FillStyle0 ? 1 : 0, 1);
  bits.Add(record.MoveTo ? 1 : 0, 1);
  if (const auto& move = record.MoveTo) {
    const uint32_t n = MoveBits(*move);
    bits.Add(n, shape_bits::kMoveBitsWidth);
    // No Field call is needed here: Add masks the value to n bits itself.
    bits.Add(static_cast<uint32_t>(move->MoveDeltaX), n);
    bits.Add(static_cast<uint32_t>(move->MoveDeltaY), n);
  }
  // The indices follow in the reverse order of their flags: FillStyle0, FillStyle1, LineStyle. An
  // index wider than its width loses its high bits, and a width of 0 writes nothing.
  if (record.FillStyle0) bits.Add(*record.FillStyle0, numFillBits);
  if (record.FillStyle1) bits.Add(*record.FillStyle1, numFillBits);
  if (record.LineStyle) bits.Add(*record.LineStyle, numLineBits);
}

// Edges are nearly every record of a glyph: a record is joined here into
// one or two runs. Deltas wider than the format's 17 bits are cut to them,
// as the stream cuts any field.
void WriteStraightEdgeRecord(BitPacker& bits,
                             const SWFStraightEdgeRecord& record) {
  const uint32_t n = NumBits(record);
  const bool general = GeneralLineFlag(record);
  const bool vertical = VertLineFlag(record);
  // TypeFlag 1, StraightFlag 1, NumBits, GeneralLineFlag
  const uint64_t head = uint64_t{0b11} << (kEdgeNumBitsWidth + 1) |
                        uint64_t{(n - kEdgeNumBitsOffset) & kNumBitsMask} << 1 |
                        (general ? 1 : 0);
  // For deltas 5 and -3, n is 4: the head is followed by 0101 and 1101, 15 bits in all. At the
  // widest, 7 + 34 = 41 bits still fit one run.
  if (general) {
    bits.AddRun(
        head << 2 * n | Field(record.DeltaX, n) << n | Field(record.DeltaY, n),
        kStraightHeadBits + 2 * n);
    return;
  }
  // VertLineFlag, then the one delta: DeltaY of a vertical line, DeltaX of
  // a horizontal one.
  const int32_t delta = vertical ? record.DeltaY : record.DeltaX;
  // An edge with both deltas 0 also comes here, as a vertical line of length 0.
  bits.AddRun((head << 1 | (vertical ? 1 : 0)) << n | Field(delta, n),
              kStraightHeadBits + 1 + n);
}

void WriteCurvedEdgeRecord(BitPacker& bits, const SWFCurvedEdgeRecord& record) {
  const uint32_t n = NumBits(record);
  // TypeFlag 1, StraightFlag 0 (a curve), NumBits
  const uint64_t head = uint64_t{0b10} << kEdgeNumBitsWidth |
                        ((n - kEdgeNumBitsOffset) & kNumBitsMask);
  // Head and control point take up to 40 bits and the anchor up to 34. Together they would exceed
  // the 57 bits of one run, hence the split.
  bits.AddRun(head << 2 * n | Field(record.ControlDeltaX, n) << n |
                  Field(record.ControlDeltaY, n),
              kCurvedHeadBits + 2 * n);
  bits.AddRun(
      Field(record.AnchorDeltaX, n) << n | Field(record.AnchorDeltaY, n),
      2 * n);
}

void WriteEndShapeRecord(BitPacker& bits) {
  // TypeFlag 0 with all five state flags clear marks the end.
  bits.Add(0, 6);
  // This flushes the packer before padding the stream, so the padding lands behind the record's
  // own bits.
  bits.Align();
}

void WriteShapeRecord(BitPacker& bits, const SWFShapeRecord& record,
                      unsigned numFillBits, unsigned numLineBits) {
  std::visit(
      Overloaded{[&](const SWFStyleChangeRecord& style) {
                   WriteStyleChangeRecord(bits, style, numFillBits,
                                          numLineBits);
                 },
                 [&](const SWFStraightEdgeRecord& edge) {
                   WriteStraightEdgeRecord(bits, edge);
                 },
                 [&](const SWFCurvedEdgeRecord& edge) {
                   WriteCurvedEdgeRecord(bits, edge);
                 },
                 [&](const SWFEndShapeRecord&) { WriteEndShapeRecord(bits); }},
      record);
}

void WriteShape(SWFStream& stream, const SWFShape& shape, unsigned numFillBits,
                unsigned numLineBits) {
  // The packer holds bits back until it flushes, at the latest in its destructor, so nothing may
  // write to stream directly before this function returns. Byte alignment comes from the end
  // record in the list, not from here.
  BitPacker bits(stream);
  // The widths are the caller's; shape.StyleBits is not consulted. They must be at most 15 to fit
  // these 4-bit fields, as the records' indices are written with the same values.
  bits.Add(numFillBits, shape_bits::kNumFillBitsWidth);
  bits.Add(numLineBits, shape_bits::kNumLineBitsWidth);
  for (const SWFShapeRecord& record : shape.ShapeRecords)
    WriteShapeRecord(bits, record, numFillBits, numLineBits);
}

namespace {

// The five state flags of a non-edge record, StateNewStyles first.
constexpr unsigned kNewStyles = 0x10, kLineStyle = 0x08, kFillStyle1 = 0x04,
                   kFillStyle0 = 0x02, kMoveTo = 0x01;

SWFStraightEdgeRecord ReadStraightEdge(SWFReader& reader, unsigned n) {
  SWFStraightEdgeRecord edge;
  // A delta the stream leaves out keeps its default of 0, which is what makes the writer choose
  // the short form again.
  if (reader.Flag()) {  // GeneralLineFlag
    edge.DeltaX = reader.SignedBits(n);
    edge.DeltaY = reader.SignedBits(n);
  } else if (reader.Flag()) {  // VertLineFlag
    edge.DeltaY = reader.SignedBits(n);
  } else {
    edge.DeltaX = reader.SignedBits(n);
  }
  return edge;
}

SWFCurvedEdgeRecord ReadCurvedEdge(SWFReader& reader, unsigned n) {
  SWFCurvedEdgeRecord edge;
  edge.ControlDeltaX = reader.SignedBits(n);
  edge.ControlDeltaY = reader.SignedBits(n);
  edge.AnchorDeltaX = reader.SignedBits(n);
  edge.AnchorDeltaY = reader.SignedBits(n);
  return edge;
}

SWFStyleChangeRecord ReadStyleChange(SWFReader& reader, unsigned flags,
                                     SWFStyleBits bits) {
  SWFStyleChangeRecord record;
  // The flags come first in the stream and are already consumed; the parts must be read in the
  // order the writer puts them: move, fills, line.
  if (flags & kMoveTo) {
    const unsigned n = reader.Bits(shape_bits::kMoveBitsWidth);
    SWFMoveTo move;
    move.MoveDeltaX = reader.SignedBits(n);
    move.MoveDeltaY = reader.SignedBits(n);
    record.MoveTo = move;
  }
  const auto index = [&](unsigned n) {
    return static_cast<uint16_t>(reader.Bits(n));
  };
  if (flags & kFillStyle0) record.FillStyle0 = index(bits.numFillBits);
  if (flags & kFillStyle1) record.FillStyle1 = index(bits.numFillBits);
  if (flags & kLineStyle) record.LineStyle = index(bits.numLineBits);
  record.StateNewStyles = (flags & kNewStyles) != 0;
  return record;
}

}  // namespace

SWFShapeRecord ReadShapeRecord(SWFReader& reader, SWFStyleBits bits) {
  if (reader.Flag()) {  // TypeFlag: an edge
    const bool straight = reader.Flag();
    const unsigned n = reader.Bits(kEdgeNumBitsWidth) + kEdgeNumBitsOffset;
    if (straight) return ReadStraightEdge(reader, n);
    return ReadCurvedEdge(reader, n);
  }
  // Read as one number, the first flag lands in the top bit, which is the order the masks above
  // assume.
  const unsigned flags = reader.Bits(5);
  if (flags == 0) return SWFEndShapeRecord{};
  return ReadStyleChange(reader, flags, bits);
}

void ReadShapeRecords(SWFReader& reader, SWFStyleBits bits,
                      SWFShapeRecords& records, SWFNewStylesReader* newStyles) {
  for (;;) {
    reader.MakeRoom(records);
    // Taken before the record is read, so that an error reports where the record starts rather
    // than where it ends.
    const size_t at = reader.Offset();
    records.push_back(ReadShapeRecord(reader, bits));
    const SWFShapeRecord& record = records.back();
    if (std::holds_alternative<SWFEndShapeRecord>(record)) break;
    const auto* style = std::get_if<SWFStyleChangeRecord>(&record);
    if (style == nullptr || !style->StateNewStyles) continue;
    if (newStyles == nullptr) ThrowReadError(at, "new style arrays in a glyph");
    // The new arrays and their widths start on the next byte boundary.
    bits = newStyles->Read(reader);
  }
  reader.Align();
}

SWFShape ReadShape(SWFReader& reader, SWFStyleBits usual) {
  SWFShape shape;
  SWFStyleBits bits;
  bits.numFillBits = reader.Bits(shape_bits::kNumFillBitsWidth);
  bits.numLineBits = reader.Bits(shape_bits::kNumLineBitsWidth);
  // With usual widths of 1 and 0, a glyph that declares 2 and 0 keeps {2, 0}; one that declares 1
  // and 0 leaves StyleBits empty.
  if (bits != usual) shape.StyleBits = bits;
  // No style reader is passed, so a record with StateNewStyles throws here.
  ReadShapeRecords(reader, bits, shape.ShapeRecords);
  return shape;
}

}  // namespace swfgen
