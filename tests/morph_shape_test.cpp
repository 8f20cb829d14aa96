// Morph shapes: DefineMorphShape's bytes both ways, and the shape drawn
// part way between its ends.
#include "swf/morph_shape.h"

#include <gtest/gtest.h>

#include "support/byte_cases.h"

namespace swfgen {
namespace {

using testing::Hex;

// A red square at the start, a blue one twice as wide at the end; one
// line style from 20 to 60 twips.
SWFDefineMorphShape Square(uint8_t version) {
  SWFDefineMorphShape morph;
  morph.SetId(1);
  morph.Version = version;
  morph.FillStyles.push_back(
      {.StartColor = {255, 0, 0}, .EndColor = {0, 0, 255}});
  SWFMorphLineStyle line;
  line.StartWidth = 20;
  line.EndWidth = 60;
  morph.LineStyles.push_back(line);
  morph.StartEdges.ShapeRecords = {
      SWFStyleChangeRecord{
          .MoveTo = SWFMoveTo{0, 0}, .FillStyle1 = 1, .LineStyle = 1},
      SWFStraightEdgeRecord{100, 0},
      SWFStraightEdgeRecord{0, 100},
      SWFStraightEdgeRecord{-100, 0},
      SWFStraightEdgeRecord{0, -100},
      SWFEndShapeRecord{}};
  morph.EndEdges.ShapeRecords = {
      SWFStyleChangeRecord{.MoveTo = SWFMoveTo{0, 0}},
      SWFStraightEdgeRecord{200, 0},
      SWFCurvedEdgeRecord{0, 50, 0, 50},
      SWFStraightEdgeRecord{-200, 0},
      SWFStraightEdgeRecord{0, -100},
      SWFEndShapeRecord{}};
  return morph;
}

TEST(MorphShapeTest, ReadsBackWhatItWrites) {
  // Edges read with index widths other than their styles take keep them
  // (the fuzzer's finding: the end's were written as none).
  SWFDefineMorphShape wide = Square(1);
  wide.StartEdges.StyleBits = SWFStyleBits{3, 2};
  wide.EndEdges.StyleBits = SWFStyleBits{1, 1};
  SWFStream written;
  wide.Write(written);
  EXPECT_TRUE(testing::ReadsBackAs(written.Bytes(), wide));
  for (const uint8_t version : {1, 2}) {
    SCOPED_TRACE(static_cast<int>(version));
    SWFDefineMorphShape morph = Square(version);
    if (version == 2) {
      morph.LineStyles[0].Pen.JoinStyle = kMiterJoin;
      morph.LineStyles[0].Pen.MiterLimitFactor = 0x300;
      SWFMorphFillStyle focal;
      focal.FillStyleType = kFocalRadialGradientFill;
      focal.GradientModes = 0x1;  // linear RGB
      focal.Gradient = {{0, {255, 255, 255}, 10, {0, 0, 0}}};
      focal.StartFocalPoint = -128;
      focal.EndFocalPoint = 64;
      morph.FillStyles.push_back(focal);
    }
    SWFStream stream;
    morph.Write(stream);
    EXPECT_TRUE(testing::ReadsBackAs(stream.Bytes(), morph));
  }
}

// The first bytes: id, the bounds, Offset (to the end edges: 23 bytes of
// styles and 12 of start edges), one fill of two RGBA colours, one line
// style of two widths and two colours.
TEST(MorphShapeTest, TheLayoutOfItsFields) {
  SWFStream stream;
  Square(1).Write(stream);
  const std::vector<uint8_t> bytes = stream.Bytes();
  ASSERT_GT(bytes.size(), 34u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 2, bytes.begin() + 34),
            Hex("01 00 08 00 08 00 23 00 00 00 01 00 FF 00 00 FF 00 00 FF FF "
                "01 14 00 3C 00 00 00 00 FF 00 00 00"));
}

TEST(MorphShapeTest, IsDrawnPartWayAtTheRatio) {
  const struct {
    uint16_t ratio;
    SWFRGBA fill;
    uint16_t width;
    SWFShapeRecord top, right;
  } cases[] = {
      {0,
       {255, 0, 0},
       20,
       SWFStraightEdgeRecord{100, 0},
       // The straight edge meets a curve: it is a curve, its control half way.
       SWFCurvedEdgeRecord{0, 50, 0, 50}},
      {65535,
       {0, 0, 255},
       60,
       SWFStraightEdgeRecord{200, 0},
       SWFCurvedEdgeRecord{0, 50, 0, 50}},
      {32768,
       {127, 0, 128},
       40,
       SWFStraightEdgeRecord{150, 0},
       SWFCurvedEdgeRecord{0, 50, 0, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    SWFDefineShape shape;
    ASSERT_TRUE(MorphAt(Square(1), c.ratio, shape));
    EXPECT_EQ(shape.ShapeVersion, 3);
    EXPECT_EQ(shape.Shapes.FillStyles[0].Color, c.fill);
    EXPECT_EQ(shape.Shapes.LineStyles[0].Width, c.width);
    ASSERT_GE(shape.Shapes.ShapeRecords.size(), 3u);
    EXPECT_EQ(shape.Shapes.ShapeRecords[1], c.top);
    EXPECT_EQ(shape.Shapes.ShapeRecords[2], c.right);
  }
  // Ends whose edges do not pair up cannot be drawn between.
  SWFDefineMorphShape odd = Square(1);
  odd.EndEdges.ShapeRecords = {SWFStyleChangeRecord{.MoveTo = SWFMoveTo{0, 0}},
                               SWFStraightEdgeRecord{200, 0},
                               SWFEndShapeRecord{}};
  SWFDefineShape shape;
  EXPECT_FALSE(MorphAt(odd, 100, shape));
}

}  // namespace
}  // namespace swfgen
