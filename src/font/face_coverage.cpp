/*
 * Two questions are put to a selected font: which codes lack a glyph, by asking the font about
 * each, and whether 0x5C is drawn with a wide bar, by measuring its outline. For the second, the
 * shape records become straight edges, and horizontal rows are intersected with them until one
 * holds a wide enough span. Nothing is cached between calls, so each call repeats its work.
 */
#include "font/face_coverage.h"

#include <algorithm>
#include <variant>

#include "swf/overloaded.h"

namespace swfgen {
namespace {

struct Edge {
  double x0, y0, x1, y1;
};

// The glyph's outline as straight edges, each curve in eight.
std::vector<Edge> Flattened(const SWFShape& glyph) {
  constexpr int kSteps = 8;
  std::vector<Edge> edges;
  double x = 0, y = 0;
  for (const SWFShapeRecord& record : glyph.ShapeRecords) {
    std::visit(
        Overloaded{
            [&](const SWFStyleChangeRecord& change) {
              if (change.MoveTo) {
                // A move replaces the pen position, while edge deltas add to it; a style change
                // without a move leaves the pen alone.
                x = change.MoveTo->MoveDeltaX;
                y = change.MoveTo->MoveDeltaY;
              }
            },
            [&](const SWFStraightEdgeRecord& edge) {
              edges.push_back({x, y, x + edge.DeltaX, y + edge.DeltaY});
              x += edge.DeltaX;
              y += edge.DeltaY;
            },
            [&](const SWFCurvedEdgeRecord& edge) {
              const double cx = x + edge.ControlDeltaX;
              const double cy = y + edge.ControlDeltaY;
              const double ax = cx + edge.AnchorDeltaX;
              const double ay = cy + edge.AnchorDeltaY;
              // x and y must stay at the curve's start until the loop ends, since every step
              // evaluates from them.
              double px = x, py = y;
              for (int i = 1; i <= kSteps; ++i) {
                const double t = static_cast<double>(i) / kSteps, u = 1 - t;
                const double qx = u * u * x + 2 * u * t * cx + t * t * ax;
                const double qy = u * u * y + 2 * u * t * cy + t * t * ay;
                edges.push_back({px, py, qx, qy});
                px = qx;
                py = qy;
              }
              x = ax;
              y = ay;
            },
            [](const SWFEndShapeRecord&) {},
        },
        record);
  }
  return edges;
}

// The longest run of ink along the row at y, by the non-zero rule.
double LongestSpan(const std::vector<Edge>& edges, double y) {
  std::vector<std::pair<double, int>> crossings;
  for (const Edge& e : edges) {
    // Counts an edge at one end only, so a vertex shared by edges 0 to 10 and 10 to 20 crosses row
    // 10 once. Horizontal edges drop out, which keeps the division below from being by zero.
    if ((e.y0 <= y) == (e.y1 <= y)) continue;
    const double t = (y - e.y0) / (e.y1 - e.y0);
    crossings.emplace_back(e.x0 + t * (e.x1 - e.x0), e.y1 > e.y0 ? 1 : -1);
  }
  std::sort(crossings.begin(), crossings.end());
  double longest = 0, start = 0;
  int winding = 0;
  for (const auto& [x, direction] : crossings) {
    const int before = winding;
    winding += direction;
    // Overlapping contours merge: windings 0, 1, 2, 1, 0 give one span.
    if (before == 0 && winding != 0) start = x;
    if (before != 0 && winding == 0) longest = std::max(longest, x - start);
  }
  return longest;
}

}  // namespace

std::vector<uint16_t> MissingCodes(const SelectedFont& font,
                                   std::span<const uint16_t> codes) {
  std::vector<uint16_t> missing;
  // A code repeated in codes is repeated in the result.
  for (const uint16_t code : codes)
    if (code > 0x20 && !IsSpaceCode(code, font.page()) && !font.HasGlyph(code))
      missing.push_back(code);
  return missing;
}

bool DrawsYenAt5C(const SelectedFont& font) {
  const std::vector<Edge> edges = Flattened(font.GlyphShape(0x5C));
  if (edges.empty()) return false;
  double xMin = edges[0].x0, xMax = xMin, yMin = edges[0].y0, yMax = yMin;
  for (const Edge& e : edges) {
    xMin = std::min({xMin, e.x0, e.x1});
    xMax = std::max({xMax, e.x0, e.x1});
    yMin = std::min({yMin, e.y0, e.y1});
    yMax = std::max({yMax, e.y0, e.y1});
  }
  const double width = xMax - xMin;
  constexpr int kRows = 64;
  for (int row = 0; row < kRows; ++row) {
    // Rows run through the middle of 64 equal bands: at height 640 the first lies 5 above yMin.
    const double y = yMin + (yMax - yMin) * (row + 0.5) / kRows;
    if (LongestSpan(edges, y) >= 0.6 * width) return true;
  }
  return false;
}

}  // namespace swfgen
