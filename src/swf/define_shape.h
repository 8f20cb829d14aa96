// DefineShape (2), DefineShape2 (22), DefineShape3 (32) and DefineShape4
// (83): a character of shape records drawn with fill and line styles
// (SHAPEWITHSTYLE). They differ mostly in their styles: DefineShape2 adds
// extended style counts from 255 on and new style arrays, DefineShape3
// RGBA colours, DefineShape4 the edge bounds and LINESTYLE2 (caps, joins,
// scaling, strokes painted with a fill).
#pragma once

#include <cstdint>
#include <vector>

#include "swf/inline_vector.h"
#include "swf/records.h"
#include "swf/shape.h"
#include "swf/tag.h"

namespace swfgen {

// FillStyleType.
inline constexpr uint8_t kSolidFill = 0x00;
inline constexpr uint8_t kLinearGradientFill = 0x10;
inline constexpr uint8_t kRadialGradientFill = 0x12;
inline constexpr uint8_t kFocalRadialGradientFill = 0x13;
inline constexpr uint8_t kRepeatingBitmapFill = 0x40;
inline constexpr uint8_t kClippedBitmapFill = 0x41;
inline constexpr uint8_t kNonSmoothedRepeatingBitmapFill = 0x42;
inline constexpr uint8_t kNonSmoothedClippedBitmapFill = 0x43;

struct SWFGradRecord {
  uint8_t Ratio = 0;
  SWFRGBA Color;
  bool operator==(const SWFGradRecord&) const = default;
};

// GRADIENT (FOCALGRADIENT for a focal radial fill): SpreadMode 0 pad,
// 1 reflect, 2 repeat; InterpolationMode 0 normal RGB, 1 linear RGB; up to
// 15 records.
struct SWFGradient {
  uint8_t SpreadMode = 0;
  uint8_t InterpolationMode = 0;
  std::vector<SWFGradRecord> GradientRecords;
  int16_t FocalPoint = 0;  // 8.8 fixed point, focal gradients only
  bool operator==(const SWFGradient&) const = default;
};

// FILLSTYLE. Color is a solid fill's; Matrix (GradientMatrix or
// BitmapMatrix) and Gradient or BitmapId serve the other types. A solid
// fill is made from its colour alone: {color}.
struct SWFFillStyle {
  SWFRGBA Color;
  uint8_t FillStyleType = kSolidFill;
  SWFMatrix Matrix;
  SWFGradient Gradient;
  uint16_t BitmapId = 0;
  bool operator==(const SWFFillStyle&) const = default;
};

// LINESTYLE2's StartCapStyle and EndCapStyle, and JoinStyle.
inline constexpr uint8_t kRoundCap = 0;
inline constexpr uint8_t kNoCap = 1;
inline constexpr uint8_t kSquareCap = 2;
inline constexpr uint8_t kRoundJoin = 0;
inline constexpr uint8_t kBevelJoin = 1;
inline constexpr uint8_t kMiterJoin = 2;

// LINESTYLE, and in DefineShape4 LINESTYLE2, whose fields follow Color:
// the caps and join (round for the older shapes), the axes along which
// the width does not scale with the shape, and a fill that paints the
// stroke in place of Color (HasFillFlag: Fill holds it).
struct SWFLineStyle {
  uint16_t Width = 0;  // twips
  SWFRGBA Color;
  uint8_t StartCapStyle = kRoundCap;
  uint8_t JoinStyle = kRoundJoin;
  bool NoHScaleFlag = false;
  bool NoVScaleFlag = false;
  bool PixelHintingFlag = false;
  bool NoClose = false;
  uint8_t EndCapStyle = kRoundCap;
  uint16_t MiterLimitFactor = 0;   // 8.8 fixed point, miter joins only
  std::vector<SWFFillStyle> Fill;  // none, or the one that paints it
  bool operator==(const SWFLineStyle&) const = default;
};

// LINESTYLE2's pen, the fields between its width and its colour or fill
// (the miter limit included), which MORPHLINESTYLE2 shares; hasFill is
// its HasFillFlag. Reading gives that flag.
void WritePen(SWFStream& stream, const SWFLineStyle& style, bool hasFill);
bool ReadPen(SWFReader& reader, SWFLineStyle& style);

// The colours of shapes before DefineShape3 are RGB; DefineShape4's line
// styles are LINESTYLE2.
void WriteFillStyle(SWFStream& stream, const SWFFillStyle& style,
                    uint8_t shapeVersion = 1);
void WriteLineStyle(SWFStream& stream, const SWFLineStyle& style,
                    uint8_t shapeVersion = 1);
SWFFillStyle ReadFillStyle(SWFReader& reader, uint8_t shapeVersion);
SWFLineStyle ReadLineStyle(SWFReader& reader, uint8_t shapeVersion);

// A chart's shapes have one style of each kind, held inline.
using SWFFillStyles = InlineVector<SWFFillStyle, 1>;
using SWFLineStyles = InlineVector<SWFLineStyle, 1>;

// The arrays a StateNewStyles record starts, and the index widths after
// them (StyleBits as for SWFShapeWithStyle).
struct SWFShapeStyles {
  SWFFillStyles FillStyles;
  SWFLineStyles LineStyles;
  std::optional<SWFStyleBits> StyleBits;
  bool operator==(const SWFShapeStyles&) const = default;
};

// SHAPEWITHSTYLE: FILLSTYLEARRAY and LINESTYLEARRAY (each a count,
// extended from 255 on, then the styles), NumFillBits and NumLineBits,
// just wide enough for the largest 1-based style index, then the records.
// NewStyles holds the arrays of the records with StateNewStyles, in order.
// A shape read with other widths keeps them in StyleBits.
struct SWFShapeWithStyle {
  SWFFillStyles FillStyles;
  SWFLineStyles LineStyles;
  SWFShapeRecords ShapeRecords;
  std::vector<SWFShapeStyles> NewStyles;
  std::optional<SWFStyleBits> StyleBits;

  // Both give the new style's index.
  uint16_t AddFillStyle(const SWFFillStyle& style);
  uint16_t AddLineStyle(const SWFLineStyle& style);
  bool operator==(const SWFShapeWithStyle&) const = default;
};

// The index widths follow from the style counts when the shape is written.
uint32_t NumFillBits(const SWFShapeWithStyle& shape);
uint32_t NumLineBits(const SWFShapeWithStyle& shape);

void WriteShapeWithStyle(SWFStream& stream, const SWFShapeWithStyle& shape,
                         uint8_t shapeVersion = 1);
SWFShapeWithStyle ReadShapeWithStyle(SWFReader& reader, uint8_t shapeVersion);

// Bounds, styles and records are values, so a chart's bars cost one
// allocation each, for the tag. ShapeVersion 1, 2, 3 or 4 is the tag:
// DefineShape, DefineShape2, DefineShape3 or DefineShape4.
class SWFDefineShape final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override;
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFDefineShape&) const = default;

  uint8_t ShapeVersion = 1;
  SWFRect ShapeBounds;
  // DefineShape4: the bounds without the strokes, and its flags.
  SWFRect EdgeBounds;
  bool UsesFillWindingRule = false;
  bool UsesNonScalingStrokes = false;
  bool UsesScalingStrokes = false;
  SWFShapeWithStyle Shapes;
};

SWFDefineShape ReadDefineShape(SWFReader& reader, uint8_t shapeVersion);

}  // namespace swfgen
