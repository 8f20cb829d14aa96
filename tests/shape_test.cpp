#include "swf/shape.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/bytes.h"

namespace swfgen {
namespace {

using testing::Hex;
using testing::RecordBytes;

struct RecordCase {
  const char* name;
  std::shared_ptr<SWFShapeRecord> record;
  const char* bytes;
};

class ShapeRecordBytes : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ShapeRecordBytes, WritesExactBits) {
  EXPECT_EQ(RecordBytes(*GetParam().record), Hex(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Records, ShapeRecordBytes,
    ::testing::Values(
        RecordCase{"Horizontal", std::make_shared<SWFStraightEdgeRecord>(5, 0),
                   "C8 50"},
        RecordCase{"Vertical", std::make_shared<SWFStraightEdgeRecord>(0, -3),
                   "C5 A0"},
        RecordCase{"General", std::make_shared<SWFStraightEdgeRecord>(3, 4),
                   "CA 68"},
        RecordCase{"ZeroLength", std::make_shared<SWFStraightEdgeRecord>(0, 0),
                   "C1 00"},
        RecordCase{"Curve", std::make_shared<SWFCurvedEdgeRecord>(2, -1, 1, 3),
                   "85 72 C0"},
        RecordCase{"End", std::make_shared<SWFEndShapeRecord>(), "00"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EdgeCase {
  int32_t dx, dy;
  int32_t general, vertical;
  uint32_t numBits;
};

TEST(StraightEdgeRecord, ClassifiesMovementAndSizesDeltas) {
  const EdgeCase cases[] = {
      {0, 0, 0, 1, 2},      {0, -3, 0, 1, 3},      {5, 0, 0, 0, 4},
      {3, 4, 1, 0, 4},      {-1, 0, 0, 0, 2},      {1, 1, 1, 0, 2},
      {65535, 0, 0, 0, 17}, {-65535, 7, 1, 0, 17}, {0, 256, 0, 1, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.dx << ", " << c.dy << ")");
    SWFStraightEdgeRecord edge(c.dx, c.dy);
    EXPECT_EQ(edge.generalLineFlag, c.general);
    EXPECT_EQ(edge.vertLineFlag, c.vertical);
    EXPECT_EQ(edge.numBits, c.numBits);
    // The delta lands in the field of its form, the others stay 0.
    EXPECT_EQ(edge.generalDeltaX + edge.deltaX, c.dx);
    EXPECT_EQ(edge.generalDeltaY + edge.deltaY, c.dy);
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
    record.Write(stream);
    stream.Align();
    return stream.Bytes();
  };
  const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  for (const int32_t d :
       {1, -2, 300, 32767, -65536, 65535, 65536, -1000000, INT32_MAX}) {
    for (unsigned offset = 0; offset < 8; ++offset) {
      SCOPED_TRACE(::testing::Message()
                   << "delta " << d << " offset " << offset);
      const SWFStraightEdgeRecord horizontal(d, 0), vertical(0, d),
          general(d, 7);
      const SWFCurvedEdgeRecord curve(d, 1, -3, d / 2);
      const unsigned h = horizontal.numBits, v = vertical.numBits,
                     g = general.numBits;
      const unsigned c = curve.numBits;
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
  EXPECT_EQ(SWFCurvedEdgeRecord(0, 0, 0, 0).numBits, 2u);
  EXPECT_EQ(SWFCurvedEdgeRecord(2, -1, 1, 3).numBits, 3u);
  EXPECT_EQ(SWFCurvedEdgeRecord(0, 0, 0, -300).numBits, 10u);
}

TEST(StyleChangeRecord, MoveBitsFromLargerMagnitude) {
  EXPECT_EQ(SWFStyleChangeRecord(0, 0, 1, 0, 1, 100, -200, 0, 1, 0).moveBits,
            9u);
  EXPECT_EQ(SWFStyleChangeRecord(0, 0, 1, 0, 1, 0, 0, 0, 1, 0).moveBits, 1u);
}

std::vector<uint8_t> ShapeBytes(const SWFShape& shape) {
  SWFStream stream;
  shape.Write(stream);
  EXPECT_TRUE(stream.IsAligned());  // the end record aligns
  return stream.Bytes();
}

std::unique_ptr<SWFShape> GlyphShape() {
  auto shape = std::make_unique<SWFShape>();
  shape->SetNumFillBits(1);
  shape->SetNumLineBits(0);
  return shape;
}

TEST(Shape, EmptyGlyph) {
  auto shape = GlyphShape();
  shape->AddRecord(std::make_unique<SWFEndShapeRecord>());
  EXPECT_EQ(ShapeBytes(*shape), Hex("10 00"));
}

TEST(Shape, TriangleGlyph) {
  auto shape = GlyphShape();
  shape->AddRecord(
      std::make_unique<SWFStyleChangeRecord>(0, 0, 1, 0, 1, 0, 0, 0, 1, 0));
  shape->AddRecord(std::make_unique<SWFStraightEdgeRecord>(10, 0));
  shape->AddRecord(std::make_unique<SWFStraightEdgeRecord>(-10, -10));
  shape->AddRecord(std::make_unique<SWFStraightEdgeRecord>(0, 10));
  shape->AddRecord(std::make_unique<SWFEndShapeRecord>());
  EXPECT_EQ(ShapeBytes(*shape), Hex("10 14 27 31 59 ED 6C D5 00"));
}

TEST(Shape, StyleIndicesTakeTheShapesWidthsWhenWritten) {
  // Fill style 1 and a line style 5 flagged; widths 1 and 0 give the fill
  // index one bit and the line index none: 0011 0010, then the end record.
  auto record =
      std::make_unique<SWFStyleChangeRecord>(0, 1, 1, 0, 0, 0, 0, 0, 1, 5);
  record->SetFillBits(7);  // overwritten by the shape
  auto shape = GlyphShape();
  shape->AddRecord(std::move(record));
  shape->AddRecord(std::make_unique<SWFEndShapeRecord>());
  EXPECT_EQ(ShapeBytes(*shape), Hex("10 32 00"));
  EXPECT_EQ(
      static_cast<const SWFStyleChangeRecord&>(*shape->Records()[0]).fillBits,
      1u);
}

TEST(Shape, RecordsPackBackToBackUntilTheEnd) {
  // Two 12-bit horizontal edges share a byte; only the end record aligns.
  auto shape = GlyphShape();
  shape->AddRecord(std::make_unique<SWFStraightEdgeRecord>(5, 0));
  shape->AddRecord(std::make_unique<SWFStraightEdgeRecord>(5, 0));
  shape->AddRecord(std::make_unique<SWFEndShapeRecord>());
  // 10 | 110010 000101 | 110010 000101 | 000000 00
  EXPECT_EQ(ShapeBytes(*shape), Hex("10 C8 5C 85 00"));
}

}  // namespace
}  // namespace swfgen
