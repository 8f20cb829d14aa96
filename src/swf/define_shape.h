// DefineShape (2): a character of shape records drawn with solid fill and
// line styles (SHAPEWITHSTYLE).
#pragma once

#include <cstdint>

#include "swf/inline_vector.h"
#include "swf/records.h"
#include "swf/shape.h"
#include "swf/tag.h"

namespace swfgen {

// FILLSTYLE of FillStyleType 0x00, solid: the one kind these shapes use.
struct SWFFillStyle {
  SWFRGB Color;
};

struct SWFLineStyle {
  uint16_t Width = 0;  // twips
  SWFRGB Color;
};

void WriteFillStyle(SWFStream& stream, const SWFFillStyle& style);
void WriteLineStyle(SWFStream& stream, const SWFLineStyle& style);

// SHAPEWITHSTYLE: FILLSTYLEARRAY and LINESTYLEARRAY (each a count,
// extended from 255 on, then the styles), NumFillBits and NumLineBits,
// just wide enough for the largest 1-based style index, then the records.
// A chart's shapes have one style of each kind, held inline.
struct SWFShapeWithStyle {
  InlineVector<SWFFillStyle, 1> FillStyles;
  InlineVector<SWFLineStyle, 1> LineStyles;
  SWFShapeRecords ShapeRecords;

  // Both give the new style's index.
  uint16_t AddFillStyle(const SWFFillStyle& style);
  uint16_t AddLineStyle(const SWFLineStyle& style);
};

// The index widths follow from the style counts when the shape is written.
uint32_t NumFillBits(const SWFShapeWithStyle& shape);
uint32_t NumLineBits(const SWFShapeWithStyle& shape);

void WriteShapeWithStyle(SWFStream& stream, const SWFShapeWithStyle& shape);

// Bounds, styles and records are values, so a chart's bars cost one
// allocation each, for the tag.
class SWFDefineShape final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;

  SWFRect ShapeBounds;
  SWFShapeWithStyle Shapes;
};

}  // namespace swfgen
