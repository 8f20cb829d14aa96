#include "swf/define_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_cases.h"

namespace swfgen {
namespace {

using testing::Hex;
using testing::TagBytes;

constexpr SWFRGB kRed{255, 0, 0};
constexpr SWFRGB kBlack{0, 0, 0};

// The movie's first character, of empty bounds.
SWFDefineShape EmptyShape() {
  SWFDefineShape shape;
  shape.SetId(1);
  return shape;
}

struct ShapeCase {
  const char* name;
  bool lineStyle;
  const char* bytes;
};

TEST(DefineShapeTest, TagBytes) {
  const ShapeCase cases[] = {
      {"RedFill", false, "8C 00 01 00 08 00 01 00 FF 00 00 00 10 00"},
      // A 20-twip black line style as well.
      {"LineAndFill", true,
       "91 00 01 00 08 00 01 00 FF 00 00 01 14 00 00 00 00 11 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SWFDefineShape shape = EmptyShape();
    if (c.lineStyle) {
      EXPECT_EQ(shape.Shapes.AddLineStyle({20, kBlack}), 1u);
    }
    EXPECT_EQ(shape.Shapes.AddFillStyle({kRed}), 1u);
    shape.Shapes.ShapeRecords.push_back(SWFEndShapeRecord{});
    EXPECT_EQ(TagBytes(shape), Hex(c.bytes));
    EXPECT_TRUE(testing::ReadsBackAs(Hex(c.bytes), shape));
  }
}

TEST(DefineShapeTest, StylesCountSeparately) {
  SWFShapeWithStyle shape;
  EXPECT_EQ(shape.AddLineStyle({20, kBlack}), 1u);
  EXPECT_EQ(shape.AddFillStyle({kRed}), 1u);
  EXPECT_EQ(shape.AddFillStyle({kRed}), 2u);
  EXPECT_EQ(shape.AddLineStyle({40, kRed}), 2u);
}

TEST(DefineShapeTest, IndexWidthsFollowTheStyleCounts) {
  // Three fills need 2 bits; no line style writes no line index bits.
  SWFDefineShape shape = EmptyShape();
  for (uint32_t i = 1; i <= 3; ++i)
    ASSERT_EQ(shape.Shapes.AddFillStyle({kRed}), i);
  shape.Shapes.ShapeRecords.push_back(
      SWFStyleChangeRecord{.FillStyle1 = 3, .LineStyle = 1});
  shape.Shapes.ShapeRecords.push_back(SWFEndShapeRecord{});
  EXPECT_EQ(NumFillBits(shape.Shapes), 2u);
  EXPECT_EQ(NumLineBits(shape.Shapes), 0u);
  const auto bytes = TagBytes(shape);
  // ... fills, 00 (no lines), widths 20, then 001100 11 | 000000 padded.
  ASSERT_EQ(bytes.size(), 2u + 2 + 2 + 1 + 12 + 1 + 1 + 2);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()),
            Hex("00 20 33 00"));
}

// Styles hold RGB: a colour value's byte above red is not part of it.
TEST(DefineShapeTest, ColorsAreWrittenAsRgb) {
  SWFDefineShape shape = EmptyShape();
  ASSERT_EQ(shape.Shapes.AddFillStyle({RGBFromValue(0xFFFF0000)}), 1u);
  shape.Shapes.ShapeRecords.push_back(SWFEndShapeRecord{});
  EXPECT_EQ(TagBytes(shape), Hex("8C 00 01 00 08 00 01 00 FF 00 00 00 10 00"));
}

// DefineShape2 extends the count from 255 on; DefineShape, whose 0xFF
// players read as 255 styles, only past it.
TEST(DefineShapeTest, StyleCountExtendedFrom255) {
  struct Case {
    uint8_t shapeVersion;
    int styles;
    const char* count;
    uint8_t widths;
  };
  const Case cases[] = {{1, 254, "FE", 0x80},       {1, 255, "FF", 0x80},
                        {1, 256, "FF 00 01", 0x90}, {2, 254, "FE", 0x80},
                        {2, 255, "FF FF 00", 0x80}, {2, 256, "FF 00 01", 0x90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "DefineShape" << int{c.shapeVersion} << ", " << c.styles);
    SWFDefineShape shape = EmptyShape();
    shape.ShapeVersion = c.shapeVersion;
    for (int i = 1; i <= c.styles; ++i) {
      ASSERT_EQ(shape.Shapes.AddFillStyle({kRed}), static_cast<uint32_t>(i));
    }
    shape.Shapes.ShapeRecords.push_back(SWFEndShapeRecord{});
    const auto bytes = TagBytes(shape);
    const auto count = Hex(c.count);
    // Long header (6 bytes), id, RECT, then the fill style count.
    ASSERT_GT(bytes.size(), 10 + count.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 10,
                                   bytes.begin() + 10 + count.size()),
              count);
    EXPECT_EQ(bytes.size(), 10 + count.size() + 4u * c.styles + 1 + 1 + 1);
    EXPECT_EQ(bytes[bytes.size() - 2], c.widths);
  }
}

// The widths are those of the styles the shape holds when it is written,
// whatever came first, styles or records.
TEST(DefineShapeTest, IndexWidthsAreTakenWhenWritten) {
  SWFDefineShape shape = EmptyShape();
  shape.Shapes.ShapeRecords.push_back(SWFStyleChangeRecord{.FillStyle1 = 2});
  ASSERT_EQ(shape.Shapes.AddFillStyle({kRed}), 1u);
  ASSERT_EQ(shape.Shapes.AddFillStyle({kRed}), 2u);
  shape.Shapes.ShapeRecords.push_back(SWFEndShapeRecord{});
  // Fill bits 2: 000100 10, then the end record 000000 padded.
  const auto bytes = TagBytes(shape);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 3, bytes.end()),
            Hex("20 12 00"));
}

// A move, a straight edge, curves whose deltas fill the 17 bits of an edge
// (past any run the packer joins), a general edge and the end: the bits of
// each record run on into the next.
TEST(DefineShapeTest, WideRecordsRunOnIntoEachOther) {
  SWFDefineShape shape;
  shape.SetId(1);
  shape.ShapeBounds = {.Xmin = -200, .Xmax = 2600, .Ymin = -200, .Ymax = 6600};
  EXPECT_EQ(shape.Shapes.AddLineStyle({20, kBlack}), 1u);
  EXPECT_EQ(shape.Shapes.AddFillStyle({{255, 0, 102}}), 1u);
  SWFShapeRecords& records = shape.Shapes.ShapeRecords;
  records.push_back(SWFStyleChangeRecord{
      .MoveTo = SWFMoveTo{0, 0}, .FillStyle1 = 1, .LineStyle = 1});
  records.push_back(SWFStraightEdgeRecord{2400, 0});
  for (int i = 0; i < 3; ++i)
    records.push_back(SWFCurvedEdgeRecord{3, -700, 65535, 9});
  records.push_back(SWFStraightEdgeRecord{-5, 6400});
  records.push_back(SWFEndShapeRecord{});
  EXPECT_EQ(TagBytes(shape),
            Hex("BC 00 01 00 77 E7 05 14 7E 70 CE 40 01 00 FF 00 66 01 14 00 "
                "00 00 00 11 34 27 D8 96 0B C0 00 7F D4 47 FF F8 00 26 F0 00 "
                "1F F5 11 FF FE 00 09 BC 00 07 FD 44 7F FF 80 02 7C FF F6 C8 "
                "00 00"));
}

// A shape without records ends after its widths byte.
TEST(DefineShapeTest, AShapeWithoutRecordsEndsAfterItsWidths) {
  SWFDefineShape shape = EmptyShape();
  ASSERT_EQ(shape.Shapes.AddLineStyle({20, kBlack}), 1u);
  ASSERT_EQ(shape.Shapes.AddFillStyle({kRed}), 1u);
  EXPECT_EQ(TagBytes(shape),
            Hex("90 00 01 00 08 00 01 00 FF 00 00 01 14 00 00 00 00 11"));
}

// DefineShape4's styles: LINESTYLE2 with its caps, join, flags and a fill
// in place of its colour, and the focal gradient; each written and read
// back.
SWFLineStyle Miter() {
  SWFLineStyle line{40, {0xFF, 0, 0, 0x80}};
  line.StartCapStyle = line.EndCapStyle = kNoCap;
  line.JoinStyle = kMiterJoin;
  line.MiterLimitFactor = 3 << 8;
  line.NoHScaleFlag = line.NoVScaleFlag = true;
  return line;
}

SWFLineStyle FillStroke() {
  SWFLineStyle line{10, {}};
  line.StartCapStyle = kSquareCap;
  line.JoinStyle = kBevelJoin;
  line.PixelHintingFlag = line.NoClose = true;
  line.EndCapStyle = kSquareCap;
  line.Fill.push_back({SWFRGBA{0x11, 0x22, 0x33, 0x44}});
  return line;
}

SWFFillStyle Focal() {
  SWFFillStyle fill;
  fill.FillStyleType = kFocalRadialGradientFill;
  fill.Gradient.InterpolationMode = 1;
  fill.Gradient.GradientRecords = {{0, {0xFF, 0, 0}}, {0xFF, {0, 0, 0, 0}}};
  fill.Gradient.FocalPoint = -128;  // -0.5
  return fill;
}

SWFDefineShape Shape4() {
  SWFDefineShape shape = EmptyShape();
  shape.ShapeVersion = 4;
  shape.UsesNonScalingStrokes = true;
  shape.Shapes.AddLineStyle({20, {0, 0x99, 0}});
  shape.Shapes.ShapeRecords.push_back(SWFEndShapeRecord{});
  return shape;
}

auto WriteStyle4 = [](SWFStream& s, const SWFLineStyle& l) {
  WriteLineStyle(s, l, 4);
};
auto ReadStyle4 = [](SWFReader& r) { return ReadLineStyle(r, 4); };

class Shape4Bytes : public ::testing::TestWithParam<testing::ByteCase> {};

TEST_P(Shape4Bytes, WritesAndReadsTheBytes) {
  testing::ExpectWrittenAndRead(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Styles, Shape4Bytes,
    ::testing::Values(
        // Round caps and joins, all flags clear: the colour is RGBA.
        testing::RecordRow("RoundLine", SWFLineStyle{20, {0, 0x99, 0}},
                           WriteStyle4, ReadStyle4,
                           Hex("14 00 00 00 00 99 00 FF")),
        // Caps 01, join 10, no-scale both ways; the limit after the flags.
        testing::RecordRow("MiterLine", Miter(), WriteStyle4, ReadStyle4,
                           Hex("28 00 66 01 00 03 FF 00 00 80")),
        // HasFillFlag: a FILLSTYLE stands where the colour would.
        testing::RecordRow("FilledLine", FillStroke(), WriteStyle4, ReadStyle4,
                           Hex("0A 00 99 06 00 11 22 33 44")),
        testing::RecordRow(
            "FocalGradient", Focal(),
            [](SWFStream& s, const SWFFillStyle& f) {
              WriteFillStyle(s, f, 4);
            },
            [](SWFReader& r) { return ReadFillStyle(r, 4); },
            Hex("13 00 12 00 FF 00 00 FF FF 00 00 00 00 80 FF")),
        // Edge bounds and the flags byte follow the shape bounds.
        testing::TagRow("DefineShape4", Shape4(),
                        Hex("D3 14 01 00 08 00 08 00 02 00 01 14 00 00 00 00 "
                            "99 00 FF 01 00"))),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefineShapeTest, LineStyle2RefusesCapAndJoinThree) {
  for (const char* bytes :
       {"14 00 C0 00 00 00 00 FF", "14 00 30 00 00 00 00 FF",
        "14 00 00 03 00 00 00 FF"}) {
    SCOPED_TRACE(bytes);
    const std::vector<uint8_t> b = Hex(bytes);
    SWFReader reader(b, 0, b.size());
    EXPECT_THROW(ReadLineStyle(reader, 4), SWFReadError);
  }
}

}  // namespace
}  // namespace swfgen
