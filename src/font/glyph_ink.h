// Where a glyph puts ink: the convex hull of its outline's points. A
// quadratic edge lies inside the triangle of its ends and its control
// point, so the hull of every point a shape's records reach holds all of
// its ink, and any matrix maps it onto a hull of the transformed ink.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/shape.h"

namespace swfgen {

struct InkPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// The hull's corners in order around it, in the glyph's units (the 1024
// em, y down); empty for a glyph without edges.
using GlyphInk = std::vector<InkPoint>;

GlyphInk InkOf(const SWFShape& glyph);

// A box in twips, max exclusive of nothing: the ink lies within
// [xMin, xMax] x [yMin, yMax]. Empty until a point is added.
struct InkBox {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool empty = true;

  void Add(double x, double y);
  void Add(const InkBox& other);
};

// The affine map of a placement: x' = a x + c y + tx, y' = b x + d y + ty.
struct InkTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// Adds ink, scaled by scale (glyph units to the text's twips) and moved by
// penX along the baseline, then mapped by transform, to box.
void AddInk(InkBox& box, const GlyphInk& ink, double scale, double penX = 0,
            const InkTransform& transform = {});

}  // namespace swfgen
