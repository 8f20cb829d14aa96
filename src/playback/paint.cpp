/*
 * Turns fill styles, line styles and the glyphs of a text run into the values a picture writer
 * draws with, colours already put through the colour transform. A gradient marked for linear RGB
 * gets extra stops worked out here, so that a writer blending in sRGB comes close to the same
 * ramp. Each result is made from the arguments alone.
 */
#include "playback/paint.h"

#include <algorithm>
#include <cmath>

namespace swfgen::playback {
namespace {

// The stops given between two of a gradient interpolated in linear RGB.
constexpr int kLinearRgbSteps = 8;

double ToLinear(uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Undoes ToLinear. The clamp keeps the rounded value within a byte: 0.5 of linear light gives 188,
// not 128.
uint8_t FromLinear(double c) {
  const double s =
      c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(std::clamp(s, 0.0, 1.0) * 255));
}

// The colour t of the way from a to b, blended in linear light; alpha
// blends as it is.
SWFRGBA BlendLinear(SWFRGBA a, SWFRGBA b, double t) {
  const auto mix = [t](uint8_t x, uint8_t y) {
    return FromLinear(ToLinear(x) + t * (ToLinear(y) - ToLinear(x)));
  };
  return {mix(a.Red, b.Red), mix(a.Green, b.Green), mix(a.Blue, b.Blue),
          static_cast<uint8_t>(std::lround(a.Alpha + t * (b.Alpha - a.Alpha)))};
}

}  // namespace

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
      // 8.8 fixed point: 128 is half the radius, and 384 (1.5) is held at the edge, 1.
      paint.focal = std::clamp(fill.Gradient.FocalPoint / 256.0, -1.0, 1.0);
      break;
    default:
      // Only the kind is set: the matrix and stops keep their defaults, and cx is not applied.
      paint.kind = FillPaint::Bitmap;
      return paint;
  }
  paint.linearRgb = fill.Gradient.InterpolationMode == 1;
  paint.matrix = MatrixOf(fill.Matrix);
  paint.spread = fill.Gradient.SpreadMode;
  const std::vector<SWFGradRecord>& stops = fill.Gradient.GradientRecords;
  for (size_t i = 0; i < stops.size(); ++i) {
    const SWFRGBA c = cx.Apply(stops[i].Color);
    // A gradient interpolated in linear RGB: writers blend stops in sRGB,
    // so the stops between are given, blended in linear light.
    if (i > 0 && paint.linearRgb) {
      // Both ends are transformed before they are blended. Stops at 0 and 255 become nine in all,
      // the fourth of the seven between them at 127.5.
      const SWFRGBA from = cx.Apply(stops[i - 1].Color);
      for (int step = 1; step < kLinearRgbSteps; ++step) {
        const double t = static_cast<double>(step) / kLinearRgbSteps;
        paint.stops.push_back(
            {stops[i - 1].Ratio + t * (stops[i].Ratio - stops[i - 1].Ratio),
             BlendLinear(from, c, t)});
      }
    }
    paint.stops.push_back({static_cast<double>(stops[i].Ratio), c});
  }
  return paint;
}

LinePaint LinePaintOf(const SWFLineStyle& line, const ColorTransform& cx) {
  LinePaint paint;
  paint.color = cx.Apply(line.Color);
  // A width of 0 or 5 twips becomes 20.
  paint.width = std::max<int64_t>(line.Width, 20);
  paint.cap = line.StartCapStyle;
  paint.join = line.JoinStyle;
  // A miter limit of 0 leaves the default of 3.
  if (line.JoinStyle == kMiterJoin && line.MiterLimitFactor)
    paint.miterLimit = line.MiterLimitFactor / 256.0;
  paint.filled = !line.Fill.empty();
  return paint;
}

// The caller adds run.x into pen; only y is taken from the run. A height of 240 scales by 240 /
// 1024 for a 1024 em, and by 240 / 20480 for DefineFont3.
Matrix GlyphMatrix(const TextRun& run, const Font& font, int64_t pen) {
  Matrix m;
  m.a = m.d = run.height / font.unitsPerEm;
  m.tx = static_cast<double>(pen);
  m.ty = static_cast<double>(run.y);
  return m;
}

}  // namespace swfgen::playback
