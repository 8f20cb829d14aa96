// The glyph outline conversion, fed native outline buffers (TTPOLYGONHEADER
// and TTPOLYCURVE records of lines, quadratic and cubic splines): every
// edge of the shape must fit the field width it is written with, and the
// written shape must read back with every contour closed on its start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "font/glyph_outline.h"
#include "support/shape_reader.h"
#include "support/shape_text.h"
#include "swf/shape.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// value fits a signed field of bits bits.
bool FitsSigned(int32_t value, uint32_t bits) {
  const int64_t half = int64_t{1} << (bits - 1);
  return value >= -half && value < half;
}

// An edge's NumBits field holds its width less 2 in 4 bits; a move's holds
// the width itself in 5.
void CheckRecord(const swfgen::SWFShapeRecord& record) {
  using namespace swfgen;
  if (const auto* line = dynamic_cast<const SWFStraightEdgeRecord*>(&record)) {
    Check(line->numBits >= 2 && line->numBits <= 17);
    for (int32_t d :
         {line->generalDeltaX, line->generalDeltaY, line->deltaX, line->deltaY})
      Check(FitsSigned(d, line->numBits));
  } else if (const auto* curve =
                 dynamic_cast<const SWFCurvedEdgeRecord*>(&record)) {
    Check(curve->numBits >= 2 && curve->numBits <= 17);
    for (int32_t d : {curve->controlDeltaX, curve->controlDeltaY,
                      curve->anchorDeltaX, curve->anchorDeltaY})
      Check(FitsSigned(d, curve->numBits));
  } else if (const auto* move =
                 dynamic_cast<const SWFStyleChangeRecord*>(&record)) {
    if (move->stateMoveTo) {
      Check(move->moveBits >= 1 && move->moveBits <= 31);
      Check(FitsSigned(move->moveDeltaX, move->moveBits));
      Check(FitsSigned(move->moveDeltaY, move->moveBits));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past it shows.
  const std::vector<uint8_t> buffer(data, data + size);
  swfgen::SWFShape shape;
  swfgen::AppendOutlineContours(buffer.data(), buffer.size(), shape);
  shape.EmplaceRecord<swfgen::SWFEndShapeRecord>();
  for (const auto& record : shape.Records()) CheckRecord(*record);

  // Written as DefineFont writes a glyph.
  const swfgen::testing::GlyphReading read =
      swfgen::testing::ReadShapeBytes(swfgen::testing::GlyphBytes(shape));
  Check(read.ok);
  for (const auto& contour : read.contours) {
    if (contour.edges.empty()) continue;
    Check(contour.edges.back().anchor.x == contour.start.x);
    Check(contour.edges.back().anchor.y == contour.start.y);
  }
  return 0;
}
