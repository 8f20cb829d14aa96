// DefineMorphShape (46) and DefineMorphShape2 (84): a shape given at its
// start and its end, which a placement's Ratio (0 to 65535) draws part way
// between. The styles hold both ends; StartEdges carries the style changes
// and EndEdges the same edges at the end. DefineMorphShape2 adds the edge
// bounds and LINESTYLE2's caps, joins and fills to its line styles.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/define_shape.h"
#include "swf/shape.h"

namespace swfgen {

struct SWFMorphGradRecord {
  uint8_t StartRatio = 0;
  SWFRGBA StartColor;
  uint8_t EndRatio = 0;
  SWFRGBA EndColor;
  bool operator==(const SWFMorphGradRecord&) const = default;
};

// MORPHFILLSTYLE: a solid fill's colours, a gradient's matrices and
// records (a focal one's focal points after them), or a bitmap and its
// matrices.
struct SWFMorphFillStyle {
  uint8_t FillStyleType = kSolidFill;
  SWFRGBA StartColor, EndColor;
  SWFMatrix StartMatrix, EndMatrix;
  std::vector<SWFMorphGradRecord> Gradient;
  // The count byte's upper four bits: SpreadMode and InterpolationMode, as
  // GRADIENT's.
  uint8_t GradientModes = 0;
  int16_t StartFocalPoint = 0, EndFocalPoint = 0;  // 8.8, focal fills only
  uint16_t BitmapId = 0;
  bool operator==(const SWFMorphFillStyle&) const = default;
};

// MORPHLINESTYLE, and MORPHLINESTYLE2 (its pen as LINESTYLE2's in Pen, a
// fill in place of the colours in Fill).
struct SWFMorphLineStyle {
  uint16_t StartWidth = 0, EndWidth = 0;
  SWFRGBA StartColor, EndColor;
  SWFLineStyle Pen;  // version 2: caps, join, flags; Width and Color unused
  std::vector<SWFMorphFillStyle> Fill;
  bool operator==(const SWFMorphLineStyle&) const = default;
};

class SWFDefineMorphShape final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override {
    return Version == 2 ? TagCode::DefineMorphShape2
                        : TagCode::DefineMorphShape;
  }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFDefineMorphShape&) const = default;

  uint8_t Version = 1;
  SWFRect StartBounds, EndBounds;
  SWFRect StartEdgeBounds, EndEdgeBounds;  // version 2
  bool UsesNonScalingStrokes = false;      // version 2
  bool UsesScalingStrokes = false;         // version 2
  std::vector<SWFMorphFillStyle> FillStyles;
  std::vector<SWFMorphLineStyle> LineStyles;
  SWFShape StartEdges;
  SWFShape EndEdges;
};

SWFDefineMorphShape ReadDefineMorphShape(SWFReader& reader, uint8_t version);

// The shape at ratio (0: the start, 65535: the end), as a DefineShape3
// (DefineShape4 for version 2); false when the edges of the two ends do
// not pair up.
bool MorphAt(const SWFDefineMorphShape& morph, uint16_t ratio,
             SWFDefineShape& out);

}  // namespace swfgen
