// FreeType outlines as GDI's GGO_NATIVE buffer, written the way GDI writes
// it: per contour a TTPOLYGONHEADER and its TTPOLYCURVE records, points in
// 16.16 pixels with the fraction spread as GDI spreads it.
#include "font/native_outline_freetype.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cstddef>

#include "font/fixed_point.h"

namespace swfgen {
namespace {

// FIXED from a 26.6 value: the integer part by arithmetic shift, the six
// fraction bits spread over sixteen the way GDI does it (k << 10 | k << 4 |
// k >> 2), so that 63/64 becomes 0xFFFF and not 0xFC00.
int32_t FixedFrom26Dot6(FT_Pos v) {
  const auto k = static_cast<uint32_t>(v & 63);
  const auto fract = static_cast<uint16_t>(k << 10 | k << 4 | k >> 2);
  return RawFixed(FIXED{fract, static_cast<int16_t>(v >> 6)});
}

RawPoint ToFixed(const FT_Vector& v) {
  return {FixedFrom26Dot6(v.x), FixedFrom26Dot6(v.y)};
}

// Writes the records into a buffer sized beforehand for the worst case, so
// that each field is one store.
class NativeOutlineWriter {
 public:
  NativeOutlineWriter(std::vector<uint8_t>& out, size_t capacity) : out_(out) {
    out_.resize(capacity);
  }
  ~NativeOutlineWriter() { out_.resize(size_); }

  void BeginPolygon(RawPoint start) {
    polygon_ = size_;
    uint8_t* p = out_.data() + size_;
    StoreU32(p, 0);  // cb, filled in by EndPolygon
    StoreU32(p + 4, TT_POLYGON_TYPE);
    StoreU32(p + 8, static_cast<uint32_t>(start.x));
    StoreU32(p + 12, static_cast<uint32_t>(start.y));
    size_ += 16;
  }
  void BeginCurve(uint16_t type) {
    curve_ = size_;
    StoreU32(out_.data() + size_, type);  // cpfx 0, filled in by EndCurve
    size_ += 4;
  }
  void Point(RawPoint point) {
    uint8_t* p = out_.data() + size_;
    StoreU32(p, static_cast<uint32_t>(point.x));
    StoreU32(p + 4, static_cast<uint32_t>(point.y));
    size_ += 8;
  }
  void EndCurve() {
    StoreU16(out_.data() + curve_ + 2,
             static_cast<uint32_t>((size_ - curve_ - 4) / 8));
  }
  void EndPolygon() {
    StoreU32(out_.data() + polygon_, static_cast<uint32_t>(size_ - polygon_));
  }

 private:
  static void StoreU16(uint8_t* p, uint32_t v) {
    StoreLittleEndian(p, static_cast<uint16_t>(v));
  }
  static void StoreU32(uint8_t* p, uint32_t v) { StoreLittleEndian(p, v); }

  std::vector<uint8_t>& out_;
  size_t size_ = 0;
  size_t polygon_ = 0;
  size_t curve_ = 0;
};

// One contour as TTPOLYGONHEADER + TTPOLYCURVE records. After the start
// point, each run of points with the same on-curve bit is one record: an
// on-curve run a TT_PRIM_LINE; an off-curve run a spline record (quadratic,
// or cubic for CFF points) that also takes the on-curve point after it, or
// the start point when the run ends the contour.
//
// A contour that begins off-curve is started on an on-curve point instead
// (its last point, or the implied midpoint of its last and first points),
// so that the records describe the font's own outline.
void AppendContour(const FT_Outline& outline, bool flipY, int first, int last,
                   NativeOutlineWriter& writer) {
  const auto onCurve = [&](int i) {
    return (outline.tags[i] & FT_CURVE_TAG_ON) != 0;
  };
  const auto point = [&](int i) {
    FT_Vector v = outline.points[i];
    if (flipY) v.y = -v.y;
    return ToFixed(v);
  };
  int begin = first + 1;
  int end = last;
  RawPoint start = point(first);
  if (!onCurve(first)) {
    begin = first;
    if (onCurve(last)) {
      start = point(last);
      end = last - 1;
    } else {
      start = RawMidpoint(point(last), point(first));
    }
  }
  writer.BeginPolygon(start);
  int i = begin;
  while (i <= end) {
    const bool on = onCurve(i);
    int runEnd = i;
    while (runEnd + 1 <= end && onCurve(runEnd + 1) == on) ++runEnd;
    const bool cubic = (outline.tags[i] & FT_CURVE_TAG_CUBIC) != 0;
    writer.BeginCurve(on      ? TT_PRIM_LINE
                      : cubic ? TT_PRIM_CSPLINE
                              : TT_PRIM_QSPLINE);
    for (int k = i; k <= runEnd; ++k) writer.Point(point(k));
    i = runEnd + 1;
    if (!on) {
      // The spline's closing on-curve point.
      if (i <= end) {
        writer.Point(point(i++));
      } else {
        writer.Point(start);
      }
    }
    writer.EndCurve();
  }
  writer.EndPolygon();
}

// Applies m to the outline, except for the plain y flip that the module
// passes: that one (exact without the general fixed-point products) is left
// to the writer, which negates y as it reads each point. Returns whether it
// was left.
bool TransformLeavingFlip(FT_Outline& outline, const FT_Matrix& m) {
  if (m.xy == 0 && m.yx == 0 && m.xx == 0x10000 &&
      (m.yy == 0x10000 || m.yy == -0x10000)) {
    return m.yy == -0x10000;
  }
  FT_Outline_Transform(&outline, &m);
  return false;
}

// Contours of one point draw nothing and are left out.
// flipY: negate y (in 26.6, before the conversion to FIXED).
void WriteRecords(const FT_Outline& outline, bool flipY,
                  std::vector<uint8_t>& out) {
  // Per contour a header and at most one extra point; per point at most
  // itself and a record header.
  const size_t worst =
      24 * static_cast<size_t>(std::max<int>(outline.n_contours, 0)) +
      12 * static_cast<size_t>(std::max<int>(outline.n_points, 0));
  NativeOutlineWriter writer(out, worst);
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    const int last = outline.contours[c];
    if (last < first || last >= outline.n_points) break;
    if (last > first) AppendContour(outline, flipY, first, last, writer);
    first = last + 1;
  }
}

}  // namespace

FT_Matrix MatrixFrom(const MAT2& m) {
  // GDI maps x' = x eM11 + y eM21, y' = x eM12 + y eM22.
  return FT_Matrix{RawFixed(m.eM11), RawFixed(m.eM21), RawFixed(m.eM12),
                   RawFixed(m.eM22)};
}

void WriteNativeOutline(FT_Outline& outline, const FT_Matrix& matrix,
                        std::vector<uint8_t>& out) {
  const bool flipY = TransformLeavingFlip(outline, matrix);
  WriteRecords(outline, flipY, out);
}

std::vector<uint8_t> NativeOutlineBuffer(const FT_Outline& outline) {
  std::vector<uint8_t> out;
  WriteRecords(outline, false, out);
  return out;
}

}  // namespace swfgen
