// Native (GGO_NATIVE) outlines to SWF glyph shapes.
//
// The buffer holds one TTPOLYGONHEADER per contour, each followed by its
// TTPOLYCURVE records. Points are 16.16 fixed point in pixels of the 1024 em
// (the font is selected with lfHeight -1024), already mirrored to y-down by
// the MAT2 we pass. Every point is reduced to its integer part, and every
// edge is the difference of two integer points, so rounding never builds up
// along a contour and the closing edge lands exactly on the start.
#include "font/glyph_outline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "font/fixed_point.h"
#include "font/rasteriser.h"

namespace swfgen {
namespace {

struct IntPoint {
  int32_t x;
  int32_t y;
  bool operator==(const IntPoint&) const = default;
};

uint16_t ReadU16(const uint8_t* p) { return LoadLittleEndian<uint16_t>(p); }
uint32_t ReadU32(const uint8_t* p) { return LoadLittleEndian<uint32_t>(p); }

RawPoint ReadPoint(const uint8_t* p) {
  return {static_cast<int32_t>(ReadU32(p)),
          static_cast<int32_t>(ReadU32(p + 4))};
}

// The integer part of a 16.16 value: the value half, rounded towards minus
// infinity.
int32_t IntegerPart(int32_t raw) { return raw >> 16; }

IntPoint Integer(RawPoint p) { return {IntegerPart(p.x), IntegerPart(p.y)}; }

constexpr size_t kPolygonHeaderSize = 16;
constexpr size_t kCurveHeaderSize = 4;
constexpr size_t kPointSize = 8;
// A curve record is read only when its header and one point fit.
constexpr size_t kSmallestCurve = kCurveHeaderSize + kPointSize;

// Quadratic pieces stand in for a cubic; this is how far (in em units) a
// piece may stray before the pieces' points are rounded to integers.
// Rounding adds at most half a unit per axis, so the drawn curve stays
// within one unit of the cubic.
constexpr double kCubicTolerance = 0.25;
constexpr int kMaxCubicPieces = 64;

// Every outline point is the integer part of a 16.16 value, so it lies in
// this box, and an edge between two points in it has deltas of at most
// 65535: 17 bits with the sign, the widest that an edge's 4-bit NumBits
// states. Points the conversion makes itself must stay in it too.
constexpr int32_t kBoxMin = std::numeric_limits<int16_t>::min();
constexpr int32_t kBoxMax = std::numeric_limits<int16_t>::max();

// Emits the edge records of one contour and keeps the pen.
class ContourWriter {
 public:
  ContourWriter(SWFShape& shape, IntPoint start)
      : shape_(shape), start_(start), pen_(start) {
    // Absolute move to the contour's start, selecting fill style 1 = 1.
    shape_.ShapeRecords.push_back(SWFStyleChangeRecord{
        .MoveTo = SWFMoveTo{start.x, start.y}, .FillStyle1 = 1});
  }

  IntPoint pen() const { return pen_; }

  void LineTo(IntPoint q) {
    if (q == pen_) return;
    shape_.ShapeRecords.push_back(
        SWFStraightEdgeRecord{q.x - pen_.x, q.y - pen_.y});
    pen_ = q;
  }

  // A curve whose end falls on the pen is dropped with its control point.
  void CurveTo(IntPoint control, IntPoint end) {
    if (end == pen_) return;
    shape_.ShapeRecords.push_back(
        SWFCurvedEdgeRecord{control.x - pen_.x, control.y - pen_.y,
                            end.x - control.x, end.y - control.y});
    pen_ = end;
  }

  void Close() { LineTo(start_); }

 private:
  SWFShape& shape_;
  IntPoint start_;
  IntPoint pen_;
};

void ConvertLine(const uint8_t* points, uint16_t count, ContourWriter& writer) {
  for (uint16_t i = 0; i < count; ++i) {
    writer.LineTo(Integer(ReadPoint(points + i * kPointSize)));
  }
}

// P[0..n-2] are off-curve controls, P[n-1] the final on-curve point; between
// two consecutive controls lies the implied on-curve midpoint.
void ConvertQSpline(const uint8_t* points, uint16_t count,
                    ContourWriter& writer) {
  if (count < 2) return;
  for (uint16_t i = 0; i + 1 < count; ++i) {
    const RawPoint control = ReadPoint(points + i * kPointSize);
    const RawPoint next = ReadPoint(points + (i + 1) * kPointSize);
    const IntPoint end =
        (i + 2 == count) ? Integer(next) : Integer(RawMidpoint(control, next));
    writer.CurveTo(Integer(control), end);
  }
}

struct Vec {
  double x;
  double y;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y}; }

Vec ToVec(IntPoint p) {
  return {static_cast<double>(p.x), static_cast<double>(p.y)};
}
Vec ToVec(RawPoint p) { return {p.x / 65536.0, p.y / 65536.0}; }

bool InBox(double v) { return v >= kBoxMin && v <= kBoxMax; }

// The nearest integer point, held inside the box.
IntPoint NearestInBox(Vec v) {
  const auto nearest = [](double c) {
    return static_cast<int32_t>(
        std::clamp(std::floor(c + 0.5), double{kBoxMin}, double{kBoxMax}));
  };
  return {nearest(v.x), nearest(v.y)};
}

struct Cubic {
  Vec p0, p1, p2, p3;

  Vec At(double t) const {
    const double u = 1 - t;
    return (u * u * u) * p0 + (3 * u * u * t) * p1 + (3 * u * t * t) * p2 +
           (t * t * t) * p3;
  }
  Vec Tangent(double t) const {
    const double u = 1 - t;
    return (3 * u * u) * (p1 - p0) + (6 * u * t) * (p2 - p1) +
           (3 * t * t) * (p3 - p2);
  }
};

// Splits the cubic into n equal parameter spans, each short enough that the
// quadratic through its end points with control (3(q1 + q2) - q0 - q3) / 4
// stays within kCubicTolerance: that quadratic's distance from the cubic is
// at most sqrt(3)/36 |q3 - 3q2 + 3q1 - q0|, a term that shrinks with n^3.
int CubicPieces(const Cubic& c) {
  const Vec d = c.p3 - 3.0 * c.p2 + 3.0 * c.p1 - c.p0;
  const double bound = std::sqrt(3.0) / 36.0 * std::hypot(d.x, d.y);
  const double pieces = std::ceil(std::cbrt(bound / kCubicTolerance));
  if (!(pieces > 1)) return 1;
  return static_cast<int>(std::min<double>(pieces, kMaxCubicPieces));
}

// One quadratic piece: its control and its end on the cubic.
struct QuadraticPiece {
  Vec control;
  Vec end;
};

QuadraticPiece Piece(const Cubic& c, int k, int n) {
  const double t0 = static_cast<double>(k) / n;
  const double t1 = static_cast<double>(k + 1) / n;
  const double h = (t1 - t0) / 3.0;
  const Vec q0 = c.At(t0);
  const Vec q3 = c.At(t1);
  const Vec q1 = q0 + h * c.Tangent(t0);
  const Vec q2 = q3 - h * c.Tangent(t1);
  return {0.25 * (3.0 * (q1 + q2) - q0 - q3), q3};
}

using CubicPieceList = std::array<QuadraticPiece, kMaxCubicPieces>;

// The cubic's n pieces into pieces; false when a control lies outside the
// box. The cubic lies within the hull of its points, all inside the box, but
// a quadratic's control can lie far outside it where the cubic turns sharply
// (controls far beyond the ends). Shorter pieces bring each control back
// towards the curve.
bool SplitCubic(const Cubic& c, int n, CubicPieceList& pieces) {
  bool controlsInBox = true;
  for (int k = 0; k < n; ++k) {
    const QuadraticPiece& piece = pieces[static_cast<size_t>(k)] =
        Piece(c, k, n);
    controlsInBox =
        controlsInBox && InBox(piece.control.x) && InBox(piece.control.y);
  }
  return controlsInBox;
}

// The cubic runs from the pen through two controls to end; the pieces' inner
// points are rounded to the nearest unit, the last one lands on end. Split
// until every control is inside the box; what still strays past it (less
// than a unit once the pieces follow the curve) is held at its edge, so that
// every edge fits its field.
void AppendCubic(RawPoint control1, RawPoint control2, IntPoint end,
                 ContourWriter& writer) {
  const Cubic c{ToVec(writer.pen()), ToVec(control1), ToVec(control2),
                ToVec(end)};
  CubicPieceList pieces;
  int n = CubicPieces(c);
  while (!SplitCubic(c, n, pieces) && n < kMaxCubicPieces)
    n = std::min(2 * n, kMaxCubicPieces);
  for (int k = 0; k < n; ++k) {
    const QuadraticPiece& piece = pieces[static_cast<size_t>(k)];
    writer.CurveTo(NearestInBox(piece.control),
                   k + 1 == n ? end : NearestInBox(piece.end));
  }
}

// Groups of three points: two off-curve controls and the on-curve end.
void ConvertCSpline(const uint8_t* points, uint16_t count,
                    ContourWriter& writer) {
  for (uint16_t i = 0; i + 3 <= count; i += 3) {
    const RawPoint control1 = ReadPoint(points + i * kPointSize);
    const RawPoint control2 = ReadPoint(points + (i + 1) * kPointSize);
    const IntPoint end = Integer(ReadPoint(points + (i + 2) * kPointSize));
    AppendCubic(control1, control2, end, writer);
  }
}

// True when every curve record that the contour's walk reaches lies within
// its cb bytes.
bool CurvesFit(const uint8_t* contour, uint32_t cb) {
  size_t c = kPolygonHeaderSize;
  while (cb >= c + kSmallestCurve) {
    const size_t length =
        kCurveHeaderSize + kPointSize * ReadU16(contour + c + 2);
    if (length > cb - c) return false;
    c += length;
  }
  return true;
}

void AppendContour(const uint8_t* contour, uint32_t cb, SWFShape& shape) {
  ContourWriter writer(shape, Integer(ReadPoint(contour + 8)));
  size_t c = kPolygonHeaderSize;
  while (cb >= c + kSmallestCurve) {
    const uint16_t type = ReadU16(contour + c);
    const uint16_t count = ReadU16(contour + c + 2);
    const uint8_t* points = contour + c + kCurveHeaderSize;
    switch (type) {
      case TT_PRIM_LINE:
        ConvertLine(points, count, writer);
        break;
      case TT_PRIM_QSPLINE:
        ConvertQSpline(points, count, writer);
        break;
      case TT_PRIM_CSPLINE:
        ConvertCSpline(points, count, writer);
        break;
      default:
        break;  // passed over by its length
    }
    c += kCurveHeaderSize + kPointSize * count;
  }
  writer.Close();
}

MAT2 FlipMatrix() {
  return MAT2{
      FixedFromRaw(FixedFromDouble(1.0)), FixedFromRaw(FixedFromDouble(0.0)),
      FixedFromRaw(FixedFromDouble(0.0)), FixedFromRaw(FixedFromDouble(-1.0))};
}

// GetGlyphOutlineA or GetGlyphOutlineW, as call asks.
uint32_t GlyphOutline(FontRasteriser& rasteriser, GlyphCall call, HDC dc,
                      uint16_t code, GLYPHMETRICS& metrics, uint32_t size,
                      void* buffer, const MAT2& flip) {
  if (call == GlyphCall::Wide)
    return rasteriser.GetGlyphOutlineW(dc, code, GGO_NATIVE, &metrics, size,
                                       buffer, &flip);
  return rasteriser.GetGlyphOutlineA(dc, code, GGO_NATIVE, &metrics, size,
                                     buffer, &flip);
}

// Fetches the size-byte outline of code into a global block and parses it.
// The block is unlocked and freed whether or not it could be locked.
void AppendGlyphOutline(FontRasteriser& rasteriser, GlyphCall call, HDC dc,
                        uint16_t code, uint32_t size, const MAT2& flip,
                        GLYPHMETRICS& metrics, SWFShape& shape) {
  HGLOBAL block = rasteriser.GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (block == nullptr) return;
  if (void* data = rasteriser.GlobalLock(block)) {
    if (GlyphOutline(rasteriser, call, dc, code, metrics, size, data, flip) ==
        size) {
      AppendOutlineContours(static_cast<const uint8_t*>(data), size, shape);
    }
  }
  rasteriser.GlobalUnlock(block);
  rasteriser.GlobalFree(block);
}

}  // namespace

void AppendOutlineContours(const uint8_t* buffer, size_t size,
                           SWFShape& shape) {
  if (buffer == nullptr) return;
  size_t p = 0;
  while (size >= kPolygonHeaderSize && p <= size - kPolygonHeaderSize) {
    const uint8_t* contour = buffer + p;
    const uint32_t cb = ReadU32(contour);
    if (ReadU32(contour + 4) != TT_POLYGON_TYPE) return;
    // A malformed contour ends the outline; the contours before it stay.
    if (cb < kPolygonHeaderSize || cb > size - p || !CurvesFit(contour, cb))
      return;
    AppendContour(contour, cb, shape);
    p += cb;
  }
}

SWFShape GlyphOutlineToShape(HDC dc, uint16_t code, GlyphCall call) {
  FontRasteriser& rasteriser = Rasteriser();
  const MAT2 flip = FlipMatrix();
  GLYPHMETRICS metrics{};
  const uint32_t size =
      GlyphOutline(rasteriser, call, dc, code, metrics, 0, nullptr, flip);
  // About one edge per point, and the end record.
  const bool hasContours = size != GDI_ERROR && size >= kPolygonHeaderSize;
  SWFShape shape;
  shape.ShapeRecords.reserve(hasContours ? size / kPointSize + 1 : 1);
  // A failed query asks for no block (GDI_ERROR would be a 4 GiB one); any
  // other size, 0 for a blank glyph included, gets its block.
  if (size != GDI_ERROR)
    AppendGlyphOutline(rasteriser, call, dc, code, size, flip, metrics, shape);
  shape.ShapeRecords.push_back(SWFEndShapeRecord{});
  return shape;
}

}  // namespace swfgen
