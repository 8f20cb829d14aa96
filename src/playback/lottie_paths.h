// What a shape or a text draws, as the Lottie writer takes it: each path in
// the character's own space, in pixels, with the paint it is filled or
// stroked with, in drawing order. Shapes keep their fill and line styles;
// a text's glyphs become one filled path each, placed by its runs and its
// text matrix, in the run's colour.
#pragma once

#include <vector>

#include "playback/movie.h"
#include "playback/shape_paths.h"

namespace swfgen::playback {

struct PathPoint {
  double x = 0, y = 0;  // pixels
  bool operator==(const PathPoint&) const = default;
};

// A move, a line or a quadratic curve to `to`.
struct PathStep {
  PathCommand::Op op = PathCommand::Line;
  PathPoint control;  // Curve
  PathPoint to;
};

struct PaintedPath {
  bool stroke = false;
  // A fill's style (solid, gradient or bitmap); a stroke's colour in
  // style.Color.
  SWFFillStyle style;
  double width = 0;  // a stroke's, pixels
  // A stroke's pen as Lottie numbers it: lc 1 butt, 2 round, 3 square; lj
  // 1 miter, 2 round, 3 bevel; the miter limit.
  int lineCap = 2;
  int lineJoin = 2;
  double miterLimit = 4;
  std::vector<PathStep> steps;
};

// The paths of a DefineShape or a DefineText; nothing for any other
// character.
std::vector<PaintedPath> CharacterPaths(const Movie& movie, CharacterId id);

}  // namespace swfgen::playback
