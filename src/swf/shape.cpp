#include "swf/shape.h"

#include <algorithm>
#include <utility>

namespace swfgen {

namespace {

// What a record of each kind takes in a shape's arena, on average over a
// glyph's outline (mostly edges, one style change per contour).
constexpr size_t kArenaBytesPerRecord = sizeof(SWFStraightEdgeRecord) + 8;
// A shape without a hint (an empty glyph: one end record) starts small and
// grows geometrically.
constexpr size_t kArenaBytesWithoutHint = 128;

using shape_bits::kNumBitsOffset;
using shape_bits::kNumBitsWidth;

// The widest edge deltas (17 bits, what the NumBits field holds) keep a
// whole edge record within two runs of BitPacker::AddRun.
constexpr uint32_t kNumBitsMask = (1u << kNumBitsWidth) - 1;
constexpr uint32_t kMaxEdgeBits = kNumBitsMask + kNumBitsOffset;

// An edge record's head: TypeFlag and StraightFlag, NumBits, and for a
// straight edge GeneralLineFlag.
constexpr unsigned kStraightHeadBits = 2 + kNumBitsWidth + 1;
constexpr unsigned kCurvedHeadBits = 2 + kNumBitsWidth;

// v as an n-bit two's-complement field.
uint64_t Field(int32_t v, uint32_t n) {
  return static_cast<uint32_t>(v) & LowBits(n);
}

}  // namespace

SWFStyleChangeRecord::SWFStyleChangeRecord(
    int32_t stateNewStyles, int32_t stateLineStyle, int32_t stateFillStyle1,
    int32_t stateFillStyle0, int32_t stateMoveTo, int32_t moveDeltaX,
    int32_t moveDeltaY, uint32_t fillStyle0, uint32_t fillStyle1,
    uint32_t lineStyle)
    : stateNewStyles(stateNewStyles),
      stateLineStyle(stateLineStyle),
      stateFillStyle0(stateFillStyle0),
      stateFillStyle1(stateFillStyle1),
      stateMoveTo(stateMoveTo),
      moveBits(shape_bits::SignedBits(shape_bits::Magnitude(moveDeltaX) |
                                      shape_bits::Magnitude(moveDeltaY))),
      moveDeltaX(moveDeltaX),
      moveDeltaY(moveDeltaY),
      fillStyle0(fillStyle0),
      fillStyle1(fillStyle1),
      lineStyle(lineStyle) {}

// The fields go through a BitPacker: a shape's records reach the stream in
// runs of up to 57 bits, not one write per field.
void SWFStyleChangeRecord::Pack(BitPacker& bits) const {
  bits.Add(0, 1);  // TypeFlag: non-edge record
  bits.Add(stateNewStyles ? 1 : 0, 1);
  bits.Add(stateLineStyle ? 1 : 0, 1);
  bits.Add(stateFillStyle1 ? 1 : 0, 1);
  bits.Add(stateFillStyle0 ? 1 : 0, 1);
  bits.Add(stateMoveTo ? 1 : 0, 1);
  if (stateMoveTo) {
    bits.Add(moveBits, shape_bits::kMoveBitsWidth);
    bits.Add(static_cast<uint32_t>(moveDeltaX), moveBits);
    bits.Add(static_cast<uint32_t>(moveDeltaY), moveBits);
  }
  if (stateFillStyle0) bits.Add(fillStyle0, fillBits);
  if (stateFillStyle1) bits.Add(fillStyle1, fillBits);
  if (stateLineStyle) bits.Add(lineStyle, lineBits);
}

// Edges are nearly every record of a glyph: within the format's widths a
// record is joined here into one or two runs; wider (invalid) deltas take
// the field-by-field path, which cuts them as the stream does.
void SWFStraightEdgeRecord::Pack(BitPacker& bits) const {
  const uint32_t n = numBits;
  // TypeFlag 1, StraightFlag 1, NumBits, GeneralLineFlag
  const uint64_t head = uint64_t{0b11} << (kNumBitsWidth + 1) |
                        uint64_t{(n - kNumBitsOffset) & kNumBitsMask} << 1 |
                        (generalLineFlag ? 1 : 0);
  if (n <= kMaxEdgeBits) {
    if (generalLineFlag) {
      bits.AddRun(head << 2 * n | Field(generalDeltaX, n) << n |
                      Field(generalDeltaY, n),
                  kStraightHeadBits + 2 * n);
    } else {
      // VertLineFlag, then the one delta.
      const int32_t delta = vertLineFlag ? deltaY : deltaX;
      bits.AddRun((head << 1 | (vertLineFlag ? 1 : 0)) << n | Field(delta, n),
                  kStraightHeadBits + 1 + n);
    }
    return;
  }
  bits.AddRun(head, kStraightHeadBits);
  if (generalLineFlag) {
    bits.Add(static_cast<uint32_t>(generalDeltaX), n);
    bits.Add(static_cast<uint32_t>(generalDeltaY), n);
    return;
  }
  bits.Add(vertLineFlag ? 1 : 0, 1);
  bits.Add(static_cast<uint32_t>(vertLineFlag ? deltaY : deltaX), n);
}

void SWFCurvedEdgeRecord::Pack(BitPacker& bits) const {
  const uint32_t n = numBits;
  // TypeFlag 1, StraightFlag 0 (a curve), NumBits
  const uint64_t head =
      uint64_t{0b10} << kNumBitsWidth | ((n - kNumBitsOffset) & kNumBitsMask);
  if (n <= kMaxEdgeBits) {
    bits.AddRun(
        head << 2 * n | Field(controlDeltaX, n) << n | Field(controlDeltaY, n),
        kCurvedHeadBits + 2 * n);
    bits.AddRun(Field(anchorDeltaX, n) << n | Field(anchorDeltaY, n), 2 * n);
    return;
  }
  bits.AddRun(head, kCurvedHeadBits);
  for (int32_t delta :
       {controlDeltaX, controlDeltaY, anchorDeltaX, anchorDeltaY}) {
    bits.Add(static_cast<uint32_t>(delta), n);
  }
}

void SWFEndShapeRecord::Pack(BitPacker& bits) const {
  // TypeFlag 0 with all five state flags clear marks the end; it is the one
  // record that aligns, so a shape always ends on a byte boundary.
  bits.Add(0, 6);
  bits.Align();
}

void SWFShapeRecordArena::AddBlock(size_t atLeast) {
  const size_t bytes = std::max(atLeast, nextBlockBytes_);
  auto block = std::make_unique_for_overwrite<std::byte[]>(bytes);
  std::byte* start = block.get();
  if (firstBlock_ == nullptr) {
    firstBlock_ = std::move(block);
  } else {
    laterBlocks_.push_back(std::move(block));
  }
  free_ = start;
  left_ = bytes;
  nextBlockBytes_ = 2 * bytes;
}

SWFShape::SWFShape(size_t recordHint)
    : arena_(recordHint > 0 ? recordHint * (kArenaBytesPerRecord +
                                            sizeof(SWFShapeRecordPtr))
                            : kArenaBytesWithoutHint),
      records_(SWFShapeArenaAllocator<SWFShapeRecordPtr>(arena_)) {
  records_.reserve(recordHint);
}

void SWFShape::AddRecord(std::unique_ptr<SWFShapeRecord> record) {
  records_.push_back(
      SWFShapeRecordPtr(record.release(), SWFShapeRecordDeleter{}));
}

// A glyph has a record for nearly every outline point: the records the
// shape built itself are written by their known kind (direct calls of the
// final classes), those handed in through their virtual operations.
void SWFShape::Write(SWFStream& stream) const {
  BitPacker bits(stream);
  bits.Add(numFillBits, shape_bits::kNumFillBitsWidth);
  bits.Add(numLineBits, shape_bits::kNumLineBitsWidth);
  for (const auto& record : records_) {
    switch (record.get_deleter().kind) {
      case SWFShapeRecordKind::kStyleChange: {
        auto& style = static_cast<SWFStyleChangeRecord&>(*record);
        style.SetFillBits(numFillBits);
        style.SetLineBits(numLineBits);
        style.Pack(bits);
        break;
      }
      case SWFShapeRecordKind::kStraightEdge:
        static_cast<const SWFStraightEdgeRecord&>(*record).Pack(bits);
        break;
      case SWFShapeRecordKind::kCurvedEdge:
        static_cast<const SWFCurvedEdgeRecord&>(*record).Pack(bits);
        break;
      case SWFShapeRecordKind::kEnd:
        static_cast<const SWFEndShapeRecord&>(*record).Pack(bits);
        break;
      case SWFShapeRecordKind::kHeap:
        record->SetFillBits(numFillBits);
        record->SetLineBits(numLineBits);
        record->Pack(bits);
        break;
    }
  }
}

}  // namespace swfgen
