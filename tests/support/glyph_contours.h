// A glyph's SHAPE bytes read back through the format model as a player
// draws them, contour by contour in absolute coordinates, and outline
// geometry helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swfgen::testing {

struct Vec2 {
  double x;
  double y;
};

struct ContourEdge {
  bool curved;
  Vec2 control;  // curved edges only
  Vec2 anchor;   // absolute end point
};

struct Contour {
  Vec2 start;
  std::vector<ContourEdge> edges;
};

struct GlyphReading {
  bool ok = false;
  std::string error;
  unsigned fillBits = 0;
  unsigned lineBits = 0;
  std::vector<Contour> contours;
  unsigned maxEdgeBits = 0;
};

// Parses a SHAPE: NumFillBits, NumLineBits, records up to the end record,
// which must close the bytes exactly.
GlyphReading ReadShapeBytes(const std::vector<uint8_t>& bytes);

// Points along a contour's edges, n per edge (curves evaluated as
// quadratics), starting at the contour's start.
std::vector<Vec2> SampleContour(const Contour& contour, int perEdge);

// Largest distance from any of points to the polyline.
double FarthestFrom(const std::vector<Vec2>& points,
                    const std::vector<Vec2>& polyline);

// Points along a cubic Bezier.
std::vector<Vec2> SampleCubic(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int n);

}  // namespace swfgen::testing
