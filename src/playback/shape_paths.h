// Shape records to paths. An SWF edge carries up to two fills, FillStyle0
// on its left and FillStyle1 on its right as the edges run, and a line.
// Players join the edges of each fill into closed contours, filled with the
// even-odd rule, and draw the lines over the fills; each NewStyles record
// starts a layer drawn over the ones before. Curves stay quadratic, and
// every point stays in exact twips.
#pragma once

#include <cstdint>
#include <vector>

#include "playback/movie.h"

namespace swfgen::playback {

struct Point {
  int64_t x = 0, y = 0;  // twips
  bool operator==(const Point&) const = default;
  auto operator<=>(const Point&) const = default;
};

// One drawing command: a line or a quadratic curve to `to`, or a move.
struct PathCommand {
  enum Op : uint8_t { Move, Line, Curve } op = Line;
  Point control;  // Curve
  Point to;
};

struct DrawPath {
  bool stroke = false;
  size_t table = 0;  // the style table (layer) of the style
  size_t style = 0;  // 0-based index of the fill or line style in it
  // Moves start the contours; a fill's contours are closed (the last
  // point is the first), a stroke's closed only where its edges met.
  std::vector<PathCommand> commands;
};

// The paths in drawing order: per layer the fills by style, then the
// lines by style. styles: the shape's tables (StyleTablesOf).
std::vector<DrawPath> ShapePaths(const SWFShapeRecords& records,
                                 const std::vector<StyleTable>& styles);

// A glyph: its records with one fill, the text's colour.
std::vector<PathCommand> GlyphPath(const SWFShape& glyph);

}  // namespace swfgen::playback
