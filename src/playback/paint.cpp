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
      paint.kind = FillPaint::Radial;
      break;
    case kFocalRadialGradientFill:
      paint.kind = FillPaint::Radial;
      paint.focal = std::clamp(fill.Gradient.FocalPoint / 256.0, -1.0, 1.0);
      break;
    default:
      paint.kind = FillPaint::Bitmap;
      return paint;
  }
  paint.linearRgb = fill.Gradient.InterpolationMode == 1;
  paint.matrix = MatrixOf(fill.Matrix);
  paint.spread = fill.Gradient.SpreadMode;
  for (const SWFGradRecord& stop : fill.Gradient.GradientRecords)
    paint.stops.push_back({stop.Ratio, cx.Apply(stop.Color)});
  return paint;
}

LinePaint LinePaintOf(const SWFLineStyle& line, const ColorTransform& cx) {
  LinePaint paint;
  paint.color = cx.Apply(line.Color);
  paint.width = std::max<int64_t>(line.Width, 20);
  paint.cap = line.StartCapStyle;
  paint.join = line.JoinStyle;
  if (line.JoinStyle == kMiterJoin && line.MiterLimitFactor)
    paint.miterLimit = line.MiterLimitFactor / 256.0;
  paint.filled = !line.Fill.empty();
  return paint;
}

Matrix GlyphMatrix(const TextRun& run, const Font& font, int64_t pen) {
  Matrix m;
  m.a = m.d = run.height / font.unitsPerEm;
  m.tx = static_cast<double>(pen);
  m.ty = static_cast<double>(run.y);
  return m;
}

}  // namespace swfgen::playback
