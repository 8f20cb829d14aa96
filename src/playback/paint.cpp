#include "playback/paint.h"

#include <algorithm>

namespace swfgen::playback {

FillPaint FillPaintOf(const SWFFillStyle& fill, const ColorTransform& cx) {
  FillPaint paint;
  switch (fill.FillStyleType) {
    case kSolidFill:
      paint.color = cx.Apply(fill.Color);
      return paint;
    case kLinearGradientFill:
      paint.kind = FillPaint::Linear;
      break;
    case kRadialGradientFill:
    case kFocalRadialGradientFill:
      paint.kind = FillPaint::Radial;
      break;
    default:
      paint.kind = FillPaint::Unsupported;
      return paint;
  }
  paint.matrix = MatrixOf(fill.Matrix);
  paint.spread = fill.Gradient.SpreadMode;
  for (const SWFGradRecord& stop : fill.Gradient.GradientRecords)
    paint.stops.push_back({stop.Ratio, cx.Apply(stop.Color)});
  return paint;
}

LinePaint LinePaintOf(const SWFLineStyle& line, const ColorTransform& cx) {
  return {cx.Apply(line.Color), std::max<int64_t>(line.Width, 20)};
}

Matrix GlyphMatrix(const TextRun& run, const Font& font, int64_t pen) {
  Matrix m;
  m.a = m.d = run.height / font.unitsPerEm;
  m.tx = static_cast<double>(pen);
  m.ty = static_cast<double>(run.y);
  return m;
}

}  // namespace swfgen::playback
