// Movies built as the reader would give them, for the timeline's and the
// writers' tests: squares, texts, buttons and sprites on frames.
#pragma once

#include "playback/movie.h"

namespace swfgen::playback::testing {

// A size x size twips square at (x, y), filled with colour.
inline Shape Square(int32_t x, int32_t y, int32_t size, Rgba colour) {
  Shape shape;
  shape.bounds = {x, x + size, y, y + size};
  StyleTable table;
  table.fills.push_back(
      FillStyle{FillKind::Solid, colour, {}, Spread::Pad, {}});
  shape.styles.push_back(table);
  ShapeRecord start;
  start.kind = ShapeRecord::StyleChange;
  start.hasMove = start.hasFill1 = true;
  start.moveX = x;
  start.moveY = y;
  start.fill1 = 1;
  shape.records.push_back(start);
  const int32_t edges[4][2] = {{size, 0}, {0, size}, {-size, 0}, {0, -size}};
  for (const auto& e : edges) {
    ShapeRecord r;
    r.dx = e[0];
    r.dy = e[1];
    shape.records.push_back(r);
  }
  return shape;
}

inline Placement PlaceAt(uint16_t depth, uint16_t id, Matrix m = {}) {
  Placement p;
  p.depth = depth;
  p.characterId = id;
  p.matrix = m;
  return p;
}

inline Placement MoveTo(uint16_t depth, Matrix m) {
  Placement p;
  p.depth = depth;
  p.move = true;
  p.matrix = m;
  return p;
}

inline Placement RemoveAt(uint16_t depth) {
  Placement p;
  p.kind = Placement::Remove;
  p.depth = depth;
  return p;
}

inline Matrix Translate(double x, double y) {
  Matrix m;
  m.tx = x;
  m.ty = y;
  return m;
}

// A movie of 2000 x 1000 twips at 12 fps with these frames.
inline Movie MovieOf(std::vector<Frame> frames) {
  Movie movie;
  movie.version = 4;
  movie.frameSize = {0, 2000, 0, 1000};
  movie.frameRate = 12;
  movie.frameCount = static_cast<uint16_t>(frames.size());
  movie.frames = std::move(frames);
  return movie;
}

}  // namespace swfgen::playback::testing
