/*
 * Replays a glyph's shape records with a pen that starts at the origin, gathers the points
 * reached, and reduces them to a convex hull. The records' deltas accumulate, so their order
 * matters. AddInk then places just the hull's corners and grows an InkBox around them, so one hull
 * can serve several placements.
 */
#include "font/glyph_ink.h"

#include <algorithm>
#include <variant>

#include "swf/overloaded.h"

namespace swfgen {
namespace {

// Twice the signed area of o, a, b: positive when they turn left.
int64_t Cross(const InkPoint& o, const InkPoint& a, const InkPoint& b) {
  // Widened before subtracting: a product such as 65535 * 65535 does not fit 32 bits.
  return (int64_t{a.x} - o.x) * (int64_t{b.y} - o.y) -
         (int64_t{a.y} - o.y) * (int64_t{b.x} - o.x);
}

// Andrew's monotone chain.
GlyphInk Hull(std::vector<InkPoint> points) {
  std::sort(points.begin(), points.end(), [](const auto& p, const auto& q) {
    return p.x != q.x ? p.x < q.x : p.y < q.y;
  });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const auto& p, const auto& q) {
                             return p.x == q.x && p.y == q.y;
                           }),
               points.end());
  if (points.size() < 3) return points;
  GlyphInk hull(2 * points.size());
  size_t k = 0;
  for (const InkPoint& p : points) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The lower bound keeps this upper chain from popping the finished lower one, whose last point
  // it starts from.
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The upper chain ends by pushing points[0] again; a square leaves k at 5 and keeps 4 corners.
  hull.resize(k - 1);
  return hull;
}

}  // namespace

GlyphInk InkOf(const SWFShape& glyph) {
  std::vector<InkPoint> points;
  InkPoint pen;
  bool drawn = false;
  for (const SWFShapeRecord& record : glyph.ShapeRecords) {
    std::visit(
        Overloaded{
            [&](const SWFStyleChangeRecord& change) {
              if (change.MoveTo)
                pen = {change.MoveTo->MoveDeltaX, change.MoveTo->MoveDeltaY};
              // Edges push only where they lead, so a contour's start is recorded here.
              points.push_back(pen);
            },
            [&](const SWFStraightEdgeRecord& edge) {
              pen = {pen.x + edge.DeltaX, pen.y + edge.DeltaY};
              points.push_back(pen);
              drawn = true;
            },
            [&](const SWFCurvedEdgeRecord& edge) {
              // The anchor's deltas count from the control point, so the pen passes through it.
              pen = {pen.x + edge.ControlDeltaX, pen.y + edge.ControlDeltaY};
              points.push_back(pen);
              pen = {pen.x + edge.AnchorDeltaX, pen.y + edge.AnchorDeltaY};
              points.push_back(pen);
              drawn = true;
            },
            [](const SWFEndShapeRecord&) {},
        },
        record);
  }
  // Moves alone leave points but no ink.
  if (!drawn) return {};
  return Hull(std::move(points));
}

void InkBox::Add(double x, double y) {
  if (empty) {
    xMin = xMax = x;
    yMin = yMax = y;
    empty = false;
    return;
  }
  xMin = std::min(xMin, x);
  xMax = std::max(xMax, x);
  yMin = std::min(yMin, y);
  yMax = std::max(yMax, y);
}

void InkBox::Add(const InkBox& other) {
  // An empty box's zeros would otherwise pull in the origin.
  if (other.empty) return;
  Add(other.xMin, other.yMin);
  Add(other.xMax, other.yMax);
}

void AddInk(InkBox& box, const GlyphInk& ink, double scale, double penX,
            const InkTransform& m) {
  for (const InkPoint& p : ink) {
    const double x = penX + p.x * scale, y = p.y * scale;
    box.Add(m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
  }
}

}  // namespace swfgen
