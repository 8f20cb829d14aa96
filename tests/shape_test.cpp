#include "swf/shape.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/byte_cases.h"

namespace swfgen {
namespace {

using testing::Hex;

// One record written alone, in a shape whose fill and line index widths
// are 1 and 0, padded to a whole byte, and read back from those bytes.
void WriteAlone(SWFStream& stream, const SWFShapeRecord& record) {
  {
    BitPacker bits(stream);
    WriteShapeRecord(bits, record, 1, 0);
  }
  stream.Align();
}

SWFShapeRecord ReadAlone(SWFReader& reader) {
  const SWFShapeRecord record = ReadShapeRecord(reader, {1, 0});
  reader.Align();
  return record;
}

// A glyph's SHAPE, as DefineFont writes and reads it.
void WriteGlyph(SWFStream& stream, const SWFShape& shape) {
  WriteShape(stream, shape, 1, 0);
}

SWFShape ReadGlyph(SWFReader& reader) { return ReadShape(reader, {1, 0}); }

class ShapeRecordBytes : public ::testing::TestWithParam<testing::ByteCase> {};

TEST_P(ShapeRecordBytes, WritesAndReadsExactBits) {
  testing::ExpectWrittenAndRead(GetParam());
}

SWFShapeRecord Move(int32_t x, int32_t y) {
  return SWFStyleChangeRecord{.MoveTo = SWFMoveTo{x, y}};
}

INSTANTIATE_TEST_SUITE_P(
    Records, ShapeRecordBytes,
    ::testing::Values(
        testing::RecordRow("Horizontal",
                           SWFShapeRecord{SWFStraightEdgeRecord{5, 0}},
                           WriteAlone, ReadAlone, Hex("C8 50")),
        testing::RecordRow("Vertical",
                           SWFShapeRecord{SWFStraightEdgeRecord{0, -3}},
                           WriteAlone, ReadAlone, Hex("C5 A0")),
        testing::RecordRow("General",
                           SWFShapeRecord{SWFStraightEdgeRecord{3, 4}},
                           WriteAlone, ReadAlone, Hex("CA 68")),
        testing::RecordRow("ZeroLength",
                           SWFShapeRecord{SWFStraightEdgeRecord{0, 0}},
                           WriteAlone, ReadAlone, Hex("C1 00")),
        testing::RecordRow("Curve",
                           SWFShapeRecord{SWFCurvedEdgeRecord{2, -1, 1, 3}},
                           WriteAlone, ReadAlone, Hex("85 72 C0")),
        // -65536 fills the 17 bits of the widest edge.
        testing::RecordRow("LeastHorizontal",
                           SWFShapeRecord{SWFStraightEdgeRecord{-65536, 0}},
                           WriteAlone, ReadAlone, Hex("FC 80 00 00")),
        testing::RecordRow("End", SWFShapeRecord{SWFEndShapeRecord{}},
                           WriteAlone, ReadAlone, Hex("00")),
        // MoveBits 9 for (100, -200), then both deltas.
        testing::RecordRow("MoveTo", Move(100, -200), WriteAlone, ReadAlone,
                           Hex("05 26 49 C0")),
        testing::RecordRow("EmptyGlyph", SWFShape{{SWFEndShapeRecord{}}},
                           WriteGlyph, ReadGlyph, Hex("10 00")),
        testing::RecordRow(
            "SquareGlyph",
            SWFShape{{SWFStyleChangeRecord{.MoveTo = SWFMoveTo{0, 0},
                                           .FillStyle1 = 1},
                      SWFStraightEdgeRecord{10, 0},
                      SWFStraightEdgeRecord{-10, -10},
                      SWFStraightEdgeRecord{0, 10}, SWFEndShapeRecord{}}},
            WriteGlyph, ReadGlyph, Hex("10 14 27 31 59 ED 6C D5 00"))),
    [](const auto& info) { return std::string(info.param.name); });

struct EdgeCase {
  int32_t dx, dy;
  bool general, vertical;
  uint32_t numBits;
};

TEST(StraightEdgeRecord, ClassifiesMovementAndSizesDeltas) {
  const EdgeCase cases[] = {
      {0, 0, false, true, 2},       {0, -3, false, true, 3},
      {5, 0, false, false, 4},      {3, 4, true, false, 4},
      {-1, 0, false, false, 2},     {1, 1, true, false, 2},
      {65535, 0, false, false, 17}, {-65535, 7, true, false, 17},
      {0, 256, false, true, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.dx << ", " << c.dy << ")");
    const SWFStraightEdgeRecord edge{c.dx, c.dy};
    EXPECT_EQ(GeneralLineFlag(edge), c.general);
    // VertLineFlag is written for the lines that are not general.
    if (!c.general) {
      EXPECT_EQ(VertLineFlag(edge), c.vertical);
    }
    EXPECT_EQ(NumBits(edge), c.numBits);
  }
}

// Edge records are written as joined runs of bits. At every delta width,
// up to the 17 bits of the format and past them (where each delta is cut
// to its field), and after any number of bits already in the byte, they
// must give the fields of the layout written one by one.
TEST(EdgeRecords, JoinedRunsMatchTheFieldLayout) {
  using Fields = std::vector<std::pair<uint32_t, unsigned>>;
  const auto reference = [](unsigned offset, const Fields& fields) {
    SWFStream stream;
    stream.WriteBits(0x55, offset);
    for (const auto& [value, width] : fields) stream.WriteBits(value, width);
    stream.Align();
    return stream.Bytes();
  };
  const auto written = [](unsigned offset, const SWFShapeRecord& record) {
    SWFStream stream;
    stream.WriteBits(0x55, offset);
    {
      BitPacker bits(stream);
      WriteShapeRecord(bits, record, 1, 0);
    }
    stream.Align();
    return stream.Bytes();
  };
  const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  for (const int32_t d :
       {1, -2, 300, 32767, -65536, 65535, 65536, -1000000, INT32_MAX}) {
    for (unsigned offset = 0; offset < 8; ++offset) {
      SCOPED_TRACE(::testing::Message()
                   << "delta " << d << " offset " << offset);
      const SWFStraightEdgeRecord horizontal{d, 0}, vertical{0, d},
          general{d, 7};
      const SWFCurvedEdgeRecord curve{d, 1, -3, d / 2};
      const unsigned h = NumBits(horizontal), v = NumBits(vertical),
                     g = NumBits(general);
      const unsigned c = NumBits(curve);
      EXPECT_EQ(
          written(offset, horizontal),
          reference(offset, {{3, 2}, {h - 2, 4}, {0, 1}, {0, 1}, {u(d), h}}));
      EXPECT_EQ(
          written(offset, vertical),
          reference(offset, {{3, 2}, {v - 2, 4}, {0, 1}, {1, 1}, {u(d), v}}));
      EXPECT_EQ(
          written(offset, general),
          reference(offset, {{3, 2}, {g - 2, 4}, {1, 1}, {u(d), g}, {7, g}}));
      EXPECT_EQ(written(offset, curve), reference(offset, {{2, 2},
                                                           {c - 2, 4},
                                                           {u(d), c},
                                                           {1, c},
                                                           {u(-3), c},
                                                           {u(d / 2), c}}));
    }
  }
}

TEST(CurvedEdgeRecord, NumBitsCoverLargestDeltaWithMinimumTwo) {
  EXPECT_EQ(NumBits(SWFCurvedEdgeRecord{0, 0, 0, 0}), 2u);
  EXPECT_EQ(NumBits(SWFCurvedEdgeRecord{2, -1, 1, 3}), 3u);
  EXPECT_EQ(NumBits(SWFCurvedEdgeRecord{0, 0, 0, -300}), 10u);
}

TEST(StyleChangeRecord, MoveBitsFromLargerMagnitude) {
  EXPECT_EQ(MoveBits({100, -200}), 9u);
  EXPECT_EQ(MoveBits({0, 0}), 1u);
}

// A glyph as DefineFont writes it: fill bits 1, line bits 0.
std::vector<uint8_t> GlyphBytes(const SWFShape& shape) {
  SWFStream stream;
  WriteShape(stream, shape, 1, 0);
  EXPECT_TRUE(stream.IsAligned());  // the end record aligns
  return stream.Bytes();
}

// A move to the origin that selects fill style 1: a contour's start.
SWFStyleChangeRecord ContourStart() {
  return {.MoveTo = SWFMoveTo{0, 0}, .FillStyle1 = 1};
}

TEST(Shape, EmptyGlyph) {
  EXPECT_EQ(GlyphBytes({{SWFEndShapeRecord{}}}), Hex("10 00"));
}

TEST(Shape, TriangleGlyph) {
  const SWFShape shape{{ContourStart(), SWFStraightEdgeRecord{10, 0},
                        SWFStraightEdgeRecord{-10, -10},
                        SWFStraightEdgeRecord{0, 10}, SWFEndShapeRecord{}}};
  EXPECT_EQ(GlyphBytes(shape), Hex("10 14 27 31 59 ED 6C D5 00"));
}

TEST(Shape, StyleIndicesTakeTheShapesWidthsWhenWritten) {
  // Fill style 1 and a line style 5 flagged; widths 1 and 0 give the fill
  // index one bit and the line index none: 0011 0010, then the end record.
  const SWFShape shape{{SWFStyleChangeRecord{.FillStyle1 = 1, .LineStyle = 5},
                        SWFEndShapeRecord{}}};
  EXPECT_EQ(GlyphBytes(shape), Hex("10 32 00"));
}

TEST(Shape, RecordsPackBackToBackUntilTheEnd) {
  // Two 12-bit horizontal edges share a byte; only the end record aligns.
  const SWFShape shape{{SWFStraightEdgeRecord{5, 0},
                        SWFStraightEdgeRecord{5, 0}, SWFEndShapeRecord{}}};
  // 10 | 110010 000101 | 110010 000101 | 000000 00
  EXPECT_EQ(GlyphBytes(shape), Hex("10 C8 5C 85 00"));
}

// Past the records held inline, the list moves to the heap whole and in
// order.
TEST(Shape, ManyRecordsKeepTheirOrder) {
  SWFShape shape;
  for (int32_t i = 1; i <= 20; ++i)
    shape.ShapeRecords.push_back(SWFStraightEdgeRecord{i, 0});
  ASSERT_EQ(shape.ShapeRecords.size(), 20u);
  for (int32_t i = 1; i <= 20; ++i) {
    EXPECT_EQ(std::get<SWFStraightEdgeRecord>(
                  shape.ShapeRecords[static_cast<size_t>(i - 1)])
                  .DeltaX,
              i);
  }
}

}  // namespace
}  // namespace swfgen
