#include "swf/shape.h"

#include <algorithm>
#include <utility>

namespace swfgen {

namespace {

// Edge deltas share one signed width; the 4-bit NumBits field stores it
// minus 2, so 2 is the smallest width an edge can have.
uint32_t EdgeBits(int32_t a, int32_t b, int32_t c, int32_t d) {
  return std::max(2u, BitsNeeded(MaxAbs4(a, b, c, d), 1));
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
      moveBits(BitsNeeded(MaxAbs4(moveDeltaX, moveDeltaY, 0, 0), 1)),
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

SWFStraightEdgeRecord::SWFStraightEdgeRecord(int32_t dx, int32_t dy) {
  if (dx == 0) {
    vertLineFlag = 1;
    deltaY = dy;
  } else if (dy != 0) {
    generalLineFlag = 1;
    generalDeltaX = dx;
    generalDeltaY = dy;
  } else {
    deltaX = dx;
  }
  numBits = EdgeBits(generalDeltaX, generalDeltaY, deltaX, deltaY);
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

SWFCurvedEdgeRecord::SWFCurvedEdgeRecord(int32_t controlDeltaX,
                                         int32_t controlDeltaY,
                                         int32_t anchorDeltaX,
                                         int32_t anchorDeltaY)
    : numBits(EdgeBits(controlDeltaX, controlDeltaY, anchorDeltaX,
                       anchorDeltaY)),
      controlDeltaX(controlDeltaX),
      controlDeltaY(controlDeltaY),
      anchorDeltaX(anchorDeltaX),
      anchorDeltaY(anchorDeltaY) {}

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

void SWFShape::AddRecord(std::unique_ptr<SWFShapeRecord> record) {
  records.push_back(std::move(record));
}

void SWFShape::Write(SWFStream& stream) const {
  stream.WriteBits(numFillBits, 4);
  stream.WriteBits(numLineBits, 4);
  for (const auto& record : records) {
    record->SetFillBits(numFillBits);
    record->SetLineBits(numLineBits);
    record->Write(stream);
  }
}

}  // namespace swfgen
