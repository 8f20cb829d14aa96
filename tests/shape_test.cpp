#include "swf/shape.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
        RecordCase{"Curve",
                   std::make_shared<SWFCurvedEdgeRecord>(2, -1, 1, 3),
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
      {0, 0, 0, 1, 2},       {0, -3, 0, 1, 3},     {5, 0, 0, 0, 4},
      {3, 4, 1, 0, 4},       {-1, 0, 0, 0, 2},     {1, 1, 1, 0, 2},
      {65535, 0, 0, 0, 17},  {-65535, 7, 1, 0, 17}, {0, 256, 0, 1, 10},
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
