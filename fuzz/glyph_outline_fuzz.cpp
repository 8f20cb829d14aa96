// The glyph outline conversion, fed native outline buffers (TTPOLYGONHEADER
// and TTPOLYCURVE records of lines, quadratic and cubic splines): every
// edge of the shape must fit the field width it is written with, and the
// written shape must read back with every contour closed on its start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "font/glyph_outline.h"
#include "support/glyph_contours.h"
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
  if (const auto* line = std::get_if<SWFStraightEdgeRecord>(&record)) {
    const uint32_t n = NumBits(*line);
    Check(n >= 2 && n <= 17);
    for (int32_t d : {line->DeltaX, line->DeltaY}) Check(FitsSigned(d, n));
  } else if (const auto* curve = std::get_if<SWFCurvedEdgeRecord>(&record)) {
    const uint32_t n = NumBits(*curve);
    Check(n >= 2 && n <= 17);
    for (int32_t d : {curve->ControlDeltaX, curve->ControlDeltaY,
                      curve->AnchorDeltaX, curve->AnchorDeltaY})
      Check(FitsSigned(d, n));
  } else if (const auto* style = std::get_if<SWFStyleChangeRecord>(&record)) {
    if (const auto& move = style->MoveTo) {
      const uint32_t n = MoveBits(*move);
      Check(n >= 1 && n <= 31);
      Check(FitsSigned(move->MoveDeltaX, n));
      Check(FitsSigned(move->MoveDeltaY, n));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past it shows.
  const std::vector<uint8_t> buffer(data, data + size);
  swfgen::SWFShape shape;
  swfgen::AppendOutlineContours(buffer.data(), buffer.size(), shape);
  shape.ShapeRecords.push_back(swfgen::SWFEndShapeRecord{});
  for (const auto& record : shape.ShapeRecords) CheckRecord(record);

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
