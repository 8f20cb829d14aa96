#include "swf/define_shape.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/fixtures.h"

namespace swfgen {
namespace {

using testing::Hex;
using testing::TagBytes;

std::unique_ptr<SWFColor> Red() {
  return std::make_unique<SWFColor>(255, 0, 0);
}
std::unique_ptr<SWFColor> Black() {
  return std::make_unique<SWFColor>(0, 0, 0);
}

class DefineShapeTest : public ::testing::Test {
 protected:
  // The movie's first character.
  static std::unique_ptr<SWFDefineShape> EmptyShape() {
    auto shape =
        std::make_unique<SWFDefineShape>(std::make_unique<SWFRect>(0, 0, 0, 0));
    shape->SetId(1);
    return shape;
  }
};

struct ShapeCase {
  const char* name;
  bool lineStyle;
  const char* bytes;
};

TEST_F(DefineShapeTest, TagBytes) {
  const ShapeCase cases[] = {
      {"RedFill", false, "8C 00 01 00 08 00 01 00 FF 00 00 00 10 00"},
      // A 20-twip black line style added before the fill.
      {"LineAndFill", true,
       "91 00 01 00 08 00 01 00 FF 00 00 01 14 00 00 00 00 11 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto shape = EmptyShape();
    if (c.lineStyle) {
      EXPECT_EQ(shape->AddLineStyle(20, Black()), 1u);
    }
    EXPECT_EQ(shape->AddFillStyle(Red()), 1u);
    shape->CloseStyles();
    shape->AddRecord(std::make_unique<SWFEndShapeRecord>());
    EXPECT_EQ(TagBytes(*shape), Hex(c.bytes));
  }
}

TEST_F(DefineShapeTest, StylesCountSeparately) {
  auto shape = EmptyShape();
  EXPECT_EQ(shape->AddLineStyle(20, Black()), 1u);
  EXPECT_EQ(shape->AddFillStyle(Red()), 1u);
  EXPECT_EQ(shape->AddFillStyle(Red()), 2u);
  EXPECT_EQ(shape->AddLineStyle(40, Red()), 2u);
}

TEST_F(DefineShapeTest, IndexWidthsFollowTheStyleCounts) {
  // Three fills need 2 bits; no line style writes no line index bits.
  auto shape = EmptyShape();
  for (uint32_t i = 1; i <= 3; ++i) ASSERT_EQ(shape->AddFillStyle(Red()), i);
  shape->CloseStyles();
  shape->AddRecord(
      std::make_unique<SWFStyleChangeRecord>(0, 1, 1, 0, 0, 0, 0, 0, 3, 1));
  shape->AddRecord(std::make_unique<SWFEndShapeRecord>());
  const auto bytes = TagBytes(*shape);
  // ... fills, 00 (no lines), widths 20, then 001100 11 | 000000 padded.
  ASSERT_EQ(bytes.size(), 2u + 2 + 2 + 1 + 12 + 1 + 1 + 2);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()),
            Hex("00 20 33 00"));
}

TEST_F(DefineShapeTest, ColoursAreWrittenAsRgb) {
  auto color = Red();
  color->hasAlpha = true;
  auto shape = EmptyShape();
  ASSERT_EQ(shape->AddFillStyle(std::move(color)), 1u);
  shape->CloseStyles();
  shape->AddRecord(std::make_unique<SWFEndShapeRecord>());
  EXPECT_EQ(TagBytes(*shape), Hex("8C 00 01 00 08 00 01 00 FF 00 00 00 10 00"));
}

TEST_F(DefineShapeTest, StyleCountExtendedFrom255) {
  struct Case {
    int styles;
    const char* count;
    uint8_t widths;
  };
  const Case cases[] = {
      {254, "FE", 0x80}, {255, "FF FF 00", 0x80}, {256, "FF 00 01", 0x90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.styles);
    auto shape = EmptyShape();
    for (int i = 1; i <= c.styles; ++i) {
      ASSERT_EQ(shape->AddFillStyle(Red()), static_cast<uint32_t>(i));
    }
    shape->CloseStyles();
    shape->AddRecord(std::make_unique<SWFEndShapeRecord>());
    const auto bytes = TagBytes(*shape);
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

TEST_F(DefineShapeTest, StyleAfterCloseIsRefusedAndChangesNothing) {
  auto shape = EmptyShape();
  ASSERT_EQ(shape->AddFillStyle(Red()), 1u);
  shape->CloseStyles();
  EXPECT_EQ(shape->AddFillStyle(Red()), 0u);
  EXPECT_EQ(shape->AddLineStyle(20, Black()), 0u);
  shape->CloseStyles();  // a second close keeps the widths
  shape->AddRecord(std::make_unique<SWFEndShapeRecord>());
  EXPECT_EQ(TagBytes(*shape), Hex("8C 00 01 00 08 00 01 00 FF 00 00 00 10 00"));
}

TEST_F(DefineShapeTest, RecordBeforeCloseClosesTheStyles) {
  auto shape = EmptyShape();
  ASSERT_EQ(shape->AddFillStyle(Red()), 1u);
  shape->AddRecord(std::make_unique<SWFEndShapeRecord>());
  EXPECT_TRUE(shape->IsClosed());
  EXPECT_EQ(shape->AddFillStyle(Red()), 0u);
  EXPECT_EQ(TagBytes(*shape), Hex("8C 00 01 00 08 00 01 00 FF 00 00 00 10 00"));
}

TEST_F(DefineShapeTest, RecordsGetTheWidthsWhenAdded) {
  auto shape = EmptyShape();
  ASSERT_EQ(shape->AddFillStyle(Red()), 1u);
  ASSERT_EQ(shape->AddFillStyle(Red()), 2u);
  auto record =
      std::make_unique<SWFStyleChangeRecord>(0, 0, 1, 0, 0, 0, 0, 0, 2, 0);
  auto* view = record.get();
  shape->AddRecord(std::move(record));
  EXPECT_EQ(view->fillBits, 2u);
  EXPECT_EQ(view->lineBits, 0u);
}

// Records built in place are kept as their bits, records handed in as
// objects; in any mix the shape must write what it writes for the objects,
// the bits of one record running on into the next.
TEST_F(DefineShapeTest, BuiltRecordsWriteAsAddedOnes) {
  enum class Way { kAdded, kBuilt, kBuiltAddedBuilt };
  const auto shapeBytes = [](Way way) {
    SWFDefineShape shape(SWFRect(-200, -200, 2600, 6600));
    shape.SetId(1);
    EXPECT_EQ(shape.AddLineStyle(20, SWFColor(0, 0, 0)), 1u);
    EXPECT_EQ(shape.AddFillStyle(SWFColor(255, 0, 102)), 1u);
    int n = 0;
    const auto record = [&](auto made, auto build) {
      const bool added =
          way == Way::kAdded || (way == Way::kBuiltAddedBuilt && n == 4);
      ++n;
      if (added) {
        shape.AddRecord(made());
      } else {
        build();
      }
    };
    record(
        [] {
          return std::make_unique<SWFStyleChangeRecord>(0, 1, 1, 0, 1, 0, 0, 0,
                                                        1, 1);
        },
        [&] {
          shape.EmplaceRecord<SWFStyleChangeRecord>(0, 1, 1, 0, 1, 0, 0, 0, 1,
                                                    1);
        });
    record([] { return std::make_unique<SWFStraightEdgeRecord>(2400, 0); },
           [&] { shape.EmplaceRecord<SWFStraightEdgeRecord>(2400, 0); });
    // Wide curves, so that the bits outgrow any small buffer.
    for (int i = 0; i < 3; ++i) {
      record(
          [] {
            return std::make_unique<SWFCurvedEdgeRecord>(3, -700, 65535, 9);
          },
          [&] { shape.EmplaceRecord<SWFCurvedEdgeRecord>(3, -700, 65535, 9); });
    }
    record([] { return std::make_unique<SWFStraightEdgeRecord>(-5, 6400); },
           [&] { shape.EmplaceRecord<SWFStraightEdgeRecord>(-5, 6400); });
    record([] { return std::make_unique<SWFEndShapeRecord>(); },
           [&] { shape.EmplaceRecord<SWFEndShapeRecord>(); });
    return TagBytes(shape);
  };
  const auto added = shapeBytes(Way::kAdded);
  EXPECT_EQ(shapeBytes(Way::kBuilt), added);
  EXPECT_EQ(shapeBytes(Way::kBuiltAddedBuilt), added);
}

TEST_F(DefineShapeTest, WriteBeforeCloseWritesTheShapeAsClosed) {
  auto open = EmptyShape();
  ASSERT_EQ(open->AddLineStyle(20, Black()), 1u);
  ASSERT_EQ(open->AddFillStyle(Red()), 1u);
  const auto bytes = TagBytes(*open);
  EXPECT_FALSE(open->IsClosed());

  auto closed = EmptyShape();
  ASSERT_EQ(closed->AddLineStyle(20, Black()), 1u);
  ASSERT_EQ(closed->AddFillStyle(Red()), 1u);
  closed->CloseStyles();
  EXPECT_EQ(bytes, TagBytes(*closed));
  // Widths byte 11 with no records after it.
  EXPECT_EQ(bytes,
            Hex("90 00 01 00 08 00 01 00 FF 00 00 01 14 00 00 00 00 11"));
}

}  // namespace
}  // namespace swfgen
