#include "swf/shape.h"

#include "swf/overloaded.h"

namespace swfgen {

namespace {

using shape_bits::EdgeBits;

// The widest edge deltas (17 bits, what the NumBits field holds) keep a
// whole edge record within two runs of BitPacker::AddRun.
constexpr uint32_t kNumBitsMask = (1u << kEdgeNumBitsWidth) - 1;
constexpr uint32_t kMaxEdgeBits = kNumBitsMask + kEdgeNumBitsOffset;

// An edge record's head: TypeFlag and StraightFlag, NumBits, and for a
// straight edge GeneralLineFlag.
constexpr unsigned kStraightHeadBits = 2 + kEdgeNumBitsWidth + 1;
constexpr unsigned kCurvedHeadBits = 2 + kEdgeNumBitsWidth;

// v as an n-bit two's-complement field.
uint64_t Field(int32_t v, uint32_t n) {
  return static_cast<uint32_t>(v) & LowBits(n);
}

}  // namespace

uint32_t MoveBits(const SWFMoveTo& move) {
  return shape_bits::SignedBits(shape_bits::Magnitude(move.MoveDeltaX) |
                                shape_bits::Magnitude(move.MoveDeltaY));
}

uint32_t NumBits(const SWFStraightEdgeRecord& edge) {
  return EdgeBits(edge.DeltaX, edge.DeltaY, 0, 0);
}

uint32_t NumBits(const SWFCurvedEdgeRecord& edge) {
  return EdgeBits(edge.ControlDeltaX, edge.ControlDeltaY, edge.AnchorDeltaX,
                  edge.AnchorDeltaY);
}

void WriteStyleChangeRecord(BitPacker& bits, const SWFStyleChangeRecord& record,
                            unsigned numFillBits, unsigned numLineBits) {
  bits.Add(0, 1);  // TypeFlag: non-edge record
  bits.Add(0, 1);  // StateNewStyles
  bits.Add(record.LineStyle ? 1 : 0, 1);
  bits.Add(record.FillStyle1 ? 1 : 0, 1);
  bits.Add(record.FillStyle0 ? 1 : 0, 1);
  bits.Add(record.MoveTo ? 1 : 0, 1);
  if (const auto& move = record.MoveTo) {
    const uint32_t n = MoveBits(*move);
    bits.Add(n, shape_bits::kMoveBitsWidth);
    bits.Add(static_cast<uint32_t>(move->MoveDeltaX), n);
    bits.Add(static_cast<uint32_t>(move->MoveDeltaY), n);
  }
  if (record.FillStyle0) bits.Add(*record.FillStyle0, numFillBits);
  if (record.FillStyle1) bits.Add(*record.FillStyle1, numFillBits);
  if (record.LineStyle) bits.Add(*record.LineStyle, numLineBits);
}

// Edges are nearly every record of a glyph: within the format's widths a
// record is joined here into one or two runs; wider (invalid) deltas take
// the field-by-field path, which cuts them as the stream does.
void WriteStraightEdgeRecord(BitPacker& bits,
                             const SWFStraightEdgeRecord& record) {
  const uint32_t n = NumBits(record);
  const bool general = GeneralLineFlag(record);
  const bool vertical = VertLineFlag(record);
  // TypeFlag 1, StraightFlag 1, NumBits, GeneralLineFlag
  const uint64_t head = uint64_t{0b11} << (kEdgeNumBitsWidth + 1) |
                        uint64_t{(n - kEdgeNumBitsOffset) & kNumBitsMask} << 1 |
                        (general ? 1 : 0);
  // A vertical line holds DeltaY alone, a horizontal one DeltaX.
  const int32_t delta = vertical ? record.DeltaY : record.DeltaX;
  if (n <= kMaxEdgeBits) {
    if (general) {
      bits.AddRun(head << 2 * n | Field(record.DeltaX, n) << n |
                      Field(record.DeltaY, n),
                  kStraightHeadBits + 2 * n);
    } else {
      // VertLineFlag, then the one delta.
      bits.AddRun((head << 1 | (vertical ? 1 : 0)) << n | Field(delta, n),
                  kStraightHeadBits + 1 + n);
    }
    return;
  }
  bits.AddRun(head, kStraightHeadBits);
  if (general) {
    bits.Add(static_cast<uint32_t>(record.DeltaX), n);
    bits.Add(static_cast<uint32_t>(record.DeltaY), n);
    return;
  }
  bits.Add(vertical ? 1 : 0, 1);
  bits.Add(static_cast<uint32_t>(delta), n);
}

void WriteCurvedEdgeRecord(BitPacker& bits, const SWFCurvedEdgeRecord& record) {
  const uint32_t n = NumBits(record);
  // TypeFlag 1, StraightFlag 0 (a curve), NumBits
  const uint64_t head = uint64_t{0b10} << kEdgeNumBitsWidth |
                        ((n - kEdgeNumBitsOffset) & kNumBitsMask);
  if (n <= kMaxEdgeBits) {
    bits.AddRun(head << 2 * n | Field(record.ControlDeltaX, n) << n |
                    Field(record.ControlDeltaY, n),
                kCurvedHeadBits + 2 * n);
    bits.AddRun(
        Field(record.AnchorDeltaX, n) << n | Field(record.AnchorDeltaY, n),
        2 * n);
    return;
  }
  bits.AddRun(head, kCurvedHeadBits);
  for (int32_t delta : {record.ControlDeltaX, record.ControlDeltaY,
                        record.AnchorDeltaX, record.AnchorDeltaY}) {
    bits.Add(static_cast<uint32_t>(delta), n);
  }
}

void WriteEndShapeRecord(BitPacker& bits) {
  // TypeFlag 0 with all five state flags clear marks the end.
  bits.Add(0, 6);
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
  BitPacker bits(stream);
  bits.Add(numFillBits, shape_bits::kNumFillBitsWidth);
  bits.Add(numLineBits, shape_bits::kNumLineBitsWidth);
  for (const SWFShapeRecord& record : shape.ShapeRecords)
    WriteShapeRecord(bits, record, numFillBits, numLineBits);
}

}  // namespace swfgen
