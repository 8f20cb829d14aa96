// How a character's styles paint once a drawing's colour transform is
// applied: the one reading of fill styles, line styles and glyph runs that
// every writer of pictures (SVG, raster, ...) draws from, so that they
// agree on colours, gradient squares and line widths.
#pragma once

#include <cstdint>
#include <vector>

#include "playback/movie.h"

namespace swfgen::playback {

// The gradient square: a gradient runs from -16384 to 16384 twips along x
// (a linear one) or out to a radius of 16384 twips (a radial one) before
// its matrix places it.
inline constexpr double kGradientHalfTwips = 16384;

struct GradientStop {
  double ratio = 0;  // 0..255 along the gradient
  SWFRGBA color;     // transformed
  bool operator==(const GradientStop&) const = default;
};

// A fill style, painted. Bitmap fills are Bitmap: a writer without
// bitmaps refuses them rather than leave the shape out.
struct FillPaint {
  enum Kind : uint8_t { Solid, Linear, Radial, Bitmap } kind = Solid;
  SWFRGBA color;       // Solid
  Matrix matrix;       // Linear, Radial: the gradient square to shape space
  uint8_t spread = 0;  // SpreadMode: 0 pad, 1 reflect, 2 repeat
  // InterpolationMode 1: the stops blend in linear RGB, and the stops
  // between them are given, blended so.
  bool linearRgb = false;
  double focal = 0;  // Radial: the focal point along x, -1..1 of the radius
  std::vector<GradientStop> stops;
  bool operator==(const FillPaint&) const = default;
};

FillPaint FillPaintOf(const SWFFillStyle& fill, const ColorTransform& cx);

// A line style, painted: players draw every line at least a pixel (20
// twips) wide. LINESTYLE2 names its caps and joins (round before it), and
// may paint the line with a fill instead of a colour.
struct LinePaint {
  SWFRGBA color;
  int64_t width = 20;       // twips
  uint8_t cap = kRoundCap;  // StartCapStyle: one cap for both ends
  uint8_t join = kRoundJoin;
  double miterLimit = 3;  // MiterLimitFactor, miter joins only
  bool filled = false;    // painted with a fill style (HasFillFlag)
};

LinePaint LinePaintOf(const SWFLineStyle& line, const ColorTransform& cx);

// A glyph of a run, its em square placed in the text's space: scaled to
// the run's height and set at its pen position (pen: the run's x plus the
// advances before it).
Matrix GlyphMatrix(const TextRun& run, const Font& font, int64_t pen);

}  // namespace swfgen::playback
