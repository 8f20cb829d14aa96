#include "swf/shape.h"

#include <algorithm>
#include <utility>

namespace swfgen {

namespace {

// What a record of each kind takes in a shape's arena, on average over a
// glyph's outline (mostly edges, one style change per contour).
constexpr size_t kArenaBytesPerRecord = sizeof(SWFStraightEdgeRecord) + 8;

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

void SWFStyleChangeRecord::Write(SWFStream& stream) const {
  stream.WriteBits(0, 1);  // TypeFlag: non-edge record
  stream.WriteBits(stateNewStyles ? 1 : 0, 1);
  stream.WriteBits(stateLineStyle ? 1 : 0, 1);
  stream.WriteBits(stateFillStyle1 ? 1 : 0, 1);
  stream.WriteBits(stateFillStyle0 ? 1 : 0, 1);
  stream.WriteBits(stateMoveTo ? 1 : 0, 1);
  if (stateMoveTo) {
    stream.WriteBits(moveBits, 5);
    stream.WriteBits(static_cast<uint32_t>(moveDeltaX), moveBits);
    stream.WriteBits(static_cast<uint32_t>(moveDeltaY), moveBits);
  }
  if (stateFillStyle0) stream.WriteBits(fillStyle0, fillBits);
  if (stateFillStyle1) stream.WriteBits(fillStyle1, fillBits);
  if (stateLineStyle) stream.WriteBits(lineStyle, lineBits);
}

void SWFStraightEdgeRecord::Write(SWFStream& stream) const {
  stream.WriteBits(1, 1);  // TypeFlag: edge
  stream.WriteBits(1, 1);  // StraightFlag
  stream.WriteBits(numBits - 2, 4);
  stream.WriteBits(generalLineFlag ? 1 : 0, 1);
  if (generalLineFlag) {
    stream.WriteBits(static_cast<uint32_t>(generalDeltaX), numBits);
    stream.WriteBits(static_cast<uint32_t>(generalDeltaY), numBits);
    return;
  }
  stream.WriteBits(vertLineFlag ? 1 : 0, 1);
  const int32_t delta = vertLineFlag ? deltaY : deltaX;
  stream.WriteBits(static_cast<uint32_t>(delta), numBits);
}

void SWFCurvedEdgeRecord::Write(SWFStream& stream) const {
  stream.WriteBits(1, 1);  // TypeFlag: edge
  stream.WriteBits(0, 1);  // StraightFlag: curve
  stream.WriteBits(numBits - 2, 4);
  for (int32_t delta :
       {controlDeltaX, controlDeltaY, anchorDeltaX, anchorDeltaY}) {
    stream.WriteBits(static_cast<uint32_t>(delta), numBits);
  }
}

void SWFEndShapeRecord::Write(SWFStream& stream) const {
  // TypeFlag 0 with all five state flags clear marks the end; it is the one
  // record that aligns, so a shape always ends on a byte boundary.
  stream.WriteBits(0, 6);
  stream.Align();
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
    : arena_(recordHint > 0 ? recordHint * kArenaBytesPerRecord : 1024) {
  records_.reserve(recordHint);
}

void SWFShape::AddRecord(std::unique_ptr<SWFShapeRecord> record) {
  records_.push_back(SWFShapeRecordPtr(record.release(), SWFShapeRecordDeleter{true}));
}

void SWFShape::Write(SWFStream& stream) const {
  stream.WriteBits(numFillBits, 4);
  stream.WriteBits(numLineBits, 4);
  for (const auto& record : records_) {
    record->SetFillBits(numFillBits);
    record->SetLineBits(numLineBits);
    record->Write(stream);
  }
}

}  // namespace swfgen
