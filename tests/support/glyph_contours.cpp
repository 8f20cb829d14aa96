/*
 * Turns the shape records of a glyph into absolute contours and measures how far one outline
 * strays from another. ReadShapeBytes adds up the records' deltas in a pen and reports bad bytes
 * in its result; SampleContour and SampleCubic turn curves into points, which FarthestFrom holds
 * against a polyline.
 */
#include "support/glyph_contours.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "swf/shape.h"

namespace swfgen::testing {
namespace {

// Projects p onto the line through a and b and clamps t, so the nearest point stays on the
// segment: p (5, 3) against (0, 0)-(4, 0) gives t 1.25, clamped to 1, and the distance from (4,
// 0). A segment of no length takes t 0, which avoids dividing by zero.
double SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

GlyphReading ReadShapeBytes(const std::vector<uint8_t>& bytes) {
  GlyphReading shape;
  const auto fail = [&](const std::string& why) {
    shape.ok = false;
    shape.error = why;
    return shape;
  };
  if (bytes.empty()) return fail("no header");
  shape.fillBits = bytes[0] >> 4;
  shape.lineBits = bytes[0] & 0x0F;
  SWFReader reader(bytes, 0, bytes.size());
  SWFShape glyph;
  try {
    glyph = ReadShape(reader, {1, 0});
  } catch (const SWFReadError& error) {
    return fail(error.what());
  }
  if (!reader.AtEnd()) return fail("bytes after the end record");
  Vec2 pen{0, 0};
  for (const SWFShapeRecord& record : glyph.ShapeRecords) {
    if (const auto* style = std::get_if<SWFStyleChangeRecord>(&record)) {
      if (style->MoveTo) {
        // A move counts from the shape's origin, not from the pen, so it replaces the pen.
        pen = {static_cast<double>(style->MoveTo->MoveDeltaX),
               static_cast<double>(style->MoveTo->MoveDeltaY)};
        shape.contours.push_back(Contour{pen, {}});
      }
      continue;
    }
    if (std::holds_alternative<SWFEndShapeRecord>(record)) break;
    if (shape.contours.empty()) return fail("edge before any move");
    ContourEdge edge{};
    if (const auto* line = std::get_if<SWFStraightEdgeRecord>(&record)) {
      shape.maxEdgeBits = std::max(shape.maxEdgeBits, NumBits(*line));
      edge = {false, {}, {pen.x + line->DeltaX, pen.y + line->DeltaY}};
    } else {
      const auto& curve = std::get<SWFCurvedEdgeRecord>(record);
      shape.maxEdgeBits = std::max(shape.maxEdgeBits, NumBits(curve));
      // The control point is relative to the pen and the anchor to the control point: from (10,
      // 10), deltas (5, 0) and (5, 5) give control (15, 10) and anchor (20, 15).
      const Vec2 control{pen.x + curve.ControlDeltaX,
                         pen.y + curve.ControlDeltaY};
      edge = {true,
              control,
              {control.x + curve.AnchorDeltaX, control.y + curve.AnchorDeltaY}};
    }
    pen = edge.anchor;
    shape.contours.back().edges.push_back(edge);
  }
  shape.ok = true;
  return shape;
}

std::vector<Vec2> SampleContour(const Contour& contour, int perEdge) {
  std::vector<Vec2> points{contour.start};
  Vec2 pen = contour.start;
  for (const ContourEdge& edge : contour.edges) {
    // Starts at 1 because the edge's start is already in the list; two edges at 4 per edge give 9
    // points.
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

// One-way: swapping the arguments can change the result. No points give 0; an empty polyline gives
// infinity for any point.
double FarthestFrom(const std::vector<Vec2>& points,
                    const std::vector<Vec2>& polyline) {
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

std::vector<Vec2> SampleCubic(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int n) {
  std::vector<Vec2> points;
  // Both ends are included, so n steps give n + 1 points; n must be positive.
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
