/*
 * Parses glyph SHAPE bytes into contours of absolute points and measures outlines. ReadShapeBytes
 * walks the records with a BitReader, asking for enough bits before it reads them, and keeps a
 * running pen that turns stored deltas into absolute positions; it returns a complete reading or
 * the reason it stopped. SampleContour and SampleCubic turn curves into points, and FarthestFrom
 * gives their largest deviation from a polyline.
 */
#include "support/shape_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace swfgen::testing {
namespace {

// Takes bits from the highest of each byte down. Unsigned does no bounds check, so a caller has to
// ask Has first.
class BitReader {
 public:
  explicit BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Has(unsigned n) const { return bit_ + n <= bytes_.size() * 8; }
  uint32_t Unsigned(unsigned n) {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i, ++bit_) {
      v = v << 1 | ((bytes_[bit_ / 8] >> (7 - bit_ % 8)) & 1);
    }
    return v;
  }
  int32_t Signed(unsigned n) {
    // A zero-width field stores no bits and means 0; without this return the shift below would
    // have no valid count.
    if (n == 0) return 0;
    const uint32_t v = Unsigned(n);
    const uint32_t sign = 1u << (n - 1);
    // Flipping and then subtracting the sign bit extends the sign: for n = 5, 30 ^ 16 = 14 and 14
    // - 16 = -2.
    return static_cast<int32_t>((v ^ sign) - sign);
  }
  size_t BytesUsed() const { return (bit_ + 7) / 8; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t bit_ = 0;
};

double SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  // Past an end the nearest point is that end: for p (15,5) and the segment (0,0)-(10,0), t is
  // 1.5, cut to 1, and the distance runs to (10,0).
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

GlyphReading ReadShapeBytes(const std::vector<uint8_t>& bytes) {
  GlyphReading shape;
  BitReader in(bytes);
  const auto fail = [&](const char* why) {
    // Contours read before the fault stay in the result, so ok has to be tested first.
    shape.ok = false;
    shape.error = why;
    return shape;
  };
  if (!in.Has(8)) return fail("no header");
  shape.fillBits = in.Unsigned(4);
  shape.lineBits = in.Unsigned(4);
  Vec2 pen{0, 0};
  for (;;) {
    if (!in.Has(1)) return fail("no end record");
    if (in.Unsigned(1) == 0) {
      if (!in.Has(5)) return fail("short style change");
      const uint32_t flags = in.Unsigned(5);
      if (flags == 0) break;  // end record
      if (flags & 0x10) return fail("new styles");
      if (flags & 0x01) {
        if (!in.Has(5)) return fail("short move");
        const unsigned n = in.Unsigned(5);
        if (!in.Has(2 * n)) return fail("short move");
        // A move counts from the shape's origin, not from the pen, so it replaces the pen and
        // opens a contour.
        pen = {static_cast<double>(in.Signed(n)), 0};
        pen.y = in.Signed(n);
        shape.contours.push_back(ReadContour{pen, {}});
      }
      const unsigned styleBits = ((flags >> 1) & 1) * shape.fillBits +
                                 ((flags >> 2) & 1) * shape.fillBits +
                                 ((flags >> 3) & 1) * shape.lineBits;
      if (!in.Has(styleBits)) return fail("short style indices");
      // Read just to step over the indices; their joint value is dropped.
      in.Unsigned(styleBits);
      continue;
    }
    if (shape.contours.empty()) return fail("edge before any move");
    if (!in.Has(5)) return fail("short edge");
    const bool straight = in.Unsigned(1) != 0;
    const unsigned n = in.Unsigned(4) + 2;
    shape.maxEdgeBits = std::max(shape.maxEdgeBits, n);
    ReadEdge edge{};
    if (straight) {
      if (!in.Has(1)) return fail("short edge");
      double dx = 0;
      double dy = 0;
      if (in.Unsigned(1) != 0) {
        if (!in.Has(2 * n)) return fail("short edge");
        dx = in.Signed(n);
        dy = in.Signed(n);
      } else {
        if (!in.Has(1 + n)) return fail("short edge");
        if (in.Unsigned(1) != 0) {
          dy = in.Signed(n);
        } else {
          dx = in.Signed(n);
        }
      }
      edge = {false, {}, {pen.x + dx, pen.y + dy}};
    } else {
      if (!in.Has(4 * n)) return fail("short curve");
      // The control point counts from the pen and the anchor from the control point: pen (10,0)
      // with deltas 10,0,5,5 gives control (20,0) and anchor (25,5).
      const double cx = pen.x + in.Signed(n);
      const double cy = pen.y + in.Signed(n);
      const double ax = cx + in.Signed(n);
      const double ay = cy + in.Signed(n);
      edge = {true, {cx, cy}, {ax, ay}};
    }
    pen = edge.anchor;
    shape.contours.back().edges.push_back(edge);
  }
  // The last byte counts as used even when the end record leaves padding bits in it.
  if (in.BytesUsed() != bytes.size()) return fail("bytes after the end record");
  shape.ok = true;
  return shape;
}

// Gives 1 + edges * perEdge points; with perEdge 1 these are the start and the anchors, as t is
// then 1.
std::vector<Vec2> SampleContour(const ReadContour& contour, int perEdge) {
  std::vector<Vec2> points{contour.start};
  Vec2 pen = contour.start;
  for (const ReadEdge& edge : contour.edges) {
    for (int i = 1; i <= perEdge; ++i) {
      const double t = static_cast<double>(i) / perEdge;
      if (!edge.curved) {
        points.push_back({pen.x + t * (edge.anchor.x - pen.x),
                          pen.y + t * (edge.anchor.y - pen.y)});
        continue;
      }
      const double u = 1 - t;
      points.push_back(
          {u * u * pen.x + 2 * u * t * edge.control.x + t * t * edge.anchor.x,
           u * u * pen.y + 2 * u * t * edge.control.y + t * t * edge.anchor.y});
    }
    pen = edge.anchor;
  }
  return points;
}

double FarthestFrom(const std::vector<Vec2>& points,
                    const std::vector<Vec2>& polyline) {
  // One direction only: parts of the polyline far from the points go unnoticed. No points give 0,
  // and points against an empty polyline give infinity.
  double farthest = 0;
  for (const Vec2& p : points) {
    double nearest = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < polyline.size(); ++i) {
      nearest =
          std::min(nearest, SegmentDistance(p, polyline[i], polyline[i + 1]));
    }
    if (polyline.size() == 1)
      nearest = std::hypot(p.x - polyline[0].x, p.y - polyline[0].y);
    farthest = std::max(farthest, nearest);
  }
  return farthest;
}

// Gives n + 1 points, both ends included; n must be at least 1, since t divides by it.
std::vector<Vec2> SampleCubic(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int n) {
  std::vector<Vec2> points;
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t,
                 d = t * t * t;
    points.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                      a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
  return points;
}

}  // namespace swfgen::testing
